// The local-bus add-in's property sheet: three pages, a Help button and no Apply button.
#pragma once

#include "qxMPC85xxUPPages.h"

#include <qxAnalysisPropertySheet.h>

class CLocalBusInverseAssembler;

class qxMPC85xxUPMainDlg : public qxAnalysisPropertySheet<qxGPCMProperties, qxMPC85xxUPMemoryMap,
                                                          qxMPC85xxUPDecodingOptions, qxMPC85xxUPOpcodeSource>
{
public:
    qxMPC85xxUPMainDlg(const WCHAR* caption, qxGPCMProperties* settings, CLocalBusInverseAssembler* addIn,
                       CWnd* parent = nullptr, UINT selectPage = 0);
};
