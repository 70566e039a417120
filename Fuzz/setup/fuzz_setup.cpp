// Setup documents and property-sheet scripts from outside: whatever SetProperties is given, or
// whatever a person does in the property sheet, the add-in must neither crash nor lose itself,
// and what Query then answers must read back to the same answer.
#include "FakeHost.h"

#include ADDIN_HEADER

#include <host/dialog_script.h>
#include <platform/afxdlg.h>
#include <platform/unicode.h>

#include <cstdlib>
#include <string_view>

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
std::u16string Query(IqxAnalysisAddIn2* addIn)
{
    LONG result = 0;
    BSTR answer = nullptr;
    addIn->Query(&result, SysAllocString(u"GetAllSetup"), &answer);
    std::u16string text(answer, SysStringLen(answer));
    SysFreeString(answer);
    if (result != 1)
        std::abort();
    return text;
}

LONG Set(IqxAnalysisAddIn2* addIn, const std::u16string& xml)
{
    LONG result = 0;
    addIn->SetProperties(&result, SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size())));
    return result;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxtest::FakeHost host;
    for (const char16_t* name : {u"ADDR", u"R_DATA_LS", u"R_DATA_MS", u"W_DATA_LS", u"W_DATA_MS", u"DATA"})
        host.attachable[name] = {static_cast<DWORD>(host.attachable.size() + 1), 32};
    host.attachable[u"STAT"] = {20, 32};
    auto* connection = new CqxAnalysisSystemConnection2();
    connection->AddRef();
    LONG result = 0;
    connection->Connect(&result, host.Unknown());
    if (result != 1)
        std::abort();
    IqxAnalysisAddIn2* addIn = connection;

    std::string_view input(reinterpret_cast<const char*>(data), size);
#ifdef FUZZ_MENU
    // The first byte picks the menu item; the rest is the script, without file paths (a file
    // action would open whatever the input names).
    if (input.empty())
        input = "\x01";
    DWORD item = 1 + static_cast<unsigned char>(input[0]) % 4;
    std::string script;
    for (size_t at = 1; at < input.size();)
    {
        size_t end = input.find('\n', at);
        std::string_view line =
            input.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (line.substr(0, 4) != "file" || line == "file cancel")
            script.append(line).append("\n");
        at = end == std::string_view::npos ? input.size() : end + 1;
    }
    QxScriptDialogDriver driver(script);
    driver.echo = false;
    QxSetDialogDriver(&driver);
    connection->OnMenuCommand(item);
    QxSetDialogDriver(nullptr);
#else
    Set(addIn, Utf8ToUtf16(input));
#endif
    std::u16string answer = Query(addIn);
    if (Set(addIn, answer) != 1 || Query(addIn) != answer)
        std::abort();

    connection->Disconnect();
    connection->Release();
    return 0;
}
