// Where the controls of the pages that both deliverables carry stand on a character screen.
// Both deliverables' templates of a page list the same controls in the same order.
#pragma once

#include <platform/afxdlg_layout.h>

extern const QxDialogLayout kAnalysisDecodingOptionsLayout;
extern const QxDialogLayout kAnalysisOpcodeSourceLayout;
