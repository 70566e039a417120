/*
 * Ties the shared property sheet to CLSID_MemoryBusInverseAssembler and passes the caller's
 * arguments on, adding no behaviour of its own.
 */
#include "qxM8540UPMainDlg.h"

#include <CMemoryBusInverseAssembler.h>
#include <qxAnalysisInterfaces.h>

qxM8540UPMainDlg::qxM8540UPMainDlg(const WCHAR* caption, qxDDRProperties* settings,
                                   CMemoryBusInverseAssembler* addIn, CWnd* parent, UINT selectPage)
    : qxAnalysisPropertySheet(caption, settings, addIn, CLSID_MemoryBusInverseAssembler, parent, selectPage)
{
}
