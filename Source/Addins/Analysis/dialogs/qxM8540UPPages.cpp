/*
 * Moves the DDR bus options, the region maps and an address calculator between dialog controls and
 * one shared qxDDRProperties. The bus options page gathers most edits in its members until OnOK,
 * but chip select enables and bit counts reach the settings at once, so it takes a snapshot for
 * Cancel. The region dialog never touches the settings: the bus options page fills it and takes
 * its results back. The calculator converts between row, bank and column, a linear address and 32
 * bit boxes, storing results per chip select as they change. Both pages reload when shown, so the
 * calculator follows bit counts chosen on the other page.
 */
#include "qxM8540UPPages.h"

#include "qxDecodingOptionsPageImpl.h"

#include <qxDDRBusDecoder.h>
#include <qxDDRProperties.h>
#include <qxDDRValueLists.h>

#include <platform/wcrt.h>

// The page's member functions are defined in the Impl header alone, so this instantiation supplies
// them to files that include just qxDecodingOptionsPage.h.
template class qxDecodingOptionsPage<qxDDRProperties>;

qxM8540UPDecodingOptions::qxM8540UPDecodingOptions(qxDDRProperties* settings)
    : qxDecodingOptionsPage<qxDDRProperties>(settings, kM8540UPDecodingOptionsIds)
{
}

// The page gets the address of the opcode source that the settings return by reference, so the
// settings must outlive the page.
qxM8540UPOpcodeSource::qxM8540UPOpcodeSource(qxDDRProperties* settings)
    : qxOpcodeSourcePage(&settings->GetOpcodeSource(), kM8540UPOpcodeSourceIds)
{
}

// ---- Region Map

qxM8540UPRegionMaps::qxM8540UPRegionMaps(CWnd* parent) : CDialog(kM8540UPRegionMapTemplate, parent) {}

// The region types are not exchanged here: OnInitDialog puts them into the lists and OnOK takes
// them out.
void qxM8540UPRegionMaps::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    for (int r = 0; r < 8; ++r)
    {
        DDX_Control(dx, kRegionStartIds[r], m_startEdit[r]);
        DDX_Text(dx, kRegionStartIds[r], m_start[r]);
        DDV_MaxChars(dx, m_start[r], 8);
    }
    for (int r = 0; r < 8; ++r)
    {
        DDX_Control(dx, kRegionEndIds[r], m_endEdit[r]);
        DDX_Text(dx, kRegionEndIds[r], m_end[r]);
        DDV_MaxChars(dx, m_end[r], 8);
    }
    for (int r = 0; r < 8; ++r)
        DDX_Control(dx, kRegionTypeIds[r], m_typeList[r]);
}

BOOL qxM8540UPRegionMaps::OnInitDialog()
{
    // Attaches m_typeList through DoDataExchange, so it must come before the selections are set.
    CDialog::OnInitDialog();
    // A type other than Instruction or Data selects nothing.
    for (int r = 0; r < 8; ++r)
        m_typeList[r].SetCurSel(kDDRRegionTypes.Names(m_type[r]) ? static_cast<int>(m_type[r]) : -1);
    return TRUE;
}

void qxM8540UPRegionMaps::OnOK()
{
    // The selections must be copied now: once DoModal has returned, the list windows are gone and
    // the caller can read m_type alone.
    for (int r = 0; r < 8; ++r)
        m_type[r] = static_cast<DWORD>(m_typeList[r].GetCurSel());
    CDialog::OnOK();
}

// ---- DDR Bus Options

qxM8540UPDDRBusOptions::qxM8540UPDDRBusOptions(qxDDRProperties* settings)
    : CPropertyPage(kM8540UPDDRBusOptionsTemplate), m_settings(settings)
{
    using Page = qxM8540UPDDRBusOptions;
    // The four ids of a range are consecutive, and the handler subtracts the first to get the chip
    // select.
    ON_CONTROL_RANGE(BN_CLICKED, IDC_DDR_CS_ENABLE, IDC_DDR_CS_ENABLE + 3, &Page::OnBnClickedCsEnable);
    ON_CONTROL_RANGE(BN_CLICKED, IDC_DDR_CS_INST_DATA, IDC_DDR_CS_INST_DATA + 3,
                     &Page::OnBnClickedCsInstData);
    ON_BN_CLICKED(IDC_DDR_MSRCID_PRESENT, &Page::OnBnClickedMsrcidPresent);
    ON_BN_CLICKED(IDC_DDR_MSRCID_NOT_PRESENT, &Page::OnBnClickedMsrcidNotPresent);
    ON_WM_SHOWWINDOW();
    // All eight lists share one handler, which needs no id because it saves the whole page.
    for (int cs = 0; cs < 4; ++cs)
    {
        ON_CBN_SELCHANGE(IDC_DDR_ROW_BITS + cs, &Page::OnCbnSelchangeBits);
        ON_CBN_SELCHANGE(IDC_DDR_COLUMN_BITS + cs, &Page::OnCbnSelchangeBits);
    }
}

void qxM8540UPDDRBusOptions::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    for (int cs = 0; cs < 4; ++cs)
        DDX_Check(dx, IDC_DDR_CS_ENABLE + cs, m_enable[cs]);
    DDX_Check(dx, IDC_DDR_REGISTERED_DIMM, m_registeredDIMM);
    for (int cs = 0; cs < 4; ++cs)
        DDX_Control(dx, IDC_DDR_CS_INST_DATA + cs, m_instData[cs]);
}

BOOL qxM8540UPDDRBusOptions::OnInitDialog()
{
    // The base call comes first because it attaches m_instData. The pointers below must be set
    // before LoadFromSettings uses them.
    CDialog::OnInitDialog();
    m_burstType = static_cast<CComboBox*>(GetDlgItem(IDC_DDR_BURST_TYPE));
    m_burstLength = static_cast<CComboBox*>(GetDlgItem(IDC_DDR_BURST_LENGTH));
    m_casLatency = static_cast<CComboBox*>(GetDlgItem(IDC_DDR_CAS_LATENCY));
    for (int cs = 0; cs < 4; ++cs)
    {
        m_rowBits[cs] = static_cast<CComboBox*>(GetDlgItem(IDC_DDR_ROW_BITS + cs));
        m_columnBits[cs] = static_cast<CComboBox*>(GetDlgItem(IDC_DDR_COLUMN_BITS + cs));
        m_enableBox[cs] = static_cast<CButton*>(GetDlgItem(IDC_DDR_CS_ENABLE + cs));
    }
    m_msrcidPresent = static_cast<CButton*>(GetDlgItem(IDC_DDR_MSRCID_PRESENT));
    m_msrcidNotPresent = static_cast<CButton*>(GetDlgItem(IDC_DDR_MSRCID_NOT_PRESENT));
    // Lets the next LoadFromSettings take one snapshot for Cancel; the reloads that follow when
    // the page is shown leave it alone.
    m_cancelTaken = false;
    LoadFromSettings();
    return TRUE;
}

void qxM8540UPDDRBusOptions::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    LoadFromSettings();
}

bool qxM8540UPDDRBusOptions::MsrcidPresent() const
{
    // Looking at one button is enough, since the click handlers keep the pair opposite.
    return m_msrcidPresent->GetCheck() == BST_CHECKED;
}

void qxM8540UPDDRBusOptions::LoadFromSettings()
{
    // The settings hold positions in these lists, not latencies or bit counts, so they go to
    // SetCurSel as they are.
    m_burstType->SetCurSel(static_cast<int>(m_settings->GetBurstType()));
    m_burstLength->SetCurSel(static_cast<int>(m_settings->GetBurstLength()));
    m_casLatency->SetCurSel(static_cast<int>(m_settings->GetCASLatency()));
    for (int cs = 0; cs < 4; ++cs)
    {
        m_rowBits[cs]->SetCurSel(static_cast<int>(m_settings->GetRowBits(cs)));
        m_columnBits[cs]->SetCurSel(static_cast<int>(m_settings->GetColumnBits(cs)));
    }
    bool msrcid = m_settings->GetMSRCIDSignal();
    m_msrcidPresent->SetCheck(msrcid ? BST_CHECKED : BST_UNCHECKED);
    m_msrcidNotPresent->SetCheck(msrcid ? BST_UNCHECKED : BST_CHECKED);
    for (int cs = 0; cs < 4; ++cs)
    {
        m_enable[cs] = m_settings->GetBankEnabled(cs) ? TRUE : FALSE;
        m_settings->SetBankEnabled(cs, m_enable[cs] != 0);
    }
    m_registeredDIMM = m_settings->GetRegisteredDIMM() ? TRUE : FALSE;
    // The region maps are copied into the page, so that edits made in the region dialog wait there
    // for OnOK.
    for (int cs = 0; cs < 4; ++cs)
    {
        for (int r = 0; r < 8; ++r)
        {
            m_regionStart[cs][r] = m_settings->GetRegionStart(cs, r);
            m_regionEnd[cs][r] = m_settings->GetRegionEnd(cs, r);
            m_regionType[cs][r] = m_settings->GetRegionType(cs, r);
        }
    }
    if (!m_cancelTaken)
        SaveCancelState();
    // Must come after the radio buttons and m_enable are loaded, as it reads both.
    UpdateControlStates();
    UpdateData(FALSE);
}

// Keeps the values that this page writes to the settings before OK is pressed; OnCancel puts them
// back.
void qxM8540UPDDRBusOptions::SaveCancelState()
{
    for (int cs = 0; cs < 4; ++cs)
        m_cancel[cs] = {m_settings->GetRowBits(cs), m_settings->GetColumnBits(cs),
                        m_settings->GetBankEnabled(cs)};
    m_cancelTaken = true;
}

void qxM8540UPDDRBusOptions::UpdateControlStates()
{
    bool msrcid = MsrcidPresent();
    for (int cs = 0; cs < 4; ++cs)
    {
        m_rowBits[cs]->EnableWindow(m_enable[cs]);
        m_columnBits[cs]->EnableWindow(m_enable[cs]);
        // Regions decide only without the MSRCID signals.
        m_instData[cs].EnableWindow(m_enable[cs] && !msrcid);
    }
    // Pushes all exchanged members to the controls. A handler must therefore call UpdateData(TRUE)
    // first, or a fresh tick would be overwritten with the old value.
    UpdateData(FALSE);
}

void qxM8540UPDDRBusOptions::OnBnClickedCsEnable(UINT id)
{
    int cs = static_cast<int>(id) - IDC_DDR_CS_ENABLE;
    // Brings the click into m_enable, which the next lines read.
    UpdateData(TRUE);
    // Applied at once; Cancel puts back what the page found.
    m_settings->SetBankEnabled(cs, m_enable[cs] != 0);
    if (m_enable[cs])
    {
        m_rowBits[cs]->SetCurSel(static_cast<int>(m_settings->GetRowBits(cs)));
        m_columnBits[cs]->SetCurSel(static_cast<int>(m_settings->GetColumnBits(cs)));
    }
    UpdateControlStates();
}

void qxM8540UPDDRBusOptions::OnBnClickedMsrcidPresent()
{
    UpdateData(TRUE);
    // Clears the partner before UpdateControlStates, which reads the pair to decide whether the
    // region buttons are enabled.
    m_msrcidNotPresent->SetCheck(BST_UNCHECKED);
    UpdateControlStates();
}

void qxM8540UPDDRBusOptions::OnBnClickedMsrcidNotPresent()
{
    UpdateData(TRUE);
    m_msrcidPresent->SetCheck(BST_UNCHECKED);
    UpdateControlStates();
}

void qxM8540UPDDRBusOptions::OnCbnSelchangeBits()
{
    // Writes the page at once, so that the address conversion page finds the new bit counts when
    // it is shown.
    OnOK();
}

void qxM8540UPDDRBusOptions::OnBnClickedCsInstData(UINT id)
{
    EditRegionMap(static_cast<int>(id) - IDC_DDR_CS_INST_DATA);
}

// Runs the region dialog on the page's own arrays for one chip select, 0 to 3. Cancelling leaves
// the arrays as they were, and OK changes just the arrays: the settings follow in OnOK.
void qxM8540UPDDRBusOptions::EditRegionMap(int cs)
{
    m_regionMap.m_chipSelect = cs;
    for (int r = 0; r < 8; ++r)
    {
        m_regionMap.m_start[r].Format(u"%X", m_regionStart[cs][r]);
        m_regionMap.m_end[r].Format(u"%X", m_regionEnd[cs][r]);
        m_regionMap.m_type[r] = m_regionType[cs][r];
    }
    if (m_regionMap.DoModal() != IDOK)
        return;
    for (int r = 0; r < 8; ++r)
    {
        // A text that is no hexadecimal number keeps the old value.
        uint32_t value = 0;
        // An empty text gives no conversion either, so it also leaves the old bound in place.
        if (swscanf(m_regionMap.m_start[r].GetString(), u"%X", &value) == 1)
            m_regionStart[cs][r] = value;
        if (swscanf(m_regionMap.m_end[r].GetString(), u"%X", &value) == 1)
            m_regionEnd[cs][r] = value;
        m_regionType[cs][r] = m_regionMap.m_type[r];
    }
}

// The lists and the MSRCID buttons are read from the controls, while the enables and the regions
// come from the members that the handlers keep.
void qxM8540UPDDRBusOptions::OnOK()
{
    m_settings->SetMSRCIDSignal(MsrcidPresent());
    m_settings->SetBurstType(static_cast<DWORD>(m_burstType->GetCurSel()));
    m_settings->SetBurstLength(static_cast<DWORD>(m_burstLength->GetCurSel()));
    m_settings->SetCASLatency(static_cast<DWORD>(m_casLatency->GetCurSel()));
    for (int cs = 0; cs < 4; ++cs)
    {
        m_settings->SetRowBits(cs, static_cast<DWORD>(m_rowBits[cs]->GetCurSel()));
        m_settings->SetColumnBits(cs, static_cast<DWORD>(m_columnBits[cs]->GetCurSel()));
    }
    for (int cs = 0; cs < 4; ++cs)
        m_settings->SetBankEnabled(cs, m_enable[cs] != 0);
    m_settings->SetRegisteredDIMM(m_registeredDIMM != 0);
    for (int cs = 0; cs < 4; ++cs)
    {
        for (int r = 0; r < 8; ++r)
        {
            m_settings->SetRegionStart(cs, r, m_regionStart[cs][r]);
            m_settings->SetRegionEnd(cs, r, m_regionEnd[cs][r]);
            m_settings->SetRegionType(cs, r, m_regionType[cs][r]);
        }
    }
    CPropertyPage::OnOK();
}

void qxM8540UPDDRBusOptions::OnCancel()
{
    // Undoes what the enable boxes and the bit lists have already written for all four chip
    // selects.
    for (int cs = 0; cs < 4; ++cs)
    {
        m_settings->SetRowBits(cs, m_cancel[cs].rowBits);
        m_settings->SetColumnBits(cs, m_cancel[cs].columnBits);
        m_settings->SetBankEnabled(cs, m_cancel[cs].enabled);
    }
    CPropertyPage::OnCancel();
}

// ---- Address Conversion Tool

namespace
{
// The colours that show which bits of the linear address are column, bank and row.
CBrush g_columnBrush(RGB(0xFF, 0xFF, 0x97));
CBrush g_bankBrush(RGB(0xCE, 0xFF, 0xFF));
CBrush g_rowBrush(RGB(0xFF, 0xD9, 0xFF));
// For the bit boxes above the top row bit, which the chosen memory doesn't use.
CBrush g_outsideBrush(RGB(0xFF, 0xFF, 0xFF));

// Keeps the lowest bits of the value: Cut(0x1FFF, 12) is 0xFFF. Shifting a 32-bit number by 32 is
// undefined, hence the separate case.
DWORD Cut(DWORD value, int bits)
{
    return bits >= 32 ? value : value & ((1u << bits) - 1);
}

// Eleven column bits are shown and typed as they stand on the address pins: A0-A9, then A11,
// A10 being the auto-precharge pin. So both directions agree with the decoder.
constexpr DWORD kPinColumnMask = 0xBFF;
// Moves bit 10 of a packed column to bit 11 and leaves bit 10 clear: 0x400 becomes 0x800 and 0x7FF
// becomes 0xBFF.
DWORD ToPins(DWORD column)
{
    return (column & 0x3FF) | ((column & 0x400) ? 0x800 : 0);
}
// The bits a column may have in the form it is typed: 0xFF for 8 bits, 0x3FF for 10, and 0xBFF for
// 11, where bit 10 is never part of the column.
DWORD ColumnFieldMask(int columnBits)
{
    return columnBits == 11 ? kPinColumnMask : Cut(0xFFFFFFFF, columnBits);
}
} // namespace

qxM8540UPAddressConversionTool::qxM8540UPAddressConversionTool(qxDDRProperties* settings)
    : CPropertyPage(kM8540UPAddressConversionTemplate), m_settings(settings)
{
    using Page = qxM8540UPAddressConversionTool;
    ON_CONTROL_RANGE(BN_CLICKED, IDC_ACT_CS, IDC_ACT_CS + 3, &Page::OnBnClickedCs);
    ON_WM_CTLCOLOR();
    ON_EN_CHANGE(IDC_ACT_LINEAR, &Page::OnEnChangeLinearAddress);
    ON_EN_CHANGE(IDC_ACT_ROW, &Page::OnBusAddressChanged);
    ON_CBN_SELCHANGE(IDC_ACT_BANK, &Page::OnBusAddressChanged);
    ON_EN_CHANGE(IDC_ACT_COLUMN, &Page::OnEnChangeColumnAddress);
    // One handler serves all the bit boxes, as it rebuilds the address from all 32 of them.
    for (int b = 0; b < 32; ++b)
        ON_EN_CHANGE(ActBitBoxId(b), &Page::OnBitBoxChanged);
    ON_WM_SHOWWINDOW();
}

void qxM8540UPAddressConversionTool::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    for (int b = 0; b < 32; ++b)
        DDX_Control(dx, IDC_ACT_BIT_LABEL + b, m_bitLabel[b]);
    for (int b = 0; b < 32; ++b)
    {
        DDX_Control(dx, ActBitBoxId(b), m_bitBox[b]);
        DDX_Text(dx, ActBitBoxId(b), m_bitText[b]);
        DDV_MaxChars(dx, m_bitText[b], 1);
    }
    DDX_Control(dx, IDC_ACT_LINEAR, m_linearEdit);
    DDX_Text(dx, IDC_ACT_LINEAR, m_linearText);
    DDV_MaxChars(dx, m_linearText, 8);
    DDX_Control(dx, IDC_ACT_ROW, m_rowEdit);
    DDX_Text(dx, IDC_ACT_ROW, m_rowText);
    // This limit and the column's vary with the chip select: SetFieldLimits sets them, and they
    // must hold a value before the first exchange.
    DDV_MaxChars(dx, m_rowText, m_rowDigits);
    DDX_Control(dx, IDC_ACT_COLUMN, m_columnEdit);
    DDX_Text(dx, IDC_ACT_COLUMN, m_columnText);
    DDV_MaxChars(dx, m_columnText, m_columnDigits);
    DDX_Control(dx, IDC_ACT_BANK, m_bankList);
    DDX_Control(dx, IDC_ACT_ROW_LABEL, m_rowLabel);
    DDX_Control(dx, IDC_ACT_COLUMN_LABEL, m_columnLabel);
    DDX_Control(dx, IDC_ACT_LINEAR_LABEL, m_linearLabel);
    DDX_Control(dx, IDC_ACT_BANK_LABEL, m_bankLabel);
    for (int cs = 0; cs < 4; ++cs)
        DDX_Control(dx, IDC_ACT_CS + cs, m_csRadio[cs]);
}

qxM8540UPAddressConversionTool::Geometry qxM8540UPAddressConversionTool::GeometryOf(int cs) const
{
    // Indexes restored from a setup are not checked: beyond the lists they take the widest.
    DWORD columnIndex = m_settings->GetColumnBits(cs), rowIndex = m_settings->GetRowBits(cs);
    int c = kDDRColumnBits.NumberOf(columnIndex);
    int r = kDDRRowBits.NumberOf(rowIndex);
    // From the lowest bit up, a linear address holds 3 byte bits, the column, 2 bank bits and the
    // row; the 5 is byte and bank bits together. With 13 row and 10 column bits the width is 28,
    // which is 256 MB.
    return {c, r, r + c + 5};
}

// With no radio button set the answer is chip select 0, so callers always get a valid index.
int qxM8540UPAddressConversionTool::CurrentChipSelect() const
{
    for (int cs = 0; cs < 4; ++cs)
    {
        if (m_csRadio[cs].GetCheck() == BST_CHECKED)
            return cs;
    }
    return 0;
}

// Takes the packed column as cut from a linear address: with 11 bits, 0x7FF is shown as BFF.
CString qxM8540UPAddressConversionTool::ColumnText(DWORD column, int columnBits) const
{
    CString text;
    text.Format(u"%X", columnBits == 11 ? ToPins(column) : column);
    return text;
}

// Sets the texts and the stored bits but not the boxes, which change with the caller's next
// UpdateData(FALSE). A linear address of 0x1F shows ones in bits 3 and 4 alone.
void qxM8540UPAddressConversionTool::ShowBits(int cs, DWORD linear)
{
    // Bits 0-2 address bytes within a beat of the 64-bit bus: never set.
    for (int b = 0; b < 32; ++b)
    {
        DWORD bit = b < 3 ? 0 : (linear >> b) & 1;
        m_bitText[b].Format(u"%d", static_cast<int32_t>(bit));
        m_settings->SetAddressSummary(cs, b, bit);
    }
}

// Leaves the bit boxes as they are; OnBusAddressChanged refreshes them from the linear address
// stored here.
void qxM8540UPAddressConversionTool::BusToLinear(int cs)
{
    UpdateData(TRUE);
    DWORD row = wcstoul(m_rowText, nullptr, 16);
    DWORD column = wcstoul(m_columnText, nullptr, 16);
    // No selection reads as -1: keep the bank within its two bits.
    DWORD bank = static_cast<DWORD>(m_bankList.GetCurSel()) & 3;
    m_settings->SetRowAddress(cs, row);
    m_settings->SetColumnAddress(cs, column);
    m_settings->SetBankAddress(cs, bank);
    // The widths go in as list positions, not as bit counts, and the column goes in as it was
    // typed.
    DWORD linear = qxDDRGeometry::LinearAddress(row, bank, column, m_settings->GetRowBits(cs),
                                                m_settings->GetColumnBits(cs));
    m_settings->SetLinearAddress(cs, linear);
    m_linearText.Format(u"%08X", linear);
    UpdateData(FALSE);
}

// Works from the text in the linear edit, not from the stored address, so callers must push
// m_linearText to the control first.
void qxM8540UPAddressConversionTool::LinearToBus(int cs)
{
    if (cs < 0 || cs > 3)
        return;
    Geometry g = GeometryOf(cs);
    UpdateData(TRUE);
    DWORD linear = wcstoul(m_linearText, nullptr, 16);
    m_settings->SetLinearAddress(cs, linear);
    // With 10 column and 13 row bits, 0x2345678 gives v = 0x468ACF, then column 0x2CF, bank 2 and
    // row 0x468.
    DWORD v = linear >> 3;
    DWORD column = Cut(v, g.columnBits);
    DWORD bank = (v >> g.columnBits) & 3;
    DWORD row = Cut(v >> (g.columnBits + 2), g.rowBits);
    ShowBits(cs, linear);
    m_rowText.Format(u"%X", row);
    m_columnText = ColumnText(column, g.columnBits);
    m_settings->SetRowAddress(cs, row);
    // Reads the shown text back, so that an 11-bit column is stored in pin form, the same form
    // BusToLinear stores.
    m_settings->SetColumnAddress(cs, wcstoul(m_columnText, nullptr, 16));
    m_settings->SetBankAddress(cs, bank);
    m_bankList.SetCurSel(static_cast<int>(bank));
    UpdateData(FALSE);
}

// Fits the stored row, column and linear address to the chip select's geometry, which may have
// shrunk since they were entered.
void qxM8540UPAddressConversionTool::SetFieldLimits(int cs)
{
    Geometry g = GeometryOf(cs);
    // Twelve row bits fit in three hexadecimal digits; more need a fourth.
    m_rowDigits = g.rowBits == 12 ? 3 : 4;
    DWORD row = Cut(m_settings->GetRowAddress(cs), g.rowBits);
    m_settings->SetRowAddress(cs, row);
    // Eight column bits need two digits. Wider columns need three, and 11 bits in pin form still
    // fit, at most BFF.
    m_columnDigits = g.columnBits == 8 ? 2 : 3;
    DWORD column = m_settings->GetColumnAddress(cs) & ColumnFieldMask(g.columnBits);
    m_settings->SetColumnAddress(cs, column);
    // The texts follow the cut values, so that no text is longer than its new limit.
    m_rowText.Format(u"%X", row);
    m_columnText.Format(u"%X", column);
    DWORD linear = m_settings->GetLinearAddress(cs);
    // The test for 32 comes first because a shift by the full width is undefined. With a width of
    // 27, 0x9000000 is cut to 0x1000000. When nothing is cut, the caller has to push the new
    // texts.
    if (g.width < 32 && (linear >> g.width) != 0)
    {
        linear = Cut(linear, g.width);
        m_settings->SetLinearAddress(cs, linear);
        m_linearText.Format(u"%08X", linear);
        ShowBits(cs, linear);
        UpdateData(FALSE);
    }
}

void qxM8540UPAddressConversionTool::OnBusAddressChanged()
{
    int cs = CurrentChipSelect();
    BusToLinear(cs);
    // The bits come from the linear address BusToLinear has just stored, so this must follow it.
    ShowBits(cs, m_settings->GetLinearAddress(cs));
    UpdateData(FALSE);
}

void qxM8540UPAddressConversionTool::OnEnChangeColumnAddress()
{
    OnBusAddressChanged();
}

void qxM8540UPAddressConversionTool::OnEnChangeLinearAddress()
{
    int cs = CurrentChipSelect();
    Geometry g = GeometryOf(cs);
    UpdateData(TRUE);
    DWORD linear = wcstoul(m_linearText, nullptr, 16);
    if (g.width < 32 && (linear >> g.width) != 0)
    {
        // The address is not refused: after the message its excess high bits are dropped and the
        // work goes on with the rest.
        MessageBox(u" Illegal Address Value - Address exceeds maximum legal address for the selected SDRAM",
                   u" ERROR", MB_OK);
        linear = Cut(linear, g.width);
        m_linearText.Format(u"%08X", linear);
        // LinearToBus, called below through UpdateFromLinearAddress, reads the edit again, so the
        // cut text must be in it by then.
        UpdateData(FALSE);
    }
    m_settings->SetLinearAddress(cs, linear);
    UpdateFromLinearAddress(cs);
}

void qxM8540UPAddressConversionTool::UpdateFromLinearAddress(int cs)
{
    LinearToBus(cs);
    ShowBits(cs, m_settings->GetLinearAddress(cs));
    UpdateData(FALSE);
}

void qxM8540UPAddressConversionTool::OnBitBoxChanged()
{
    int cs = CurrentChipSelect();
    Geometry g = GeometryOf(cs);
    UpdateData(TRUE);
    DWORD linear = 0;
    for (int b = 0; b < 32; ++b)
    {
        // An empty box counts as 0.
        DWORD v = wcstoul(m_bitText[b], nullptr, 2) ? 1 : 0;
        if (v && b < 3)
        {
            MessageBox(u" Illegal Address Value - Enter only zeroes from Bit 0 to Bit3", u" ERROR", MB_OK);
            m_bitText[b] = u"0";
            v = 0;
            // Puts the corrected 0 into the box, so that a later UpdateData(TRUE) does not fetch
            // the illegal 1 again.
            UpdateData(FALSE);
        }
        else if (v && b >= g.width)
        {
            MessageBox(
                u" Illegal Address Value - Address exceeds maximum legal address for the selected SDRAM",
                u" ERROR", MB_OK);
            m_bitText[b] = u"0";
            v = 0;
            UpdateData(FALSE);
        }
        m_settings->SetAddressSummary(cs, b, v);
        // Ones in boxes 4 and 10 add up to 0x410.
        linear |= v << b;
    }
    m_settings->SetLinearAddress(cs, linear);
    m_linearText.Format(u"%08X", linear);
    // Must come before LinearToBus, which would otherwise read the previous address back from the
    // edit.
    UpdateData(FALSE);
    LinearToBus(cs);
    UpdateData(FALSE);
}

void qxM8540UPAddressConversionTool::OnBnClickedCs(UINT id)
{
    int cs = static_cast<int>(id) - IDC_ACT_CS;
    // Comes first because the new chip select may allow fewer digits: texts and limits have to
    // agree before the next exchange.
    SetFieldLimits(cs);
    UpdateData(FALSE);
    DWORD bank = m_settings->GetBankAddress(cs);
    // A stored bank beyond 3 selects nothing.
    m_bankList.SetCurSel(bank <= 3 ? static_cast<int>(bank) : -1);
    m_rowText.Format(u"%X", m_settings->GetRowAddress(cs));
    m_columnText.Format(u"%X", m_settings->GetColumnAddress(cs));
    m_linearText.Format(u"%08X", m_settings->GetLinearAddress(cs));
    for (int b = 0; b < 32; ++b)
        m_bitText[b] = m_settings->GetAddressSummary(cs, b) ? u"1" : u"0";
    // Puts this chip select's values into the controls before RefreshFromSettings, which starts by
    // reading them all and would pick up those of the previous one.
    UpdateData(FALSE);
    UpdateControlStates();
    m_settings->SetACTChipSelect(static_cast<DWORD>(cs));
    RefreshFromSettings();
    UpdateData(TRUE);
    // The new geometry's colours show at once.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void qxM8540UPAddressConversionTool::RefreshFromSettings()
{
    UpdateData(TRUE);
    // Chip selects switched off on the bus options page can't be chosen here.
    for (int cs = 0; cs < 4; ++cs)
        m_csRadio[cs].EnableWindow(m_settings->GetBankEnabled(cs));
    DWORD chosen = m_settings->GetACTChipSelect();
    if (chosen >= 1 && chosen <= 4)
    {
        int cs = static_cast<int>(chosen) - 1;
        m_csRadio[cs].SetCheck(BST_CHECKED);
        m_linearText.Format(u"%08X", m_settings->GetLinearAddress(cs));
        m_columnText.Format(u"%X", m_settings->GetColumnAddress(cs));
        m_rowText.Format(u"%X", m_settings->GetRowAddress(cs));
        for (int b = 0; b < 3; ++b)
        {
            m_bitText[b] = u"0";
            m_settings->SetAddressSummary(cs, b, 0);
        }
        // LinearToBus begins by reading the controls, so the stored linear address must be shown
        // before it is called.
        UpdateData(FALSE);
        LinearToBus(cs);
        for (int other = 0; other < 4; ++other)
        {
            if (!m_settings->GetBankEnabled(other))
                m_csRadio[other].SetCheck(BST_UNCHECKED);
        }
        SetFieldLimits(cs);
        DWORD bank = m_settings->GetBankAddress(cs);
        m_bankList.SetCurSel(bank <= 3 ? static_cast<int>(bank) : -1);
        m_rowText.Format(u"%X", m_settings->GetRowAddress(cs));
        m_columnText.Format(u"%X", m_settings->GetColumnAddress(cs));
        m_linearText.Format(u"%08X", m_settings->GetLinearAddress(cs));
    }
    // The first refresh after OnInitDialog takes the snapshot; later ones, from clicks or from
    // showing the page, must not replace it.
    if (!m_cancelTaken)
        SaveCancelState();
    UpdateControlStates();
    UpdateData(FALSE);
}

// This page stores addresses and bits while the user types, so the snapshot covers these values
// for all four chip selects.
void qxM8540UPAddressConversionTool::SaveCancelState()
{
    for (int cs = 0; cs < 4; ++cs)
    {
        CancelState& c = m_cancel[cs];
        for (int b = 0; b < 32; ++b)
            c.summary[b] = m_settings->GetAddressSummary(cs, b);
        c.row = m_settings->GetRowAddress(cs);
        c.column = m_settings->GetColumnAddress(cs);
        c.bank = m_settings->GetBankAddress(cs);
        c.linear = m_settings->GetLinearAddress(cs);
    }
    m_cancelTaken = true;
}

// Without a chosen chip select there is no geometry to convert with, so every field, label and bit
// box is greyed.
void qxM8540UPAddressConversionTool::UpdateControlStates()
{
    BOOL any = FALSE;
    for (CButton& radio : m_csRadio)
        any = any || radio.GetCheck() == BST_CHECKED;
    for (CWnd* w : std::initializer_list<CWnd*>{&m_rowEdit, &m_columnEdit, &m_linearEdit, &m_bankList,
                                                &m_rowLabel, &m_columnLabel, &m_linearLabel, &m_bankLabel})
        w->EnableWindow(any);
    for (int b = 0; b < 32; ++b)
    {
        m_bitBox[b].EnableWindow(any);
        m_bitLabel[b].EnableWindow(any);
    }
    UpdateData(FALSE);
}

// Colours the edit boxes by the address field they belong to, using the geometry of the chip
// select chosen now. A change of geometry therefore shows once the boxes are repainted.
HBRUSH qxM8540UPAddressConversionTool::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    HBRUSH brush = CPropertyPage::OnCtlColor(dc, wnd, ctlColor);
    if (ctlColor != CTLCOLOR_EDIT || !wnd)
        return brush;
    Geometry g = GeometryOf(CurrentChipSelect());
    int id = wnd->GetDlgCtrlID();
    int bit = -1;
    // Finds the bit from the control id by trying all 32; bit stays -1 for an edit that is no bit
    // box.
    for (int b = 0; b < 32; ++b)
    {
        if (ActBitBoxId(b) == id)
            bit = b;
    }
    CBrush* chosen = nullptr;
    // With 10 column and 13 row bits, bits 3 to 12 are column, 13 and 14 bank, and 15 to 27 row;
    // the others count as outside.
    if (id == IDC_ACT_COLUMN || (bit >= 3 && bit <= g.columnBits + 2))
        chosen = &g_columnBrush;
    else if (id == IDC_ACT_BANK || (bit >= g.columnBits + 3 && bit <= g.columnBits + 4))
        chosen = &g_bankBrush;
    else if (id == IDC_ACT_ROW || (bit >= g.columnBits + 5 && bit < g.width))
        chosen = &g_rowBrush;
    else if (bit >= 0)
        chosen = &g_outsideBrush;
    // The linear address edit belongs to no single field and keeps its default colour.
    if (!chosen)
        return brush;
    // The text is painted on the background colour and the rest of the box with the brush, so the
    // two must match. Windows uses the brush after this returns, which is why the brushes are
    // globals.
    dc->SetBkColor(chosen->GetColor());
    return *chosen;
}

BOOL qxM8540UPAddressConversionTool::OnInitDialog()
{
    // Must be set before the base call, whose data exchange already applies both limits.
    m_rowDigits = 4;
    m_columnDigits = 3;
    CDialog::OnInitDialog();
    // The font is made once, even if the page is initialised again. It is a member because the
    // labels use it without owning it.
    if (!m_font.IsCreated())
        m_font.CreateFont(15, 4, 0, 0, 400, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, u"Arial Narrow");
    for (CStatic& label : m_bitLabel)
        label.SetFont(&m_font, TRUE);
    UpdateData(TRUE);
    for (int cs = 0; cs < 4; ++cs)
    {
        m_csEnabled[cs] = m_settings->GetBankEnabled(cs) ? TRUE : FALSE;
        if (m_csEnabled[cs])
            m_csRadio[cs].EnableWindow(TRUE);
    }
    m_cancelTaken = false;
    RefreshFromSettings();
    DWORD chosen = m_settings->GetACTChipSelect();
    if (chosen >= 1 && chosen <= 4)
        LinearToBus(static_cast<int>(chosen) - 1);
    return TRUE;
}

void qxM8540UPAddressConversionTool::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    RefreshFromSettings();
}

// The addresses need no saving here: the handlers stored them with each change.
void qxM8540UPAddressConversionTool::OnOK()
{
    for (int cs = 0; cs < 4; ++cs)
    {
        if (m_csRadio[cs].GetCheck() == BST_CHECKED)
        {
            m_settings->SetACTChipSelect(static_cast<DWORD>(cs));
            break;
        }
    }
    CPropertyPage::OnOK();
}

// Writes back addresses and bits for all four chip selects, including those the user never opened,
// whose values are simply set again.
void qxM8540UPAddressConversionTool::OnCancel()
{
    for (int cs = 0; cs < 4; ++cs)
    {
        const CancelState& c = m_cancel[cs];
        for (int b = 0; b < 32; ++b)
            m_settings->SetAddressSummary(cs, b, c.summary[b]);
        m_settings->SetRowAddress(cs, c.row);
        m_settings->SetColumnAddress(cs, c.column);
        m_settings->SetBankAddress(cs, c.bank);
        m_settings->SetLinearAddress(cs, c.linear);
    }
    CPropertyPage::OnCancel();
}
