// The memory-bus add-in's property sheet: four pages, a Help button and no Apply button.
#pragma once

#include "qxM8540UPPages.h"

#include <qxAnalysisPropertySheet.h>

class CMemoryBusInverseAssembler;

class qxM8540UPMainDlg
    : public qxAnalysisPropertySheet<qxDDRProperties, qxM8540UPDDRBusOptions, qxM8540UPDecodingOptions,
                                     qxM8540UPOpcodeSource, qxM8540UPAddressConversionTool>
{
public:
    qxM8540UPMainDlg(const WCHAR* caption, qxDDRProperties* settings, CMemoryBusInverseAssembler* addIn,
                     CWnd* parent = nullptr, UINT selectPage = 0);
};
