// The settings both add-ins keep alike: how instructions are decoded and shown, and where cached
// code comes from. Each add-in's settings class derives from it and adds its bus's own settings.
#pragma once

#include "qxAnalysisAddInBase.h"
#include "qxAnalysisSettingsTable.h"

#include <qxAnalysisOpcodeSource.h>

#include <array>

inline constexpr const WCHAR* kEndianModeNames[] = {u"BigEndian", u"LittleEndian"};
// Any text but "BigEndian" reads as little endian.
inline constexpr qxValueList kEndianModes{.names = kEndianModeNames, .otherReads = true};

struct qxDecodingNamedValues
{
    qxNamedValue cache, trackingAddress, backState, dataBusConnected, simplifiedMnemonics, exceptionDecoding,
        prefix, endianMode;
};

class qxAnalysisDecodingSettings
{
public:
    explicit qxAnalysisDecodingSettings(CqxAnalysisAddInBase2* addIn) : m_opcodeSource(addIn) {}
    qxAnalysisDecodingSettings(const qxAnalysisDecodingSettings&) = delete;
    qxAnalysisDecodingSettings& operator=(const qxAnalysisDecodingSettings&) = delete;

    // 0 BigEndian, 1 LittleEndian: byte order of instruction words on the bus.
    bool SetEndianMode(DWORD value)
    {
        m_endianMode = value != 0 ? 1 : 0;
        return true;
    }
    DWORD GetEndianMode() const { return m_endianMode; }
    // How many states the backward searches may look.
    bool SetBackState(DWORD count)
    {
        m_backState = count;
        return true;
    }
    DWORD GetBackState() const { return m_backState; }
    // Tracking mode and its address are set together.
    bool SetCacheMode(bool on, DWORD trackingAddress)
    {
        m_cache = on;
        m_trackingAddress = trackingAddress;
        return true;
    }
    bool GetCacheMode() const { return m_cache; }
    DWORD GetTrackingAddress() const { return m_trackingAddress; }
    // Kept, saved and shown; nothing decodes with it.
    bool SetDataBusConnected(bool on)
    {
        m_dataBusConnected = on;
        return true;
    }
    bool GetDataBusConnected() const { return m_dataBusConnected; }
    bool SetSimplifiedMnemonics(DWORD word)
    {
        m_simplifiedMnemonics = word;
        return true;
    }
    bool GetSimplifiedMnemonics(DWORD& word) const
    {
        word = m_simplifiedMnemonics;
        return true;
    }
    // The exception-vector note and its prefix are set together.
    bool SetExceptionDecoding(bool on, DWORD prefix)
    {
        m_prefixEnabled = on;
        m_prefix = prefix;
        return true;
    }
    bool GetExceptionDecoding() const { return m_prefixEnabled; }
    DWORD GetExceptionPrefix() const { return m_prefix; }

    qxAnalysisOpcodeSource& GetOpcodeSource() { return m_opcodeSource; }
    const qxAnalysisOpcodeSource& GetOpcodeSource() const { return m_opcodeSource; }

protected:
    ~qxAnalysisDecodingSettings() = default;

    // The "DecodingOptions" section of S's table: the same elements and attributes in both
    // add-ins, each setting under the named value that the add-in gives it.
    template <typename S>
    static constexpr std::array<qxSetting<S>, 8> DecodingRows(const qxDecodingNamedValues& named)
    {
        using F = qxXmlForm;
        using D = qxAnalysisDecodingSettings;
        constexpr auto once = qxRepeat::Once;
        return {{
            // Tracking mode and its address are applied together, and only with an "On" or "Off".
            {named.cache,
             {u"ExternalBus", u"Cache", F::OnOff, nullptr, qxXmlRead::WithNext},
             once,
             qxField<S, &D::m_cache>()},
            {named.trackingAddress,
             {u"ExternalBus", u"TrackingAddress", F::Radix},
             once,
             qxField<S, &D::m_trackingAddress>()},
            {named.backState, {u"ExternalBus", u"BackState", F::Radix}, once, qxField<S, &D::m_backState>()},
            {named.dataBusConnected,
             {u"ExternalBus", u"DataBusConnected", F::Flag, nullptr, qxXmlRead::Never},
             once,
             qxField<S, &D::m_dataBusConnected>()},
            {named.simplifiedMnemonics,
             {u"SimplifiedMnemonics", nullptr, F::Groups},
             once,
             qxField<S, &D::m_simplifiedMnemonics>()},
            {named.exceptionDecoding,
             {u"ExceptionDecoding", u"Prefix_Enb", F::OnOff, nullptr, qxXmlRead::WithNext},
             once,
             qxField<S, &D::m_prefixEnabled>()},
            {named.prefix, {u"ExceptionDecoding", u"Prefix", F::Radix}, once, qxField<S, &D::m_prefix>()},
            {named.endianMode,
             {u"EndianMode", u"Endian", F::List, &kEndianModes},
             once,
             qxField<S, &D::m_endianMode>()},
        }};
    }

    void SetDecodingDefaults(DWORD prefix)
    {
        m_endianMode = 0;
        m_cache = false;
        m_trackingAddress = 0;
        m_backState = 500;
        m_dataBusConnected = false;
        m_simplifiedMnemonics = 0;
        m_prefix = prefix;
        m_prefixEnabled = false;
    }

    DWORD m_endianMode = 0;
    bool m_cache = false;
    DWORD m_trackingAddress = 0;
    DWORD m_backState = 500;
    bool m_dataBusConnected = false;
    DWORD m_simplifiedMnemonics = 0;
    DWORD m_prefix = 0;
    bool m_prefixEnabled = false;
    qxAnalysisOpcodeSource m_opcodeSource;
};
