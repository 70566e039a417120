// The recording fake host and lahost's Host are two implementations of one host contract. The
// add-ins' own tests run on the fake; here the deliverables, loaded as a host loads them, meet
// both, so that where the two hosts differ an add-in test stops meaning what it says.
#include "FakeHost.h"
#include "host/host.h"

#include <platform/unicode.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// A parse failure is only a non-fatal expectation: the test is marked failed with the parser's
// error text, and the capture still goes back to the caller as far as it was filled.
lahost::Capture ParseCapture(const std::string& text)
{
    lahost::Capture capture;
    std::string error;
    EXPECT_TRUE(lahost::ParseCaptureText(text, "parity.csv", capture, error)) << error;
    return capture;
}

// One instance of a deliverable, made through its class factory as a host makes it.
class Instance
{
public:
    // Loads the library, asks its exported entry point for the class factory and lets the factory
    // make the one object. The library handle is not closed here, so the code stays mapped while
    // the destructor calls Release through the object.
    Instance(const char* path, const CLSID& clsid)
    {
        // RTLD_NOW resolves every symbol here, so a missing one fails the load and not a later
        // call. RTLD_LOCAL keeps the exports of one deliverable from resolving references in
        // another loaded after it; both carry a DllGetClassObject.
        void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        // The fatal ASSERT macros cannot be used in a constructor, so the failure is recorded and
        // the constructor returns by hand. Both interface pointers are then still null, which the
        // destructor allows for.
        EXPECT_NE(library, nullptr) << dlerror();
        if (!library)
            return;
        auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(library, "DllGetClassObject"));
        IClassFactory* factory = nullptr;
        EXPECT_EQ(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IqxAnalysisAddIn, reinterpret_cast<void**>(&addIn)),
                  S_OK);
        // The created object holds its own reference, so the factory can go at once.
        factory->Release();
        // Asked for without a check, since the destructor copes with a null second interface.
        // SetProperties and Query call through it and need it to be there.
        addIn->QueryInterface(IID_IqxAnalysisAddIn2, reinterpret_cast<void**>(&addIn2));
    }
    ~Instance()
    {
        // Disconnect comes before the releases, while the object is surely alive. It also runs
        // when Connect answered 0, because the flag records that the call was made, not what it
        // answered.
        if (connected)
            addIn->Disconnect();
        // Each interface pointer carries a reference of its own from creation or QueryInterface,
        // so each is released once.
        if (addIn2)
            addIn2->Release();
        if (addIn)
            addIn->Release();
    }
    // The raw pointers are owned references; a copy would disconnect and release them a second
    // time.
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // Two results are told apart: the HRESULT must be S_OK in any case, while the add-in's yes or
    // no comes back through the LONG, 1 for connected and 0 for refused. With restore set, the
    // add-in is connected through ConnectAndRestore.
    LONG Connect(IUnknown* host, bool restore = false)
    {
        LONG result = 0;
        EXPECT_EQ(restore ? addIn->ConnectAndRestore(&result, host) : addIn->Connect(&result, host), S_OK);
        connected = true;
        return result;
    }
    // The verdict is the LONG that the add-in fills in; it starts at 0, so a call that leaves it
    // alone counts as a refusal.
    bool SetProperties(const std::u16string& xml)
    {
        LONG result = 0;
        addIn2->SetProperties(&result, SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size())));
        return result != 0;
    }
    std::u16string Query(const char16_t* name)
    {
        LONG result = 0;
        BSTR answer = nullptr;
        addIn2->Query(&result, SysAllocString(name), &answer);
        // A null BSTR stands for an empty string, so it is replaced before the constructor sees
        // it. SysStringLen reads the stored length, which keeps any embedded zero character. The
        // text is copied before the BSTR is freed, and SysFreeString accepts null.
        std::u16string text(answer ? answer : u"", answer ? SysStringLen(answer) : 0);
        SysFreeString(answer);
        return text;
    }
    bool SaveSetup()
    {
        LONG result = 0;
        addIn->SaveSetup(&result);
        return result != 0;
    }

    IqxAnalysisAddIn* addIn = nullptr;
    IqxAnalysisAddIn2* addIn2 = nullptr;
    // Set once a connect call has been made, whatever the answer; the destructor then owes the
    // add-in a Disconnect.
    bool connected = false;
};

// The class id is kept next to the path because the library's entry point is asked for a class by
// id. The name only labels failures.
struct Deliverable
{
    const char* name;
    const char* path;
    CLSID clsid;
};
const Deliverable kDDR = {"memory bus", DDR_ADDIN_PATH, CLSID_MemoryBusInverseAssembler};
const Deliverable kGPCM = {"local bus", GPCM_ADDIN_PATH, CLSID_LocalBusInverseAssembler};

// A written cell of a created label, as both hosts keep it.
struct Cell
{
    std::optional<uint32_t> value; // absent: never written, or marked invalid
    std::optional<std::u16string> text;
    // Memberwise comparison of the two optionals: an absent value differs from a written 0, and an
    // absent text from an empty one.
    bool operator==(const Cell&) const = default;
};
using CellKey = std::tuple<std::u16string, size_t, unsigned>; // label name, state, line

// ---- the two hosts behind one face

// The fake host knows no capture or states: every value is at an offset from the state being
// decoded. This side keeps the capture and the written cells by state and hands the fake, before
// each state, the values at their offsets from it.
class FakeSide
{
public:
    // The capture and the refused labels must be in place before Reset, which builds the host from
    // both.
    FakeSide(lahost::Capture capture, const std::vector<std::u16string>& refused)
        : m_capture(std::move(capture)), m_refused(refused)
    {
        Reset();
    }
    IUnknown* Unknown() { return m_host->Unknown(); }
    std::vector<std::pair<DWORD, std::u16string>> Messages() const { return m_host->messages; }
    std::vector<std::u16string> MenuItems() const
    {
        std::vector<std::u16string> items;
        for (const auto& call : m_host->CallsNamed("CreateMenuItem"))
            items.push_back(call.texts[0]);
        return items;
    }
    LONG References() const { return m_host->references; }
    // The fake hands out created handles from 100 in creation order; call after connect.
    void NoteCreatedLabels()
    {
        m_names.clear();
        // The first handle is worked back from the next free one: with three labels created the
        // next is 103, and 103 - 3 = 100. This assumes that each recorded CreateLabel took a
        // handle, so the connect must have had no label refused. It must also run before the first
        // Decode, which clears the recorded calls.
        DWORD handle = m_host->nextCreatedHandle - DWORD(m_host->Count("CreateLabel"));
        for (const auto& call : m_host->CallsNamed("CreateLabel"))
            m_names[handle++] = call.texts[0];
    }
    // A new host that holds what the old one saved, as a host that re-creates an instance does.
    void Reopen()
    {
        // The old host is moved aside first, because Reset puts a new one in m_host and the saved
        // values have to be copied out of the old one afterwards. Messages, calls and handles
        // start afresh. The cells collected by Decode are not cleared; the test that reopens
        // decodes nothing.
        std::unique_ptr<qxtest::FakeHost> old = std::move(m_host);
        Reset();
        m_host->namedValues = old->namedValues;
        m_host->namedStrings = old->namedStrings;
        m_host->namedBools = old->namedBools;
    }

    // Rebuilds the fake's whole picture around the given state, lets the add-in decode once, then
    // replays the recorded calls into the cells kept by state. States must be decoded in ascending
    // order for the add-in to find what it wrote at earlier ones.
    void Decode(Instance& instance, size_t state)
    {
        m_host->values.clear();
        for (size_t c = 0; c < m_capture.Columns().size(); ++c)
            for (size_t s = 0; s < m_capture.StateCount(); ++s)
                m_host->values[{DWORD(c + 1), Offset(s, state), 0}] = m_capture.Columns()[c].Get(s);
        // Cells written while decoding other states are offered again at their new offsets, so the
        // add-in can read back its own earlier output.
        for (const auto& [key, value] : m_written)
            m_host->values[{std::get<0>(key), Offset(std::get<1>(key), state), std::get<2>(key)}] = value;
        // The first and last offsets of the capture: at state 3 of 11 they are -3 and 7. The
        // capture must hold at least one state, or the subtraction would wrap.
        m_host->captureOffsets = {Offset(0, state), Offset(m_capture.StateCount() - 1, state)};
        // Only the calls of this DecodeState may be replayed below; older ones have offsets
        // relative to another state.
        m_host->calls.clear();
        instance.addIn->DecodeState();
        for (const qxtest::HostCall& call : m_host->calls)
        {
            const std::string& name = call.name;
            if (name == "SetLabelText")
            {
                // A text call carries a handle and a line but no offset, so the text belongs to
                // the current state.
                m_texts[{DWORD(call.numbers[0]), state, unsigned(call.numbers[1])}] = call.texts[0];
                continue;
            }
            if (name != "SetLabelValue32" && name != "SetLabelValueValid" && name != "SetLabelValue64")
                continue;
            const int64_t offset = static_cast<int64_t>(call.numbers[2]);
            // At state 3 the offsets -3 to 0 are kept, while -4 and +1 are dropped. The fake only
            // records calls, so this rule has to be applied here for the cells to be comparable
            // with lahost's.
            if (offset < Offset(0, state) || offset > 0)
                continue; // refused, as outside the capture or ahead of the current state
            // A negative offset becomes a huge unsigned number and the sum wraps back to the right
            // state: at state 3, offset -2 gives 1. The check above guarantees that the result is
            // not before state 0.
            const size_t at = state + static_cast<size_t>(offset);
            const std::tuple<DWORD, size_t, unsigned> key{DWORD(call.numbers[0]), at,
                                                          unsigned(call.numbers[3])};
            // A nonzero flag lifts the invalid mark and a zero flag sets it. Writing a value
            // leaves the mark as it is, and a 64-bit value keeps its low 32 bits.
            if (name == "SetLabelValueValid" && call.numbers[1])
                m_invalid.erase(key);
            else if (name == "SetLabelValueValid")
                m_invalid.insert(key);
            else
                m_written[key] = static_cast<uint32_t>(call.numbers[1]);
        }
    }
    std::map<CellKey, Cell> Cells() const
    {
        std::map<CellKey, Cell> cells;
        // An invalid mark turns the value into an absent one but keeps the cell. A mark on a cell
        // that was never written yields no cell at all, as on the lahost side, which asks for the
        // written flag.
        for (const auto& [key, value] : m_written)
            cells[{Name(std::get<0>(key)), std::get<1>(key), std::get<2>(key)}].value =
                m_invalid.count(key) ? std::nullopt : std::optional<uint32_t>(value);
        for (const auto& [key, text] : m_texts)
            cells[{Name(std::get<0>(key)), std::get<1>(key), std::get<2>(key)}].text = text;
        return cells;
    }

private:
    // Both numbers are made signed before the subtraction, so that earlier states come out
    // negative.
    static LONG Offset(size_t state, size_t current)
    {
        return static_cast<LONG>(state) - static_cast<LONG>(current);
    }
    // Every column of the capture becomes an attachable label with its channel count, which is
    // what the add-ins check when they connect.
    void Reset()
    {
        m_host = std::make_unique<qxtest::FakeHost>();
        for (size_t c = 0; c < m_capture.Columns().size(); ++c)
            m_host->attachable[m_capture.Columns()[c].Name()] = {DWORD(c + 1),
                                                                 m_capture.Columns()[c].Channels()};
        m_host->refusedLabels = {m_refused.begin(), m_refused.end()};
    }
    // A handle that NoteCreatedLabels did not see is named by a question mark, so such a cell
    // shows up as a difference and does not vanish.
    std::u16string Name(DWORD handle) const
    {
        auto it = m_names.find(handle);
        return it == m_names.end() ? u"?" : it->second;
    }

    lahost::Capture m_capture;
    std::vector<std::u16string> m_refused;
    std::unique_ptr<qxtest::FakeHost> m_host;
    std::map<std::tuple<DWORD, size_t, unsigned>, uint32_t> m_written;
    // Kept apart from the written values, so that a cell marked valid again still has its number.
    std::set<std::tuple<DWORD, size_t, unsigned>> m_invalid;
    std::map<std::tuple<DWORD, size_t, unsigned>, std::u16string> m_texts;
    std::map<DWORD, std::u16string> m_names; // created labels by handle
};

// Here the host under test keeps the capture and the cells by state itself, so this side only
// moves the current state and reads the cells out in the form that FakeSide produces.
class LahostSide
{
public:
    // The parameter is copied into the member and only then moved into the host; the member is
    // what Reopen builds the next host from.
    LahostSide(lahost::Capture capture, const std::vector<std::u16string>& refused)
        : m_capture(capture), m_refused(refused)
    {
        Reset(std::move(capture));
    }
    IUnknown* Unknown() { return m_host->Unknown(); }
    std::vector<std::pair<DWORD, std::u16string>> Messages() const
    {
        std::vector<std::pair<DWORD, std::u16string>> out;
        for (const auto& m : m_host->Messages())
            out.emplace_back(m.kind, m.text);
        return out;
    }
    std::vector<std::u16string> MenuItems() const { return m_host->MenuItems(); }
    LONG References() const { return m_host->ReferenceCount(); }
    // As lahost --save and --restore do: the named values through their file's text.
    void Reopen()
    {
        // The text has to be taken before Reset, which destroys the host that holds the named
        // values.
        const std::string saved = m_host->NamedValues().ToText();
        Reset(m_capture);
        std::string error;
        EXPECT_TRUE(m_host->NamedValues().FromText(saved, "saved.nv", error)) << error;
    }

    void Decode(Instance& instance, size_t state)
    {
        // The host resolves the add-in's offsets against the current state, so it must be set
        // before the decode starts.
        m_host->SetCurrentState(state);
        instance.addIn->DecodeState();
    }
    // Nothing to do: Cells reads each name from the host's label. It is here to give both sides
    // the same face.
    void NoteCreatedLabels() {}
    std::map<CellKey, Cell> Cells() const
    {
        std::map<CellKey, Cell> cells;
        for (const auto& label : m_host->Labels())
        {
            // Input labels hold the capture's own data. The fake side collects only what the
            // add-in wrote, so they are left out here too.
            if (label.kind == lahost::Host::LabelKind::Input)
                continue;
            for (size_t s = 0; s < m_host->StateCount(); ++s)
                for (unsigned line = 0; line <= m_host->ExtraLines(s); ++line)
                {
                    const CellKey key{label.name, s, line};
                    if (label.kind == lahost::Host::LabelKind::Text)
                    {
                        std::u16string_view t;
                        if (m_host->GetText(label.handle, s, line, t))
                            cells[key].text = std::u16string(t);
                        continue;
                    }
                    const lahost::Host::ValueCell* c = m_host->GetValueCell(label.handle, s, line);
                    // Only written cells count. One that was written and then marked invalid is
                    // stored with an absent value, so it still has to match a cell on the other
                    // side.
                    if (c && (c->flags & lahost::Host::kWritten))
                        cells[key].value = c->flags & lahost::Host::kInvalid
                                               ? std::nullopt
                                               : std::optional<uint32_t>(c->value);
                }
        }
        return cells;
    }

private:
    // No message stream is given because the tests read the messages back through Messages. The
    // refused labels are passed again, so a reopened host refuses the same ones.
    void Reset(lahost::Capture capture)
    {
        lahost::HostOptions options;
        options.messageStream = nullptr;
        options.progress = lahost::HostOptions::Progress::Never;
        options.refusedLabels = m_refused;
        m_host = std::make_unique<lahost::Host>(std::move(capture), options);
    }

    lahost::Capture m_capture;
    std::vector<std::u16string> m_refused;
    std::unique_ptr<lahost::Host> m_host;
};

// An empty fixture: the side is a template parameter so that each typed test runs once per host,
// with the same expectations for both.
template <class Side> class HostParity : public ::testing::Test
{
};
using Sides = ::testing::Types<FakeSide, LahostSide>;
class SideNames
{
public:
    // Googletest puts this name into the suite's name in place of the type's index, so a failure
    // tells at once which host it came from.
    template <class T> static std::string GetName(int)
    {
        return std::is_same_v<T, FakeSide> ? "Fake" : "Lahost";
    }
};
TYPED_TEST_SUITE(HostParity, Sides, SideNames);

const char* const kDDRColumns = "ADDR:14,R_DATA_LS:32,R_DATA_MS:32,W_DATA_LS:32,W_DATA_MS:32,STAT:19";
const char* const kGPCMColumns = "ADDR:32,DATA:32,STAT:21";

// What the deliverables ask of the labels they attach and create, and what they say when the
// host does not give it.
TYPED_TEST(HostParity, ConnectChecksItsLabels)
{
    struct Case
    {
        const Deliverable* addIn;
        std::string header;
        std::vector<std::u16string> refused;
        std::u16string message; // empty: connects
    };
    // A header without rows is enough, since only the labels matter at connect. Columns without a
    // width pass where 32 is expected. Messages are matched to the letter, double space included,
    // and the name in a message is not always the label's: refusing DDR_TAG is reported as 'DDR
    // Cycle Type'.
    const Case cases[] = {
        {&kDDR, kDDRColumns, {}, u""},
        {&kDDR, "ADDR:32,R_DATA_LS,R_DATA_MS,W_DATA_LS,W_DATA_MS,STAT:25", {}, u""},
        {&kDDR, "ADDR:14,R_DATA_LS,R_DATA_MS,W_DATA_LS,W_DATA_MS,STAT:32", {}, u""},
        {&kDDR,
         "ADDR:16,R_DATA_LS,R_DATA_MS,W_DATA_LS,W_DATA_MS,STAT:19",
         {},
         u"Incorrect channel count in 'ADDR' label; expecting 14"},
        {&kDDR,
         "ADDR:14,R_DATA_LS,R_DATA_MS,W_DATA_LS,W_DATA_MS,STAT:20",
         {},
         u"Incorrect channel count in 'STAT' label; expecting 19 or 25"},
        {&kDDR,
         "ADDR:14,R_DATA_LS,R_DATA_MS:16,W_DATA_LS,W_DATA_MS,STAT:19",
         {},
         u"Incorrect channel count  in 'R_DATA_MS' label; expecting 32"},
        {&kDDR,
         "ADDR:14,R_DATA_LS,R_DATA_MS,W_DATA_LS,STAT:19",
         {},
         u"Could not attach to 'W_DATA_MS' label"},
        {&kDDR, kDDRColumns, {u"Software Address"}, u"Could not create 'Software Address' label"},
        {&kDDR, kDDRColumns, {u"DDR_TAG"}, u"Could not create 'DDR Cycle Type' label"},
        {&kDDR, kDDRColumns, {u"Cycle Type"}, u"Could not create 'Data Cycle Type' label"},
        {&kGPCM, kGPCMColumns, {}, u""},
        {&kGPCM, "ADDR:5,DATA:32,STAT:32", {}, u""},
        {&kGPCM, "ADDR:16,DATA:32,STAT:21", {}, u"Incorrect channel count in 'Address' label; expecting 32"},
        {&kGPCM,
         "ADDR:32,DATA:5,STAT:21",
         {},
         u"Incorrect channel count  in 'Data' label; expecting 32 or 5"},
        {&kGPCM, "ADDR:32,DATA:32,STAT:25", {}, u"Incorrect channel count in 'Status' label; expecting 21"},
        {&kGPCM, "ADDR:32,DATA:32", {}, u"Could not attach to 'Status' label"},
        {&kGPCM, kGPCMColumns, {u"Cycle Type"}, u"Could not create 'Cycle Type' label"},
    };
    // Compared as sequences, so the order in which the add-ins create their menu items counts as
    // well.
    const std::vector<std::u16string> ddrMenus = {u"DDRBus Options", u"Decode Options", u"Opcode Source",
                                                  u"Address Conversion Tool"},
                                      gpcmMenus = {u"Memory Map", u"Decode Options", u"Opcode Source"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.addIn->name) + " " + c.header + " " +
                     (c.refused.empty() ? "" : Utf16ToUtf8(c.refused[0])));
        TypeParam side(ParseCapture(c.header + "\n"), c.refused);
        {
            // The inner block ends the instance while the host is still alive; its destructor
            // disconnects and releases, and only then can the reference count below be expected to
            // be 0.
            Instance instance(c.addIn->path, c.addIn->clsid);
            EXPECT_EQ(instance.Connect(side.Unknown()), c.message.empty() ? 1 : 0);
            if (c.message.empty())
            {
                EXPECT_EQ(side.Messages(), (std::vector<std::pair<DWORD, std::u16string>>{}));
                EXPECT_EQ(side.MenuItems(), c.addIn == &kDDR ? ddrMenus : gpcmMenus);
            }
            else
            {
                // Exactly one message of kind 1: the add-in stops at the first label it does not
                // get.
                EXPECT_EQ(side.Messages(), (std::vector<std::pair<DWORD, std::u16string>>{{1, c.message}}));
                EXPECT_EQ(side.MenuItems(), std::vector<std::u16string>{}) << "menus after a refused label";
            }
        }
        EXPECT_EQ(side.References(), 0) << "references left after the final release";
    }
}

// Every setting the XML shows comes back through the host's named values into a new instance.
TYPED_TEST(HostParity, SetupComesBackThroughTheNamedValues)
{
    struct Case
    {
        const Deliverable* addIn;
        std::string header;
        std::u16string setup;
        const char16_t* taken; // in the answer only when the setup was taken
    };
    const Case cases[] = {
        {&kDDR, kDDRColumns,
         u"<Properties><DDRBusOptions><MSRCIDSignal Use='On'/>"
         u"<CASBurst CASLatency='25' BurstLength='8' BurstType='Interleaved' RegisteredDIMM='Off'/>"
         u"<ChipSelect Number='2' BankEnabled='On' RowBits='14' ColumnBits='11'>"
         u"<InstDataRegion Region='3' IDBaseAddress='h00100000' IDEndAddress='h001fffff' RegionType='Data'/>"
         u"</ChipSelect></DDRBusOptions><DecodingOptions>"
         u"<ExternalBus Cache='On' TrackingAddress='h00001abc' BackState='h00000141'/>"
         u"<SimplifiedMnemonics Enable='T' Branch='T' Trap='T'/>"
         u"<ExceptionDecoding Prefix_Enb='On' Prefix='hfff00000'/><EndianMode Endian='LittleEndian'/>"
         u"</DecodingOptions></Properties>",
         u"CASLatency='25'"},
        {&kGPCM, kGPCMColumns,
         u"<Properties><MemoryMap><ChipSelect Number='3' BankEnabled='On' MemWidth='16'/>"
         u"<ChipSelect Number='0' BankEnabled='Off' MemWidth='8'/></MemoryMap><DecodingOptions>"
         u"<ExternalBus Cache='On' TrackingAddress='h00000100' BackState='h00000007'/>"
         u"<SimplifiedMnemonics Enable='T' Compare='T'/><EndianMode Endian='LittleEndian'/>"
         u"</DecodingOptions></Properties>",
         u"<ChipSelect Number='3' BankEnabled='On' MemWidth='16'/>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.addIn->name);
        TypeParam side(ParseCapture(c.header + "\n"), {});
        std::u16string before;
        {
            // The first instance must be gone before Reopen, which destroys the host it is
            // connected to.
            Instance first(c.addIn->path, c.addIn->clsid);
            ASSERT_EQ(first.Connect(side.Unknown()), 1);
            ASSERT_TRUE(first.SetProperties(c.setup));
            before = first.Query(u"GetAllSetup");
            ASSERT_TRUE(first.SaveSetup());
        }
        side.Reopen();
        Instance restored(c.addIn->path, c.addIn->clsid);
        // A second instance that is never given the XML: whatever it answers came through
        // ConnectAndRestore and the named values.
        ASSERT_EQ(restored.Connect(side.Unknown(), true), 1);
        EXPECT_EQ(Utf16ToUtf8(restored.Query(u"GetAllSetup")), Utf16ToUtf8(before));
        // Without this check an add-in that ignored the setup would pass, since its defaults would
        // equal its defaults.
        EXPECT_NE(before.find(c.taken), std::u16string::npos)
            << "the setup was not taken: " << Utf16ToUtf8(before);
    }
}

// Captures decoded state by state on both hosts leave the same cells.
TEST(HostParityDecode, CapturesDecodeAlikeOnBothHosts)
{
    struct Case
    {
        const Deliverable* addIn;
        std::string capture, setup;
    };
    const Case cases[] = {
        {&kDDR, EXAMPLES_DIR "/ddr-example.csv", EXAMPLES_DIR "/ddr-setup.xml"},
        {&kDDR, DDR_FIXTURES_DIR "/queued.csv", DDR_FIXTURES_DIR "/queued.xml"},
        {&kDDR, DDR_FIXTURES_DIR "/msrcid.csv", DDR_FIXTURES_DIR "/msrcid.xml"},
        {&kGPCM, EXAMPLES_DIR "/gpcm-example.csv", EXAMPLES_DIR "/gpcm-setup.xml"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.capture);
        // A file that cannot be opened reads as empty text, and the check for more than 10 states
        // then stops the test.
        std::ifstream captureFile(c.capture), setupFile(c.setup);
        const std::string captureText(std::istreambuf_iterator<char>(captureFile), {}),
            setup(std::istreambuf_iterator<char>(setupFile), {});
        const lahost::Capture capture = ParseCapture(captureText);
        ASSERT_GT(capture.StateCount(), 10u);
        FakeSide fake(capture, {});
        LahostSide real(capture, {});
        // Declared after the two hosts and so destroyed before them, which lets each instance
        // disconnect from a host that still exists.
        Instance onFake(c.addIn->path, c.addIn->clsid), onReal(c.addIn->path, c.addIn->clsid);
        ASSERT_EQ(onFake.Connect(fake.Unknown()), 1);
        ASSERT_EQ(onReal.Connect(real.Unknown()), 1);
        fake.NoteCreatedLabels();
        ASSERT_TRUE(onFake.SetProperties(Utf8ToUtf16(setup)));
        ASSERT_TRUE(onReal.SetProperties(Utf8ToUtf16(setup)));
        for (size_t s = 0; s < capture.StateCount(); ++s)
        {
            fake.Decode(onFake, s);
            real.Decode(onReal, s);
        }
        const auto fakeCells = fake.Cells(), realCells = real.Cells();
        // Guards the comparison itself: two decodes that wrote nothing would agree perfectly.
        EXPECT_GT(realCells.size(), capture.StateCount()) << "the decode wrote next to nothing";
        const auto show = [](const Cell& cell) {
            return cell.text ? Utf16ToUtf8(*cell.text) : cell.value ? std::to_string(*cell.value) : "invalid";
        };
        // Every difference is counted but few are printed. This loop finds cells that differ or
        // that the fake lacks, and prints the first 10.
        size_t differences = 0;
        for (const auto& [key, cell] : realCells)
        {
            auto other = fakeCells.find(key);
            if ((other == fakeCells.end() || !(other->second == cell)) && ++differences <= 10)
                ADD_FAILURE() << Utf16ToUtf8(std::get<0>(key)) << " state " << std::get<1>(key) << " line "
                              << std::get<2>(key) << ": lahost " << show(cell) << ", fake "
                              << (other == fakeCells.end() ? std::string("nothing") : show(other->second));
        }
        // The other direction, only cells that lahost lacks, so none is counted twice. The counter
        // runs on: after 3 differences above, up to 17 more are printed here.
        for (const auto& [key, cell] : fakeCells)
            if (!realCells.count(key) && ++differences <= 20)
                ADD_FAILURE() << Utf16ToUtf8(std::get<0>(key)) << " state " << std::get<1>(key) << " line "
                              << std::get<2>(key) << ": only the fake has " << show(cell);
        EXPECT_EQ(differences, 0u);
    }
}

} // namespace
