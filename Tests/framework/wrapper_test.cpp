// The host-call wrappers and the base classes' routing of forms (a) and (b).
#include "ConnectedAddIn.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using qxtest::g_log;

// Checks which host interface and method slot each wrapper calls, and how the host's HRESULT,
// result number and out values become the wrapper's bool and outputs. The parameterised tests run
// once with a host that offers IqxAnalysisSystem2 and once without. They script the FakeHost
// through its value maps, Answer and Fail, call the add-in, and then read the recorded calls,
// where iface, method, numbers and texts describe what was sent. The last test needs no host and
// constructs its add-ins directly.
class Wrappers : public qxtest::ConnectedAddIn
{
protected:
    // Needs at least one recorded call, since back() on an empty list is undefined.
    const qxtest::HostCall& Last() const { return host->calls.back(); }
};

TEST_P(Wrappers, FormsAreRoutedByWhatTheHostOffered)
{
    const bool v2 = GetParam();
    EXPECT_EQ(addIn->IsV2Connected(), v2);
    struct Case
    {
        const char* name;
        int v2Method; // IqxAnalysisSystem2 slot of form (a)
        int v1Method; // IqxAnalysisSystem slot of both forms without it, and of form (b)
        std::function<bool(CqxAnalysisAddInBase2&, bool formA)> call;
    };
    // The argument's signedness picks the form: signed variables select (a), unsigned ones (b).
    // For GetLabelValue32, form (a) goes to slot 9 of the second interface when the host has it
    // and to slot 17 of the first otherwise, while form (b) goes to slot 17 either way.
    const Case cases[] = {
        {"GetLabelValue32", 9, 17,
         [](CqxAnalysisAddInBase2& a, bool formA)
         {
             int32_t s = 5;
             uint32_t u = 5;
             return formA ? a.GetLabelValue32(3, s, -2, 1) : a.GetLabelValue32(3, u, -2, 1);
         }},
        {"SetLabelValue32", 14, 22,
         [](CqxAnalysisAddInBase2& a, bool formA)
         {
             return formA ? a.SetLabelValue32(3, int32_t(-1), -2, 1)
                          : a.SetLabelValue32(3, uint32_t(0xFFFFFFFF), -2, 1);
         }},
        {"GetLabelValue8", 11, 19,
         [](CqxAnalysisAddInBase2& a, bool formA)
         {
             int8_t s = 0;
             uint8_t u = 0;
             return formA ? a.GetLabelValue8(3, s, 0, 0) : a.GetLabelValue8(3, u, 0, 0);
         }},
        {"SetLabelValue64", 13, 21,
         [](CqxAnalysisAddInBase2& a, bool formA) {
             return formA ? a.SetLabelValue64(3, int64_t(-1), 0, 0) : a.SetLabelValue64(3, uint64_t(1), 0, 0);
         }},
        {"GetLabelValue128", 7, 15,
         [](CqxAnalysisAddInBase2& a, bool formA)
         {
             int64_t s1 = 0, s2 = 0;
             uint64_t u1 = 0, u2 = 0;
             return formA ? a.GetLabelValue128(3, s1, s2, 0, 0) : a.GetLabelValue128(3, u1, u2, 0, 0);
         }},
        {"SetNamedValue32", 17, 43,
         [](CqxAnalysisAddInBase2& a, bool formA)
         { return formA ? a.SetNamedValue32(u"k", int32_t(-1)) : a.SetNamedValue32(u"k", uint32_t(1)); }},
        {"GetNamedValue64", 20, 48,
         [](CqxAnalysisAddInBase2& a, bool formA)
         {
             int64_t s = 0;
             uint64_t u = 0;
             return formA ? a.GetNamedValue64(u"k", s) : a.GetNamedValue64(u"k", u);
         }},
    };
    for (const Case& c : cases)
    {
        for (bool formA : {true, false})
        {
            // Cleared for each call, so that the count of 1 proves the wrapper makes a single host
            // call and does not try one interface after the other.
            host->calls.clear();
            c.call(*addIn, formA);
            ASSERT_EQ(host->calls.size(), 1u) << c.name;
            // Both conditions are needed: form (b) stays on the first interface even when the
            // second is there.
            bool expectV2 = formA && v2;
            EXPECT_EQ(Last().iface, expectV2 ? 2 : 1) << c.name << (formA ? " (a)" : " (b)");
            EXPECT_EQ(Last().method, expectV2 ? c.v2Method : c.v1Method) << c.name;
            EXPECT_EQ(Last().name, c.name);
        }
    }
}

TEST_P(Wrappers, SameArgumentsThroughEitherInterface)
{
    host->values[{3, -2, 1}] = 0xCAFEF00D;
    // Both variables start at the same number, so an out argument recorded as it went in cannot
    // make the two argument lists differ.
    int32_t a = 11;
    uint32_t b = 11;
    EXPECT_TRUE(addIn->GetLabelValue32(3, a, -2, 1));
    EXPECT_TRUE(addIn->GetLabelValue32(3, b, -2, 1));
    ASSERT_EQ(host->calls.size(), 2u);
    EXPECT_EQ(host->calls[0].numbers, host->calls[1].numbers);
    // The signed form must carry the same 32 bits, though 0xCAFEF00D reads as a negative number
    // there.
    EXPECT_EQ(static_cast<uint32_t>(a), 0xCAFEF00Du);
    EXPECT_EQ(b, 0xCAFEF00Du);
    // A value the host does not write stays the caller's.
    a = -7;
    // Label 4 has no value in the fake host. The call still succeeds, so true alone does not tell
    // a caller that the variable was written.
    EXPECT_TRUE(addIn->GetLabelValue32(4, a, 0, 0));
    EXPECT_EQ(a, -7);
}

TEST_P(Wrappers, PlainOperationsNeverUseTheSecondInterface)
{
    bool flag = true;
    CString text;
    addIn->SetLabelText(1, u"text", 0);
    addIn->SetNamedBool(u"b", true);
    addIn->SetNamedString(u"s", u"v");
    addIn->GetNamedBool(u"b", flag);
    addIn->GetNamedString(u"s", text);
    for (const auto& call : host->calls)
        EXPECT_EQ(call.iface, 1) << call.name;
    // The count shows that each of the five wrappers did reach the host; the loop above would also
    // pass over an empty list.
    EXPECT_EQ(host->calls.size(), 5u);
    EXPECT_EQ(text, CString(u"v"));
}

TEST_P(Wrappers, SecondInterfaceOnlyOperations)
{
    // The text is split at line feeds and only finished lines are taken: "one" and "two" are
    // appended behind the "kept" already in the list, and "three" has no line feed after it.
    host->stringList = u"one\ntwo\nthree";
    std::vector<CString> list{CString(u"kept")};
    bool ok = addIn->GetStringList(list);
    DWORD word = 1;
    bool ok4 = addIn->Method4(1, 2);
    bool ok5 = addIn->Method5(1, 2, 3, word);
    bool ok6 = addIn->Method6(1, 2, 3, 4);
    // Without the second interface there is no fallback to the first: the wrappers return false,
    // call nothing and leave the list as it was.
    if (!GetParam())
    {
        EXPECT_FALSE(ok || ok4 || ok5 || ok6);
        EXPECT_TRUE(host->calls.empty()) << "nothing called without IqxAnalysisSystem2";
        EXPECT_EQ(list.size(), 1u);
        return;
    }
    EXPECT_TRUE(ok && ok4 && ok5 && ok6);
    EXPECT_EQ(list, (std::vector<CString>{u"kept", u"one", u"two"}))
        << "text after the last line feed dropped";
    EXPECT_EQ(word, 55u);
    host->method4Value = 0;
    EXPECT_FALSE(addIn->Method4(1, 2)) << "true only when the out value is non-zero too";
    list.clear();
    // An empty line in the middle is an entry of its own, while the line feed at the end does not
    // add another.
    host->stringList = u"a\n\nb\n";
    EXPECT_TRUE(addIn->GetStringList(list));
    EXPECT_EQ(list, (std::vector<CString>{u"a", u"", u"b"}));
    host->Fail(2, 3);
    EXPECT_FALSE(addIn->GetStringList(list));
}

TEST_P(Wrappers, ResultConventions)
{
    struct Case
    {
        HRESULT hr;
        LONG result;
        bool expected;
    };
    // True needs a success code and a non-zero result together. S_FALSE is a success code, so with
    // result 1 it counts as true; E_FAIL is false even with result 1.
    for (Case c : {Case{S_OK, 1, true}, Case{S_OK, 2, true}, Case{S_OK, 0, false}, Case{S_FALSE, 1, true},
                   Case{E_FAIL, 1, false}})
    {
        host->hresults[{1, 34}] = c.hr;
        host->Answer(1, 34, c.result);
        EXPECT_EQ(addIn->AddLine(), c.expected) << std::hex << c.hr << " " << c.result;
    }
}

TEST_P(Wrappers, InstanceName)
{
    CString name = u"old";
    // An absent name stands for a host that succeeds but hands back no string.
    host->instanceName = std::nullopt;
    EXPECT_TRUE(addIn->GetInstanceName(u"DDR", name));
    EXPECT_EQ(name, CString(u"DDR")) << "a null answer keeps the name passed in";
    host->instanceName = u"Host name";
    EXPECT_TRUE(addIn->GetInstanceName(u"DDR", name));
    EXPECT_EQ(name, CString(u"Host name"));
    // A zero result is a failure, and the output is then left empty, neither the old name nor the
    // default that was passed in.
    host->Answer(1, 4, 0);
    EXPECT_FALSE(addIn->GetInstanceName(u"DDR", name));
    EXPECT_TRUE(name.IsEmpty()) << "the output is emptied first";
    EXPECT_EQ(host->calls.back().texts[0], u"DDR");
}

TEST_P(Wrappers, NamedStringAndBoolRules)
{
    host->namedStrings[u"Key"] = u"stored";
    CString value = u"mine";
    // Two rules meet here: any non-zero result makes the wrapper return true, but the string is
    // copied only for exactly 1. A result of 2 therefore returns true with "mine" unchanged.
    host->Answer(1, 46, 2);
    EXPECT_TRUE(addIn->GetNamedString(u"Key", value));
    EXPECT_EQ(value, CString(u"mine")) << "taken only when the result is exactly 1";
    host->Answer(1, 46, 1);
    EXPECT_TRUE(addIn->GetNamedString(u"Key", value));
    EXPECT_EQ(value, CString(u"stored"));

    bool flag = true;
    // Unlike the string getter, the bool getter overwrites its output on failure, so a caller's
    // default of true does not survive a failed call.
    host->Fail(1, 49);
    EXPECT_FALSE(addIn->GetNamedBool(u"B", flag));
    EXPECT_FALSE(flag) << "written even when the call fails";
    host->hresults.clear();
    host->namedBools[u"B"] = true;
    EXPECT_TRUE(addIn->GetNamedBool(u"B", flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(host->calls.back().numbers[0], 0u) << "the value is set to 0 before the call";

    uint32_t v = 9;
    host->namedValues[u"V"] = 0x1234;
    EXPECT_TRUE(addIn->GetNamedValue32(u"V", v));
    EXPECT_EQ(v, 0x1234u);
}

TEST_P(Wrappers, LabelCalls)
{
    host->attachable[u"ADDR"] = {5, 14, 1};
    // The third number is the boolean the host leaves: 1 for ADDR, 2 for STAT. The 2 shows that a
    // merely non-zero answer does not count as true.
    host->attachable[u"STAT"] = {6, 19, 2};
    DWORD label = 0, word = 0, channels = 0;
    bool boolean = true;
    EXPECT_TRUE(addIn->AttachLabel(u"ADDR", 1, &label, &word, &channels, boolean));
    EXPECT_EQ(label, 5u);
    EXPECT_EQ(channels, 14u);
    EXPECT_TRUE(boolean);
    EXPECT_EQ(host->calls.back().numbers[4], 1u) << "the caller's boolean goes in as 1";
    boolean = false;
    EXPECT_TRUE(addIn->AttachLabel(u"STAT", 1, &label, &word, &channels, boolean));
    EXPECT_FALSE(boolean) << "true only when the host leaves exactly 1";
    EXPECT_EQ(host->calls.back().numbers[4], 0u);

    EXPECT_TRUE(addIn->CreateLabel(u"Cycle Type", 2, &label));
    std::vector<uint64_t> args = host->calls.back().numbers;
    // Only the arguments the short form fills in are compared, so the handle's earlier value must
    // not matter.
    args.pop_back(); // the handle variable as it went in
    EXPECT_EQ(args, (std::vector<uint64_t>{2, 0, 0, 0xFFFFFFFF, 0})) << "short form: no text, flag 0, code 0";
    EXPECT_EQ(label, 100u);
    EXPECT_EQ(host->calls.back().texts, (std::vector<std::u16string>{u"Cycle Type", u""}));

    CString text = u"unchanged";
    // The same rule as for GetNamedString: result 2 is a success that leaves the text alone,
    // result 1 delivers it.
    host->Answer(1, 10, 2);
    EXPECT_TRUE(addIn->Method10(1, 0, 0, 0, 0, text));
    EXPECT_EQ(text, CString(u"unchanged"));
    host->Answer(1, 10, 1);
    EXPECT_TRUE(addIn->Method10(1, 0, 0, 0, 0, text));
    EXPECT_EQ(text, CString(u"method10"));

    DWORD menu = 0;
    EXPECT_TRUE(addIn->CreateMenuItem(u"DDRBus Options", menu));
    EXPECT_EQ(menu, 1u);
    EXPECT_TRUE(addIn->ReportMessage(1, u"oops"));
    EXPECT_EQ(host->calls.back().numbers, (std::vector<uint64_t>{1, 0})) << "the word is 0";
}

// The names make a failure show which kind of host it came from.
INSTANTIATE_TEST_SUITE_P(Host, Wrappers, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WithSystem2" : "SystemOnly"; });

TEST(WrappersWithoutHost, EveryOperationFailsAndCallsNothing)
{
    // An add-in without a connection, and one whose connection holds no host.
    auto* unconnected = new CqxAnalysisSystemConnection2();
    // The test holds one reference of its own, given back at the end after both add-ins are gone.
    unconnected->AddRef();
    // The cast gives both list entries one type; a bare nullptr beside a pointer would not compile
    // here.
    for (CqxAnalysisSystemConnection2* c : {static_cast<CqxAnalysisSystemConnection2*>(nullptr), unconnected})
    {
        qxtest::RecordingAddIn addIn(c);
        int32_t s = 3;
        uint32_t u = 4;
        bool flag = true;
        CString text = u"t";
        DWORD menu = 8;
        EXPECT_FALSE(addIn.GetLabelValue32(1, s, 0, 0));
        EXPECT_FALSE(addIn.GetLabelValue32(1, u, 0, 0));
        EXPECT_FALSE(addIn.SetLabelText(1, u"x", 0));
        EXPECT_FALSE(addIn.GetNamedBool(u"b", flag));
        EXPECT_FALSE(addIn.GetNamedString(u"s", text));
        EXPECT_FALSE(addIn.CreateMenuItem(u"m", menu));
        EXPECT_FALSE(addIn.AddLine());
        EXPECT_FALSE(addIn.ReportMessage(1, u"m"));
        // Outputs keep their values in every case, even the bool that a failing host call would
        // have set to false, because the wrappers give up before touching them.
        EXPECT_EQ(s, 3);
        EXPECT_EQ(u, 4u);
        EXPECT_TRUE(flag);
        EXPECT_EQ(text, CString(u"t"));
        EXPECT_EQ(menu, 8u);
    }
    unconnected->Release();
}
} // namespace
