/*
 * Hands the caption, settings, add-in and start page to the shared property sheet, adding only
 * this add-in's class id.
 */
#include "qxMPC85xxUPMainDlg.h"

#include <CLocalBusInverseAssembler.h>
#include <qxAnalysisInterfaces.h>

qxMPC85xxUPMainDlg::qxMPC85xxUPMainDlg(const WCHAR* caption, qxGPCMProperties* settings,
                                       CLocalBusInverseAssembler* addIn, CWnd* parent, UINT selectPage)
    : qxAnalysisPropertySheet(caption, settings, addIn, CLSID_LocalBusInverseAssembler, parent, selectPage)
{
}
