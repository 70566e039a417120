// The memory-bus property sheet's pages and the Region Map dialog.
#pragma once

#include "qxAnalysisEdits.h"
#include "qxDecodingOptionsPage.h"
#include "qxM8540UPTemplates.h"
#include "qxOpcodeSourcePage.h"

class qxDDRProperties;

class qxM8540UPDecodingOptions : public qxDecodingOptionsPage<qxDDRProperties>
{
public:
    explicit qxM8540UPDecodingOptions(qxDDRProperties* settings);
};

class qxM8540UPOpcodeSource : public qxOpcodeSourcePage
{
public:
    explicit qxM8540UPOpcodeSource(qxDDRProperties* settings);
};

// Holds one chip select's eight regions at a time, while the bus options page keeps four such
// sets. The control ids come from the kRegion tables because they do not run in order: region 5
// starts at id 1007 and region 6 at 1006.
class qxM8540UPRegionMaps : public CDialog
{
public:
    explicit qxM8540UPRegionMaps(CWnd* parent = nullptr);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    CqxHexEdit m_startEdit[8], m_endEdit[8];
    CComboBox m_typeList[8];
    CString m_start[8], m_end[8];
    DWORD m_type[8] = {};
    int m_chipSelect = 0;
};

class qxM8540UPDDRBusOptions : public CPropertyPage
{
public:
    explicit qxM8540UPDDRBusOptions(qxDDRProperties* settings);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnShowWindow(BOOL show, UINT status);

    // The enable boxes have consecutive ids from IDC_DDR_CS_ENABLE, so the id gives the chip
    // select: 1023 - 1021 is chip select 2.
    void OnBnClickedCsEnable(UINT id);
    void OnBnClickedCsInstData(UINT id);
    void OnBnClickedMsrcidPresent();
    void OnBnClickedMsrcidNotPresent();
    void OnCbnSelchangeBits();

    // Returns the page's own member, so the reference is good only as long as the page lives.
    qxM8540UPRegionMaps& RegionMapDialog() { return m_regionMap; }

private:
    void LoadFromSettings();
    void SaveCancelState();
    void UpdateControlStates();
    void EditRegionMap(int cs);
    bool MsrcidPresent() const;

    BOOL m_enable[4] = {};
    CButton m_instData[4];
    BOOL m_registeredDIMM = FALSE;
    // Held as a plain pointer with no destructor here to free it; the settings have to outlive the
    // page.
    qxDDRProperties* m_settings;
    // The control pointers start out null because the controls do not exist until the page's
    // window does. Nothing may go through them before then.
    CComboBox* m_burstType = nullptr;
    CComboBox* m_burstLength = nullptr;
    CComboBox* m_casLatency = nullptr;
    CComboBox* m_rowBits[4] = {};
    CComboBox* m_columnBits[4] = {};
    CButton* m_msrcidPresent = nullptr;
    CButton* m_msrcidNotPresent = nullptr;
    CButton* m_enableBox[4] = {};
    struct CancelState
    {
        DWORD rowBits, columnBits;
        bool enabled;
    } m_cancel[4] = {};
    // Taken when the page is first loaded in a run of the sheet, so Cancel puts back what the
    // user found, whatever was applied on the way.
    bool m_cancelTaken = false;
    // One dialog object serves all four chip selects, which is why it carries m_chipSelect.
    qxM8540UPRegionMaps m_regionMap;
    // Indexed by chip select, then region: m_regionEnd[2][5] belongs to region 5 of chip select 2.
    DWORD m_regionStart[4][8] = {}, m_regionEnd[4][8] = {}, m_regionType[4][8] = {};
};

class qxM8540UPAddressConversionTool : public CPropertyPage
{
public:
    explicit qxM8540UPAddressConversionTool(qxDDRProperties* settings);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnShowWindow(BOOL show, UINT status);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);

    void OnBnClickedCs(UINT id);
    void OnBusAddressChanged();
    void OnEnChangeColumnAddress();
    void OnEnChangeLinearAddress();
    // Gets no control id, unlike OnBnClickedCs, so the call itself does not tell which of the 32
    // boxes changed.
    void OnBitBoxChanged();

    const CFont& BitLabelFont() const { return m_font; }

private:
    struct Geometry
    {
        int columnBits, rowBits, width;
    };
    // Returned by value, so a result kept across a settings change goes stale and has to be
    // fetched again.
    Geometry GeometryOf(int cs) const;
    int CurrentChipSelect() const;
    void BusToLinear(int cs);
    void LinearToBus(int cs);
    void SetFieldLimits(int cs);
    void ShowBits(int cs, DWORD linear);
    void UpdateFromLinearAddress(int cs);
    void RefreshFromSettings();
    void SaveCancelState();
    void UpdateControlStates();
    CString ColumnText(DWORD column, int columnBits) const;

    CqxBinEdit m_bitBox[32];
    CString m_bitText[32];
    CButton m_csRadio[4];
    CqxHexEdit m_rowEdit;
    CStatic m_rowLabel;
    CString m_rowText;
    CqxHexEdit m_columnEdit;
    CStatic m_columnLabel;
    CString m_columnText;
    CqxHexEdit m_linearEdit;
    CStatic m_linearLabel;
    CString m_linearText;
    CComboBox m_bankList;
    CStatic m_bankLabel;
    qxDDRProperties* m_settings;
    // These ids are consecutive, from 1156 for bit 0 to 1187 for bit 31, while the boxes need
    // ActBitBoxId.
    CStatic m_bitLabel[32];
    BOOL m_csEnabled[4] = {};
    struct CancelState
    {
        DWORD summary[32];
        DWORD row, column, bank, linear;
    } m_cancel[4] = {};
    bool m_cancelTaken = false;
    // Widths in hex digits to start with: four digits reach FFFF, three reach FFF.
    int m_rowDigits = 4;
    int m_columnDigits = 3;
    // A control does not copy the font it is given, so the font is a member and lives as long as
    // the labels that use it.
    CFont m_font;
};
