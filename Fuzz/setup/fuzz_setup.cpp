// Setup documents and property-sheet scripts from outside: whatever SetProperties is given, or
// whatever a person does in the property sheet, the add-in must neither crash nor lose itself,
// and what Query then answers must read back to the same answer.
//
// One host and one connected add-in serve the whole run; each input starts from the fresh
// settings, so that its result does not depend on the inputs before it.
#include "FakeHost.h"

#include ADDIN_HEADER

#include <host/dialog_script.h>
#include <platform/afxdlg.h>
#include <platform/unicode.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_set>

const CLSID& GetAddInClassId()
{
    return ADDIN_CLASS_ID;
}

CqxAnalysisAddInBase2* CreateAddInObject(CqxAnalysisSystemConnection2* connection)
{
    return new ADDIN_CLASS(connection);
}

namespace
{
// The add-in's answer, as it came; freed with the object.
struct Answer
{
    BSTR text = nullptr;
    ~Answer() { SysFreeString(text); }
    std::u16string_view View() const { return {text, SysStringLen(text)}; }
};

void Query(IqxAnalysisAddIn2* addIn, Answer& answer)
{
    LONG result = 0;
    addIn->Query(&result, SysAllocString(u"GetAllSetup"), &answer.text);
    if (result != 1)
        std::abort();
}

std::u16string Query(IqxAnalysisAddIn2* addIn)
{
    Answer answer;
    Query(addIn, answer);
    return std::u16string(answer.View());
}

LONG Set(IqxAnalysisAddIn2* addIn, const std::u16string& xml)
{
    LONG result = 0;
    addIn->SetProperties(&result, SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size())));
    return result;
}

// Compared as bytes: the string's own comparison goes character by character, and under the
// fuzzer's comparison hooks that cost as much as the answer took to build.
bool Same(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

#ifndef FUZZ_MENU
// The input as the add-in's text, as Utf8ToUtf16 reads it: its plain ASCII start widened by the
// bench itself (a string's own fill and append are traced a character at a time), the rest, from
// the first other byte, converted. The conversion starts afresh at any byte, so the two agree.
__attribute__((no_sanitize("coverage"))) BSTR InputText(std::string_view input)
{
    size_t ascii = 0;
    while (ascii < input.size() && static_cast<unsigned char>(input[ascii]) < 0x80)
        ++ascii;
    const std::u16string rest = ascii < input.size() ? Utf8ToUtf16(input.substr(ascii)) : std::u16string();
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(ascii + rest.size()));
    for (size_t i = 0; i < ascii; ++i)
        text[i] = static_cast<char16_t>(input[i]);
    std::memcpy(text + ascii, rest.data(), rest.size() * sizeof(char16_t));
    return text;
}
#endif

struct Session
{
    qxtest::FakeHost host;
    CqxAnalysisSystemConnection2* connection = nullptr;
    IqxAnalysisAddIn2* addIn = nullptr;
    std::u16string fresh; // GetAllSetup of the add-in as connected
    // Answers already shown to read back to themselves: most inputs land on one of a few, and
    // the round trip costs two of the slowest calls there are.
    std::unordered_set<size_t> readsBack;

    Session()
    {
        for (const char16_t* name :
             {u"ADDR", u"R_DATA_LS", u"R_DATA_MS", u"W_DATA_LS", u"W_DATA_MS", u"DATA"})
            host.attachable[name] = {static_cast<DWORD>(host.attachable.size() + 1), 32};
        host.attachable[u"STAT"] = {20, 32};
        connection = new CqxAnalysisSystemConnection2();
        connection->AddRef();
        LONG result = 0;
        connection->Connect(&result, host.Unknown());
        if (result != 1)
            std::abort();
        addIn = connection;
        fresh = Query(addIn);
        if (Set(addIn, fresh) != 1 || !Same(Query(addIn), fresh))
            std::abort();
        Forget();
    }

    // What the host kept of the last input.
    void Forget()
    {
        host.calls.clear();
        host.texts.clear();
        host.messages.clear();
    }
};

Session& TheSession()
{
    static Session* session = new Session(); // left to the end of the process, as a host would
    return *session;
}

#ifdef FUZZ_MENU
// The first byte picks the menu item; the rest is the script, without file paths (a file action
// would open whatever the input names).
void RunMenu(CqxAnalysisSystemConnection2* connection, std::string_view input)
{
    if (input.empty())
        input = "\x01";
    DWORD item = 1 + static_cast<unsigned char>(input[0]) % 4;
    QxScriptDialogDriver driver;
    // The lines between file actions go over in runs, each in one copy and one split; only the
    // places where "file" stands are looked at, not every line.
    const std::string_view script = input.substr(1);
    size_t run = 0;
    for (size_t at = 0; at < script.size();)
    {
        const void* found = memmem(script.data() + at, script.size() - at, "file", 4);
        if (!found)
            break;
        const size_t start = static_cast<size_t>(static_cast<const char*>(found) - script.data());
        const size_t newline = script.find('\n', start);
        const size_t end = newline == std::string_view::npos ? script.size() : newline;
        at = end;
        if (start != 0 && script[start - 1] != '\n')
            continue;
        if (script.substr(start, end - start) == "file cancel")
            continue;
        driver.AddLines(script.substr(run, start - run));
        run = end == script.size() ? end : end + 1;
    }
    driver.AddLines(script.substr(run));
    driver.echo = false;
    QxSetDialogDriver(&driver);
    connection->OnMenuCommand(item);
    QxSetDialogDriver(nullptr);
}
#endif
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Session& s = TheSession();
    std::string_view input(reinterpret_cast<const char*>(data), size);
#ifdef FUZZ_MENU
    RunMenu(s.connection, input);
#else
    LONG result = 0;
    s.addIn->SetProperties(&result, InputText(input));
#endif
    // Compared where it lies: most answers are the fresh one, and need no copy.
    Answer reply;
    Query(s.addIn, reply);
    if (!Same(reply.View(), s.fresh))
    {
        const std::u16string answer(reply.View());
        if (s.readsBack.insert(std::hash<std::u16string>()(answer)).second &&
            (Set(s.addIn, answer) != 1 || !Same(Query(s.addIn), answer)))
            std::abort();
        // Back to the fresh settings for the next input.
        if (Set(s.addIn, s.fresh) != 1)
            std::abort();
    }
    s.Forget();
    return 0;
}
