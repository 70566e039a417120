// Setup documents from outside: whatever SetProperties is given, the add-in must neither crash
// nor lose itself, and what Query then answers must read back to the same answer.
#include "FakeHost.h"

#include ADDIN_HEADER

#include <platform/unicode.h>

#include <cstdlib>
#include <string_view>

const CLSID& GetAddInClassId() { return ADDIN_CLASS_ID; }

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

    Set(addIn, Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)));
    std::u16string answer = Query(addIn);
    if (Set(addIn, answer) != 1 || Query(addIn) != answer)
        std::abort();

    connection->Disconnect();
    connection->Release();
    return 0;
}
