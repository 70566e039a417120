// A small add-in that the host's tests load like a deliverable: it attaches ADDR and DATA,
// creates a value label and a text label, and decodes every state in a way the listing shows.
#include <qxAnalysisAddInBase.h>

// {6A1D2C3B-0E4F-4A51-9B7C-5D3E2F1A0B9C}
inline constexpr CLSID CLSID_HostProbeAddIn = {
    0x6A1D2C3B, 0x0E4F, 0x4A51, {0x9B, 0x7C, 0x5D, 0x3E, 0x2F, 0x1A, 0x0B, 0x9C}};

namespace
{

class CProbeAddIn : public CqxAnalysisAddInBase2
{
public:
    explicit CProbeAddIn(CqxAnalysisSystemConnection2* connection) : CqxAnalysisAddInBase2(connection) {}

    bool OnConnect() override
    {
        DWORD word = 0, channels = 0;
        bool flag = false;
        if (!AttachLabel(_T("ADDR"), 1, &m_addr, &word, &channels, flag) ||
            !AttachLabel(_T("DATA"), 1, &m_data, &word, &channels, flag))
        {
            ReportMessage(1, 0, _T("Could not attach to 'ADDR' or 'DATA'"));
            return false;
        }
        if (!CreateLabel(_T("Sum"), 2, _T(""), 1, 7, 0xFFFFFFFF, 1, &m_sum) ||
            !CreateLabel(_T("Text"), 5, _T(""), 1, 6, 0xFFFFFFFF, 1, &m_text))
            return false;
        AddLabelSymbol(m_sum, _T("low"), 0, 0, 0x1, 0, ~0x1ull);
        AddLabelSymbol(m_sum, _T("high"), 0, 0, 0x100, 0, ~0x100ull);
        DWORD menu = 0;
        CreateMenuItem(_T("Probe Options"), menu);
        return true;
    }
    void OnDisconnect() override
    {
        ReleaseLabel(m_addr);
        ReleaseLabel(m_data);
        ReleaseLabel(m_sum);
        ReleaseLabel(m_text);
        delete this;
    }
    void ShowProperties() override {}
    void DecodeState() override
    {
        uint32_t addr = 0, data = 0;
        if (!GetLabelValue32(m_addr, addr, 0, 0) || !GetLabelValue32(m_data, data, 0, 0))
            return;
        SetLabelValue32(m_sum, addr + data, 0, 0);
        // Leading blanks, a comma and a quote: what the CSV writer must keep.
        CString text;
        text.Format(_T("  sum, \"%X\""), addr + data);
        SetLabelText(m_text, text, 0);
        if (addr & 1)
        {
            // Odd addresses get a second line, and the Sum of line 0 is marked invalid.
            SetLabelValueValid(m_sum, false, 0, 0);
            if (AddLine())
            {
                SetLabelValue32(m_sum, data, 0, 1);
                SetLabelText(m_text, _T("second"), 1);
            }
        }
        if (m_note)
            ReportMessage(3, 0, _T("decoded"));
    }
    void OnMenuCommand(DWORD) override { m_menuRuns++; }
    void SetInstanceName(const CString&) override {}
    bool SaveSetup() override
    {
        return SetNamedValue32(_T("AddrLabelHandle"), m_addr) && SetNamedBool(_T("Note"), m_note) &&
               SetNamedValue32(_T("MenuRuns"), m_menuRuns) && SetNamedString(_T("Name"), _T("probe \"one\""));
    }
    bool RestoreSetup() override
    {
        // As a deliverable does: the handles are assumed, the host keeps the labels.
        m_addr = 1, m_data = 2, m_sum = 3, m_text = 4;
        GetNamedBool(_T("Note"), m_note);
        return true;
    }
    bool SetProperties(const CString& xml) override
    {
        if (xml.Find(_T("refuse")) >= 0)
            return false;
        m_note = xml.Find(_T("note")) >= 0;
        return true;
    }
    bool ProcessRequest(const CString&, const CString&) override { return false; }
    bool Query(const CString& name, CString& answer) override
    {
        if (name != _T("GetAllSetup"))
            return false;
        answer.Format(_T("<Properties>\r\n<Probe Note='%s' MenuRuns='%d'/>\r\n</Properties>\r\n"),
                      m_note ? _T("T") : _T("F"), static_cast<int>(m_menuRuns));
        return true;
    }

private:
    DWORD m_addr = 0, m_data = 0, m_sum = 0, m_text = 0;
    bool m_note = false;
    uint32_t m_menuRuns = 0;
};

} // namespace

const CLSID& GetAddInClassId()
{
    return CLSID_HostProbeAddIn;
}

CqxAnalysisAddInBase2* CreateAddInObject(CqxAnalysisSystemConnection2* connection)
{
    return new CProbeAddIn(connection);
}
