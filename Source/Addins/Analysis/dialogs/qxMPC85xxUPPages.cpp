/*
 * Builds the local-bus pages and moves the memory map between the settings and its controls.
 * Enable states pass through m_enable by data exchange, while widths exist only as combo box
 * selections. Opening the page loads both, a click updates which width lists are usable, and only
 * OnOK writes to the settings.
 */
#include "qxMPC85xxUPPages.h"

#include "qxDecodingOptionsPageImpl.h"

#include <qxGPCMProperties.h>

// Emits the template's members for this settings type here, where the Impl header and the full
// qxGPCMProperties are both included.
template class qxDecodingOptionsPage<qxGPCMProperties>;

qxMPC85xxUPDecodingOptions::qxMPC85xxUPDecodingOptions(qxGPCMProperties* settings)
    : qxDecodingOptionsPage<qxGPCMProperties>(settings, kMPC85xxUPDecodingOptionsIds)
{
}

qxMPC85xxUPOpcodeSource::qxMPC85xxUPOpcodeSource(qxGPCMProperties* settings)
    : qxOpcodeSourcePage(&settings->GetOpcodeSource(), kMPC85xxUPOpcodeSourceIds)
{
}

qxMPC85xxUPMemoryMap::qxMPC85xxUPMemoryMap(qxGPCMProperties* settings)
    : CPropertyPage(kMPC85xxUPMemoryMapTemplate), m_settings(settings)
{
    // The range includes its last id, hence the - 1.
    ON_CONTROL_RANGE(BN_CLICKED, IDC_GPCM_CS_ENABLE, IDC_GPCM_CS_ENABLE + kMemoryMapChipSelects - 1,
                     &qxMPC85xxUPMemoryMap::OnBnClickedChipSelectEnable);
}

void qxMPC85xxUPMemoryMap::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    for (int cs = 0; cs < kMemoryMapChipSelects; ++cs)
        DDX_Check(dx, IDC_GPCM_CS_ENABLE + cs, m_enable[cs]);
}

BOOL qxMPC85xxUPMemoryMap::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int cs = 0; cs < kMemoryMapChipSelects; ++cs)
        m_width[cs] = static_cast<CComboBox*>(GetDlgItem(IDC_GPCM_CS_WIDTH + cs));
    // Has to follow the lookups above, since it selects through the m_width pointers.
    LoadFromSettings();
    return TRUE;
}

void qxMPC85xxUPMemoryMap::LoadFromSettings()
{
    for (int cs = 0; cs < kMemoryMapChipSelects; ++cs)
        m_enable[cs] = m_settings->GetBankEnabled(static_cast<int8_t>(cs)) ? 1 : 0;
    // A width code outside the list selects nothing.
    for (int cs = 0; cs < kMemoryMapChipSelects; ++cs)
    {
        // The code doubles as the list index: 0, 1 and 2 pick 8, 16 and 32.
        DWORD code = m_settings->GetMemWidth(static_cast<int8_t>(cs));
        m_width[cs]->SetCurSel(code <= 2 ? static_cast<int>(code) : -1);
    }
    EnableWidthCombos();
}

void qxMPC85xxUPMemoryMap::EnableWidthCombos()
{
    for (int cs = 0; cs < kMemoryMapChipSelects; ++cs)
        m_width[cs]->EnableWindow(m_enable[cs] != 0);
    UpdateData(FALSE);
}

void qxMPC85xxUPMemoryMap::OnBnClickedChipSelectEnable(UINT)
{
    // The boxes must be read first; EnableWidthCombos ends by writing m_enable back to them and
    // would otherwise undo the click.
    UpdateData(TRUE);
    EnableWidthCombos();
}

void qxMPC85xxUPMemoryMap::OnOK()
{
    for (int cs = 0; cs < kMemoryMapChipSelects; ++cs)
    {
        // A list without a selection keeps the stored width rather than storing -1.
        int width = m_width[cs]->GetCurSel();
        if (width >= 0)
            m_settings->SetMemWidth(static_cast<int8_t>(cs), static_cast<DWORD>(width));
    }
    // m_enable is already current, as each click on an enable box reads the boxes into it.
    for (int cs = 0; cs < kMemoryMapChipSelects; ++cs)
        m_settings->SetBankEnabled(static_cast<int8_t>(cs), m_enable[cs] != 0);
    CPropertyPage::OnOK();
}
