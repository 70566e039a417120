/*
 * Loads an analysis add-in from a shared library, creates its object through a class factory and
 * drives it over COM interfaces. Load must succeed before the decode, menu and save calls, which
 * use m_addIn directly; Close disconnects, releases and unloads in that order. The second
 * interface, m_addIn2, is optional, and setup, queries and the look-back distance depend on it.
 * The host is shared with the add-in: Connect hands it over, DecodeAll moves its current state and
 * reads its error, and Close checks that no references to it remain. Failures come back as false
 * with a text in error.
 */
#include "host/addin.h"

#include "host/progress.h"

#include <platform/unicode.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace lahost
{

namespace
{

// The cast keeps a failure, which is a negative HRESULT, in its usual form: E_FAIL gives
// 0x80004005.
std::string HexResult(HRESULT hr)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Always the braced form of 38 characters, which with the ending zero fits the 40 of buf;
// ParseGuid reads it back.
std::string FormatGuid(const GUID& g)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return buf;
}

// Takes the 36 characters with both braces or with neither. guid is written only after the whole
// text has passed, so a refused text leaves it as it was.
bool ParseGuid(std::string_view text, GUID& guid)
{
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    if (text.size() != 36)
        return false;
    uint8_t bytes[16];
    size_t b = 0;
    for (size_t i = 0; i < 36;)
    {
        if (i == 8 || i == 13 || i == 18 || i == 23)
        {
            if (text[i] != '-')
                return false;
            ++i;
            continue;
        }
        // The groups have 8, 4, 4, 4 and 12 digits, all even, so a pair starts at 34 at the latest
        // and i + 1 stays inside the text. The 32 digits fill bytes exactly.
        int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[b++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    // The text has the high digits first, so shifts build the numbers whatever the machine's byte
    // order: "12345678" becomes 0x12345678. Data4 is plain bytes and keeps the order of the text.
    guid.Data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    guid.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    guid.Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = bytes[8 + i];
    return true;
}

std::string ExecutableDirectory()
{
    char buf[4096];
    // readlink writes no ending zero, so the string is built from the count it returns.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    // A program directly under the root gives an empty string, which still joins correctly with
    // the "/name" that ResolveAddInPath appends.
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string ResolveAddInPath(const std::string& addin)
{
    if (addin == "ddr")
        return ExecutableDirectory() + "/MemoryBusInverseAssembler.so";
    if (addin == "gpcm")
        return ExecutableDirectory() + "/LocalBusInverseAssembler.so";
    return addin;
}

AddIn::AddIn(Host& host) : m_host(host) {}

// After an explicit Close the pointers are null, so this second one releases nothing twice.
AddIn::~AddIn()
{
    std::string ignored;
    Close(ignored);
}

bool AddIn::Load(const std::string& path, const CLSID* clsid, std::string& error)
{
    // A path with no slash would make dlopen search the system's library path.
    std::string open = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes a missing symbol fail here, with a message, instead of in the middle of a
    // decode.
    m_library = dlopen(open.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
    {
        const char* why = dlerror();
        error = "cannot load the add-in " + path + ": " + (why ? why : "unknown error");
        return false;
    }
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(m_library, "DllGetClassObject"));
    m_canUnloadNow = reinterpret_cast<LPFNCANUNLOADNOW>(dlsym(m_library, "DllCanUnloadNow"));
    if (!getClassObject || !m_canUnloadNow)
    {
        error = path + " is not an add-in: it does not export DllGetClassObject and DllCanUnloadNow";
        m_notAnAddIn = true;
        dlclose(m_library);
        m_library = nullptr;
        m_canUnloadNow = nullptr;
        return false;
    }
    const CLSID* candidates[] = {&CLSID_MemoryBusInverseAssembler, &CLSID_LocalBusInverseAssembler};
    IClassFactory* factory = nullptr;
    HRESULT hr = CLASS_E_CLASSNOTAVAILABLE;
    if (clsid)
    {
        m_clsid = *clsid;
        hr = getClassObject(*clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    }
    else
    {
        // Only "class not available" moves on to the next candidate. Any other failure ends the
        // search, so that its code is the one reported, and m_clsid keeps the class last asked
        // for.
        for (const CLSID* c : candidates)
        {
            m_clsid = *c;
            hr = getClassObject(*c, IID_IClassFactory, reinterpret_cast<void**>(&factory));
            if (hr != CLASS_E_CLASSNOTAVAILABLE)
                break;
        }
    }
    // The library stays open on this and the later failures; Close unloads it.
    if (FAILED(hr) || !factory)
    {
        error =
            clsid ? "the add-in " + path + " has no class " + FormatGuid(*clsid) + " (" + HexResult(hr) + ")"
                  : "the add-in " + path + " is neither deliverable; give its class id with --clsid (" +
                        HexResult(hr) + ")";
        return false;
    }
    hr = factory->CreateInstance(nullptr, IID_IqxAnalysisAddIn, reinterpret_cast<void**>(&m_addIn));
    // One object is all that is needed, so the factory goes before the result is looked at, on
    // success and failure alike.
    factory->Release();
    if (FAILED(hr) || !m_addIn)
    {
        m_addIn = nullptr;
        error = "the add-in " + path + " could not create its object (" + HexResult(hr) + ")";
        return false;
    }
    // Not an error: without this interface SetProperties and Query refuse, and LookBack answers
    // the whole capture. When present it holds a reference of its own, which Close releases
    // separately.
    if (FAILED(m_addIn->QueryInterface(IID_IqxAnalysisAddIn2, reinterpret_cast<void**>(&m_addIn2))))
        m_addIn2 = nullptr;
    return true;
}

bool AddIn::Connect(bool restore, std::string& error)
{
    if (!m_addIn)
    {
        error = "no add-in is loaded";
        return false;
    }
    LONG result = 0;
    HRESULT hr = restore ? m_addIn->ConnectAndRestore(&result, m_host.Unknown())
                         : m_addIn->Connect(&result, m_host.Unknown());
    // The object is connected, whatever it answered, until Disconnect.
    m_connected = SUCCEEDED(hr);
    // The add-in can refuse in two ways, by a failed HRESULT or by a zero result; the code is
    // shown only for the first. With S_OK and zero this returns false, yet m_connected is true and
    // Close will still call Disconnect.
    if (FAILED(hr) || !result)
    {
        error = std::string("the add-in refused to ") + (restore ? "restore its setup" : "connect") +
                (FAILED(hr) ? " (" + HexResult(hr) + ")" : "");
        return false;
    }
    return true;
}

bool AddIn::SetProperties(const std::u16string& xml, std::string& error)
{
    if (!m_addIn2)
    {
        error = "the add-in takes no setup: it offers no IqxAnalysisAddIn2";
        return false;
    }
    LONG result = 0;
    HRESULT hr =
        m_addIn2->SetProperties(&result, SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size())));
    if (FAILED(hr) || !result)
    {
        error = "the add-in refused the setup";
        return false;
    }
    return true;
}

bool AddIn::DecodeAll(std::string& error)
{
    const size_t states = m_host.StateCount();
    // Short decodes finish before a bar would be seen.
    const bool bar = states >= 20000;
    if (bar)
        m_host.Progress().Begin("decoding", 0, static_cast<int64_t>(states));
    for (size_t s = 0; s < states; ++s)
    {
        // DecodeState takes no argument: the host's current state tells the add-in which one to
        // decode, so it must be set first.
        m_host.SetCurrentState(s);
        HRESULT hr = m_addIn->DecodeState();
        if (FAILED(hr))
        {
            m_host.Progress().End();
            error = "the add-in failed to decode state " +
                    std::to_string(m_host.GetCapture().StateNumber(s)) + " (" + HexResult(hr) + ")";
            return false;
        }
        // An error the host has recorded stops the run even when the add-in answered success for
        // the state.
        if (!m_host.Error().empty())
        {
            m_host.Progress().End();
            error = m_host.Error();
            return false;
        }
        // Every 4096th state moves the bar: 20000 states update it at 0, 4096, 8192, 12288 and
        // 16384.
        if (bar && (s & 4095) == 0)
            m_host.Progress().Set(static_cast<int64_t>(s));
    }
    m_host.Progress().End();
    return true;
}

// How many states back the add-in may still change rows, taken from the BackState attribute of its
// own setup. Whatever cannot be read for certain answers kWholeCapture, the cautious choice.
uint64_t AddIn::LookBack()
{
    // The bus decoders rewrite the tags of a burst's states, some ten states back at the most:
    // far less than this.
    constexpr uint64_t kLeast = 256;
    std::u16string setup;
    std::string ignored;
    if (!m_addIn2 || !Query(u"GetAllSetup", setup, ignored))
        return Host::kWholeCapture;
    // The leading space keeps the key from matching the tail of a longer attribute name.
    const std::u16string_view key = u" BackState=";
    size_t at = setup.find(key);
    if (at == std::u16string::npos || at + key.size() >= setup.size())
        return Host::kWholeCapture;
    at += key.size();
    // The value ends at the same kind of quote that opened it. BackState='h40' gives "h40", then
    // 40 in base 16, which is 64 and is raised to 256; '0x200' gives 512.
    const char16_t quote = setup[at++];
    size_t end = setup.find(quote, at);
    if ((quote != u'\'' && quote != u'"') || end == std::u16string::npos)
        return Host::kWholeCapture;
    std::string text = Utf16ToUtf8(std::u16string_view(setup).substr(at, end - at));
    int base = 10;
    if (!text.empty() && (text[0] == 'h' || text[0] == 'H'))
        text.erase(0, 1), base = 16;
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.erase(0, 2), base = 16;
    uint64_t value = 0;
    // from_chars accepts no hexadecimal prefix, hence the stripping above. A lone "h", trailing
    // characters as in "12z", and a number too large for 64 bits are all turned down below.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
        return Host::kWholeCapture;
    return std::max(value, kLeast);
}

bool AddIn::DecodeStreaming(RowSink& sink, std::string& error)
{
    // LookBack queries the setup here, before the first state is decoded, so settings must already
    // be in place. FinishRows comes only after every state has decoded.
    if (!m_host.StreamRows(sink, LookBack(), error) || !DecodeAll(error))
        return false;
    if (!m_host.FinishRows())
    {
        error = m_host.Error();
        return false;
    }
    return true;
}

bool AddIn::Query(const std::u16string& name, std::u16string& answer, std::string& error)
{
    if (!m_addIn2)
    {
        error = "the add-in answers no queries: it offers no IqxAnalysisAddIn2";
        return false;
    }
    LONG result = 0;
    BSTR text = nullptr;
    HRESULT hr =
        m_addIn2->Query(&result, SysAllocStringLen(name.data(), static_cast<UINT>(name.size())), &text);
    // Done before the failure test, so a refused query overwrites answer too, with an empty text
    // when none came. The BSTR's own length is used, not its ending zero.
    answer.assign(text ? text : u"", text ? SysStringLen(text) : 0);
    SysFreeString(text);
    if (FAILED(hr) || !result)
    {
        error = "the add-in answered nothing to the query \"" + Utf16ToUtf8(name) + "\"";
        return false;
    }
    return true;
}

bool AddIn::MenuCommand(const std::u16string& item, std::string& error)
{
    // Zero stands for a name the host does not know; the error then lists the items it has.
    DWORD handle = m_host.MenuHandle(item);
    if (!handle)
    {
        error = "the add-in has no menu item \"" + Utf16ToUtf8(item) + "\"";
        std::string known;
        for (const auto& m : m_host.MenuItems())
            known += (known.empty() ? "" : ", ") + ("\"" + Utf16ToUtf8(m) + "\"");
        if (!known.empty())
            error += "; it has " + known;
        return false;
    }
    HRESULT hr = m_addIn->OnMenuCommand(handle);
    if (FAILED(hr))
    {
        error = "the add-in failed the menu command \"" + Utf16ToUtf8(item) + "\" (" + HexResult(hr) + ")";
        return false;
    }
    return true;
}

bool AddIn::SaveSetup(std::string& error)
{
    LONG result = 0;
    HRESULT hr = m_addIn->SaveSetup(&result);
    if (FAILED(hr) || !result)
    {
        error = "the add-in refused to save its setup";
        return false;
    }
    return true;
}

bool AddIn::Close(std::string& error)
{
    bool ok = true;
    // Tests m_connected, not Connect's answer, so an add-in that refused is disconnected as well.
    if (m_addIn && m_connected)
        m_addIn->Disconnect();
    m_connected = false;
    // Both interfaces must be released before DllCanUnloadNow is asked, or the add-in's own object
    // would still count, and before dlclose, which takes away the code that Release runs.
    if (m_addIn2)
        m_addIn2->Release();
    if (m_addIn)
        m_addIn->Release();
    m_addIn2 = nullptr;
    m_addIn = nullptr;
    if (m_library)
    {
        if (m_canUnloadNow && m_canUnloadNow() != S_OK)
        {
            // Unloading now would pull code from under live objects; keep it loaded.
            error =
                "the add-in still holds objects after its last release (DllCanUnloadNow answered S_FALSE)";
            ok = false;
        }
        else
            dlclose(m_library);
        // Forgotten even when the library stays loaded, so a later Close does not ask again.
        m_library = nullptr;
        m_canUnloadNow = nullptr;
    }
    // Checked only when the unload went well, so that the first error is not overwritten.
    if (ok && m_host.ReferenceCount() != 0)
    {
        error =
            "the add-in still holds " + std::to_string(m_host.ReferenceCount()) + " references to the host";
        ok = false;
    }
    return ok;
}

} // namespace lahost
