// Base classes of every add-in object: the add-in's whole view of the host. Value operations come
// in two forms that differ only in the value's declared type: form (a) takes the signed type and
// goes to IqxAnalysisSystem2 when the host offers it; form (b) takes the host's own unsigned type
// and always goes to IqxAnalysisSystem.
#pragma once

#include "qxAnalysisSystemConnection.h"
#include "qxStateValueCache.h"

#include <platform/cstring.h>

#include <memory>
#include <vector>

struct qxAnalysisSystemLink
{
    CqxAnalysisSystemConnection* connection;
    bool connected;
};

struct qxAnalysisSystemLink2
{
    CqxAnalysisSystemConnection2* connection;
    bool connected;
};

class CqxAnalysisAddInBase
{
public:
    explicit CqxAnalysisAddInBase(CqxAnalysisSystemConnection* connection);
    virtual ~CqxAnalysisAddInBase();
    CqxAnalysisAddInBase(const CqxAnalysisAddInBase&) = delete;
    CqxAnalysisAddInBase& operator=(const CqxAnalysisAddInBase&) = delete;

    virtual bool GetLabelValue8(DWORD label, int8_t& value, LONG stateOffset, DWORD line);
    virtual bool GetLabelValue8(DWORD label, uint8_t& value, LONG stateOffset, DWORD line);
    virtual bool GetLabelValue16(DWORD label, int16_t& value, LONG stateOffset, DWORD line);
    virtual bool GetLabelValue16(DWORD label, uint16_t& value, LONG stateOffset, DWORD line);
    virtual bool GetLabelValue32(DWORD label, int32_t& value, LONG stateOffset, DWORD line);
    virtual bool GetLabelValue32(DWORD label, uint32_t& value, LONG stateOffset, DWORD line)
    {
        return ReadLabelValue32(label, value, stateOffset, line);
    }
    virtual bool GetLabelValue64(DWORD label, int64_t& value, LONG stateOffset, DWORD line);
    virtual bool GetLabelValue64(DWORD label, uint64_t& value, LONG stateOffset, DWORD line);
    virtual bool GetLabelValue128(DWORD label, int64_t& first, int64_t& second, LONG stateOffset, DWORD line);
    virtual bool GetLabelValue128(DWORD label, uint64_t& first, uint64_t& second, LONG stateOffset,
                                  DWORD line);
    virtual bool SetLabelText(DWORD label, const CString& text, DWORD line);
    virtual bool SetLabelValue8(DWORD label, int8_t value, LONG stateOffset, DWORD line);
    virtual bool SetLabelValue8(DWORD label, uint8_t value, LONG stateOffset, DWORD line);
    virtual bool SetLabelValue16(DWORD label, int16_t value, LONG stateOffset, DWORD line);
    virtual bool SetLabelValue16(DWORD label, uint16_t value, LONG stateOffset, DWORD line);
    virtual bool SetLabelValue32(DWORD label, int32_t value, LONG stateOffset, DWORD line);
    virtual bool SetLabelValue32(DWORD label, uint32_t value, LONG stateOffset, DWORD line)
    {
        return WriteLabelValue32(label, value, stateOffset, line);
    }
    virtual bool SetLabelValue64(DWORD label, int64_t value, LONG stateOffset, DWORD line);
    virtual bool SetLabelValue64(DWORD label, uint64_t value, LONG stateOffset, DWORD line);
    virtual bool SetLabelValue128(DWORD label, int64_t first, int64_t second, LONG stateOffset, DWORD line);
    virtual bool SetLabelValue128(DWORD label, uint64_t first, uint64_t second, LONG stateOffset, DWORD line);
    virtual bool SetNamedBool(const CString& name, bool value);
    virtual bool SetNamedValue64(const CString& name, int64_t value);
    virtual bool SetNamedValue64(const CString& name, uint64_t value);
    virtual bool SetNamedValue32(const CString& name, int32_t value);
    virtual bool SetNamedValue32(const CString& name, uint32_t value);
    virtual bool SetNamedString(const CString& name, const CString& value);
    virtual bool GetNamedBool(const CString& name, bool& value);
    virtual bool GetNamedValue64(const CString& name, int64_t& value);
    virtual bool GetNamedValue64(const CString& name, uint64_t& value);
    virtual bool GetNamedValue32(const CString& name, int32_t& value);
    virtual bool GetNamedValue32(const CString& name, uint32_t& value);
    virtual bool GetNamedString(const CString& name, CString& value);

    // Form (b) of the 32-bit read and write, the ones a decode makes most, through the per-state
    // values: the bodies of the virtual operations, which no add-in overrides, non-virtual so that
    // the add-in's parts inline them.
    bool ReadLabelValue32(DWORD label, uint32_t& value, LONG stateOffset, DWORD line)
    {
        const qxStateValueCache::Place kept = m_stateValues.Locate(label, stateOffset, line);
        if (kept.Holds())
        {
            value = kept.Value();
            return true;
        }
        if (!qxCallHost(LabelHost(), &IqxAnalysisSystem::GetLabelValue32, label, &value, stateOffset, line))
            return false;
        kept.Read(value);
        return true;
    }
    bool WriteLabelValue32(DWORD label, uint32_t value, LONG stateOffset, DWORD line)
    {
        if (!m_link.connection)
            return false;
        bool ok =
            qxCallHost(LabelHost(), &IqxAnalysisSystem::SetLabelValue32, label, value, stateOffset, line);
        m_stateValues.Locate(label, stateOffset, line).Wrote(value, ok);
        return ok;
    }
    // Line 0 of a captured label, which nothing writes: straight from the host, form (b), past the
    // per-state values (which hold only labels that are written).
    bool GetCapturedValue32(DWORD label, uint32_t& value, LONG stateOffset)
    {
        return qxCallHost(LabelHost(), &IqxAnalysisSystem::GetLabelValue32, label, &value, stateOffset,
                          DWORD{0});
    }

    // Driven by the connection object.
    virtual bool OnConnect() = 0;
    virtual void OnDisconnect() = 0; // the add-in deletes itself
    virtual void ShowProperties() = 0;
    virtual void DecodeState() = 0;
    virtual void OnMenuCommand(DWORD menuHandle) = 0;
    virtual void SetInstanceName(const CString& name) = 0;
    virtual bool SaveSetup() = 0;
    virtual bool RestoreSetup() = 0;
    virtual void QueryDefault(DWORD w1, DWORD w2, DWORD w3, DWORD w4, DWORD w5, DWORD w6, DWORD& value);

    // The remaining host methods.
    bool Method3(DWORD& word);
    bool GetInstanceName(const CString& currentName, CString& name);
    bool SetConnectFlag(bool flag);
    bool CreateMenuItem(const CString& itemText, DWORD& menuHandle);
    bool Method7(const CString& text);
    bool AttachLabel(const CString& labelName, BYTE flag, DWORD* label, DWORD* word, DWORD* channels,
                     bool& boolean);
    bool CreateLabel(const CString& labelName, DWORD kind, const CString& text, BYTE flag, DWORD code,
                     DWORD word1, DWORD word2, DWORD* label);
    bool CreateLabel(const CString& labelName, DWORD kind, DWORD* label);
    bool Method10(DWORD label, ULONGLONG w1, ULONGLONG w2, ULONGLONG w3, ULONGLONG w4, CString& text);
    bool AddLabelSymbol(DWORD label, const CString& symbolName, DWORD word, ULONGLONG w1, ULONGLONG w2,
                        ULONGLONG w3, ULONGLONG w4);
    bool Method12(DWORD label, const CString& symbolName, DWORD word, ULONGLONG w1, ULONGLONG w2,
                  ULONGLONG w3, ULONGLONG w4);
    bool ReleaseLabel(DWORD label);
    bool Method14(DWORD w1, DWORD w2, DWORD w3);
    bool Method26(DWORD w1, BYTE b1, BYTE b2, BYTE b3, BYTE b4, BYTE b5, DWORD w2, BYTE b6, DWORD w3, BYTE b7,
                  DWORD w4, DWORD w5);
    bool Method27(DWORD label, BYTE flag, LONG stateOffset, DWORD line);
    bool Method28(DWORD label, BYTE flag, LONG stateOffset, DWORD line);
    bool Method29(DWORD label, BYTE flag, LONG stateOffset, DWORD line);
    bool SetLabelValueValid(DWORD label, bool valid, LONG stateOffset, DWORD line)
    {
        return qxCallHost(LabelHost(), &IqxAnalysisSystem::SetLabelValueValid, label,
                          static_cast<BYTE>(valid ? 1 : 0), stateOffset, line);
    }
    bool Method31(DWORD label, DWORD word, LONG stateOffset, DWORD line);
    bool SetLabelValueWidth(DWORD label, DWORD width, LONG stateOffset, DWORD line)
    {
        return qxCallHost(LabelHost(), &IqxAnalysisSystem::SetLabelValueWidth, label, width, stateOffset,
                          line);
    }
    bool Method33(DWORD label, BYTE flag, LONG stateOffset, DWORD line);
    bool AddLine() { return m_link.connection && m_link.connection->AddLine(); }
    bool Method35(DWORD w1, DWORD w2);
    bool Method36(DWORD w1, DWORD w2);
    bool NotifySetupChanged();
    bool ReportMessage(DWORD kind, DWORD word, const CString& text);
    bool ReportMessage(DWORD kind, const CString& text);
    bool BeginProgress(const CString& text, LONG minimum, LONG maximum, DWORD word);
    bool SetProgress(LONG position);
    bool EndProgress();
    bool SetConnectOption(DWORD word);
    bool Method51(const CString& text);
    bool IsConnected() const { return m_link.connected; }

    // While one state is decoded, line 0 of these labels is read from the host once per state
    // offset and kept, written through (qxStateValueCache), and the label calls reach the host's
    // interface as Begin found it; End stops both before the host moves on.
    void BeginStateValues(std::span<const DWORD> labels)
    {
        m_stateValues.Begin(labels);
        m_stateHost = LinkedHost();
    }
    void EndStateValues()
    {
        m_stateValues.End();
        m_stateHost = nullptr;
    }

protected:
    qxStateValueCache& StateValues() { return m_stateValues; }

private:
    // The host's first interface for the label calls: taken once while a state is decoded, as
    // the connection would answer it; otherwise through the connection every time.
    IqxAnalysisSystem* LabelHost() const { return m_stateHost ? m_stateHost : LinkedHost(); }
    // Out of line: between states, and for calls made outside a decode.
    [[gnu::noinline]] IqxAnalysisSystem* LinkedHost() const
    {
        return m_link.connection ? m_link.connection->Host() : nullptr;
    }

    // Held in place: every host call starts from it.
    qxAnalysisSystemLink m_link;
    IqxAnalysisSystem* m_stateHost = nullptr;
    qxStateValueCache m_stateValues;
};

class CqxAnalysisAddInBase2 : public CqxAnalysisAddInBase
{
public:
    explicit CqxAnalysisAddInBase2(CqxAnalysisSystemConnection2* connection);
    ~CqxAnalysisAddInBase2() override;

    using CqxAnalysisAddInBase::GetLabelValue128;
    using CqxAnalysisAddInBase::GetLabelValue16;
    using CqxAnalysisAddInBase::GetLabelValue32;
    using CqxAnalysisAddInBase::GetLabelValue64;
    using CqxAnalysisAddInBase::GetLabelValue8;
    using CqxAnalysisAddInBase::GetNamedValue32;
    using CqxAnalysisAddInBase::GetNamedValue64;
    using CqxAnalysisAddInBase::SetLabelValue128;
    using CqxAnalysisAddInBase::SetLabelValue16;
    using CqxAnalysisAddInBase::SetLabelValue32;
    using CqxAnalysisAddInBase::SetLabelValue64;
    using CqxAnalysisAddInBase::SetLabelValue8;
    using CqxAnalysisAddInBase::SetNamedValue32;
    using CqxAnalysisAddInBase::SetNamedValue64;

    // Form (a), routed to IqxAnalysisSystem2 when the host offered it at connect time.
    bool GetLabelValue8(DWORD label, int8_t& value, LONG stateOffset, DWORD line) override;
    bool GetLabelValue16(DWORD label, int16_t& value, LONG stateOffset, DWORD line) override;
    bool GetLabelValue32(DWORD label, int32_t& value, LONG stateOffset, DWORD line) override;
    bool GetLabelValue64(DWORD label, int64_t& value, LONG stateOffset, DWORD line) override;
    bool GetLabelValue128(DWORD label, int64_t& first, int64_t& second, LONG stateOffset,
                          DWORD line) override;
    bool SetLabelValue8(DWORD label, int8_t value, LONG stateOffset, DWORD line) override;
    bool SetLabelValue16(DWORD label, int16_t value, LONG stateOffset, DWORD line) override;
    bool SetLabelValue32(DWORD label, int32_t value, LONG stateOffset, DWORD line) override;
    bool SetLabelValue64(DWORD label, int64_t value, LONG stateOffset, DWORD line) override;
    bool SetLabelValue128(DWORD label, int64_t first, int64_t second, LONG stateOffset, DWORD line) override;
    bool SetNamedValue64(const CString& name, int64_t value) override;
    bool SetNamedValue32(const CString& name, int32_t value) override;
    bool GetNamedValue64(const CString& name, int64_t& value) override;
    bool GetNamedValue32(const CString& name, int32_t& value) override;

    virtual bool SetProperties(const CString& xml) = 0;
    virtual bool ProcessRequest(const CString& first, const CString& second) = 0;
    virtual bool Query(const CString& queryName, CString& answer) = 0;

    bool GetStringList(std::vector<CString>& list);
    bool Method4(DWORD w1, DWORD w2);
    bool Method5(DWORD w1, DWORD w2, DWORD w3, DWORD& word);
    bool Method6(DWORD w1, DWORD w2, DWORD w3, DWORD w4);
    bool IsV2Connected() const { return m_link2.connected; }

private:
    // The IqxAnalysisSystem2 connection, only when the host offered it.
    CqxAnalysisSystemConnection2* Host2() const { return m_link2.connected ? m_link2.connection : nullptr; }

    qxAnalysisSystemLink2 m_link2;
};
