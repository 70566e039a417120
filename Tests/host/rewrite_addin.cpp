// A small add-in that rewrites earlier states, for the streaming host's end-to-end tests. A setup
// <Rewrite Back='N'/> makes every state rewrite the value of the state N before it (and mark the
// one before that invalid). GetAllSetup answers the setup as it came, so a BackState in it is
// what the host takes for the add-in's look-back, as it does with the deliverables'.
#include <qxAnalysisAddInBase.h>

#include <platform/wcrt.h>

// {3C5E7A91-4B2D-4F60-8E1A-7D9C0B2A4E61}
inline constexpr CLSID CLSID_HostRewriteAddIn = {
    0x3C5E7A91, 0x4B2D, 0x4F60, {0x8E, 0x1A, 0x7D, 0x9C, 0x0B, 0x2A, 0x4E, 0x61}};

namespace
{

int Setting(const CString& xml, const WCHAR* key, int otherwise)
{
    int at = xml.Find(key);
    if (at < 0)
        return otherwise;
    CString rest = xml.Mid(at + static_cast<int>(CString(key).GetLength()));
    return _wtoi(rest);
}

class CRewriteAddIn : public CqxAnalysisAddInBase2
{
public:
    explicit CRewriteAddIn(CqxAnalysisSystemConnection2* connection) : CqxAnalysisAddInBase2(connection) {}

    bool OnConnect() override
    {
        DWORD word = 0, channels = 0;
        bool flag = false;
        return AttachLabel(_T("A"), 1, &m_a, &word, &channels, flag) &&
               CreateLabel(_T("V"), 2, _T(""), 1, 7, 0xFFFFFFFF, 1, &m_v) &&
               CreateLabel(_T("T"), 5, _T(""), 1, 6, 0xFFFFFFFF, 1, &m_t);
    }
    void OnDisconnect() override
    {
        ReleaseLabel(m_a);
        ReleaseLabel(m_v);
        ReleaseLabel(m_t);
        delete this;
    }
    void ShowProperties() override {}
    void DecodeState() override
    {
        uint32_t a = 0;
        if (!GetLabelValue32(m_a, a, 0, 0))
            return;
        SetLabelValue32(m_v, a, 0, 0);
        CString text;
        text.Format(_T("  state %X"), a);
        SetLabelText(m_t, text, 0);
        // The rewrites fail before the capture's start; that is no concern of this add-in.
        SetLabelValue32(m_v, a | 0x80000000u, -m_back, 0);
        SetLabelValueValid(m_v, false, -m_back - 1, 0);
    }
    void OnMenuCommand(DWORD) override {}
    void SetInstanceName(const CString&) override {}
    bool SaveSetup() override { return true; }
    bool RestoreSetup() override { return true; }
    bool SetProperties(const CString& xml) override
    {
        m_back = Setting(xml, _T("Back='"), 0);
        m_setup = xml;
        return true;
    }
    bool ProcessRequest(const CString&, const CString&) override { return false; }
    bool Query(const CString& name, CString& answer) override
    {
        if (name != _T("GetAllSetup"))
            return false;
        answer = m_setup;
        return true;
    }

private:
    DWORD m_a = 0, m_v = 0, m_t = 0;
    int m_back = 0;
    CString m_setup = _T("<Properties/>");
};

} // namespace

const CLSID& GetAddInClassId()
{
    return CLSID_HostRewriteAddIn;
}

CqxAnalysisAddInBase2* CreateAddInObject(CqxAnalysisSystemConnection2* connection)
{
    return new CRewriteAddIn(connection);
}
