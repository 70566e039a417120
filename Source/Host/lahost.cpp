// lahost: loads an analysis add-in, decodes a capture with it, asks it queries or runs its menu
// commands. Exit status: 0 done, 1 the add-in refused, 2 bad command line or input file.
#include "host/addin.h"
#include "host/capture_input.h"
#include "host/dialog_script.h"
#include "host/listing.h"
#include "host/setup_check.h"
#include "host/terminal_dialogs.h"

#include <platform/afxdlg.h>
#include <platform/oleauto.h>
#include <platform/unicode.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Each step returns one of these and its caller goes on only with kDone. Finish turns kDone into
// kRefused when closing fails, but keeps a status that already tells of a failure, so the first
// failure decides the exit status.
constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kBadInput = 2;

// Everything lahost says of its own starts so, apart from the add-in's messages.
void Say(const std::string& text)
{
    // Standard error keeps these messages out of the listing or answer, which goes to standard
    // output and may be piped on.
    std::fprintf(stderr, "lahost: %s\n", text.c_str());
}

// Reads the whole file onto the end of text, which is not cleared first, so callers pass an empty
// string. On false the reason has already been said, and the caller only has to return a status.
bool ReadText(const std::string& path, std::string& text)
{
    struct stat st;
    // fopen with "rb" can succeed on a directory, with only the reading failing, so directories
    // are caught here. A failing stat is let through: fopen then fails as well and errno gives the
    // reason.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    {
        Say(path + ": is a directory");
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
    {
        Say(path + ": cannot open: " + std::strerror(errno));
        return false;
    }
    char buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, got);
    std::fclose(f);
    return true;
}

// Base 0 lets the prefix choose the base: "16" and "0x10" both give 16, while "010" is octal and
// gives 8. On false, value is left as it was.
bool ParseStateNumber(const std::string& text, uint64_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // errno catches a number too large for 64 bits and *end catches trailing text such as "12x".
    // The sign needs its own test because strtoull accepts "-1" and wraps it to
    // 18446744073709551615.
    if (errno || *end || text[0] == '-')
        return false;
    value = v;
    return true;
}

// The queries each deliverable answers, for query --help.
const char* const kQueryHelp = "Queries the deliverables answer:\n"
                               "  ddr:  GetAllSetup GetProperties GetDDRBusOptions GetDecodingOptions\n"
                               "        GetOpcodeSource GetAddressConversionTool\n"
                               "  gpcm: GetAllSetup GetProperties GetMemoryMap GetDecodingOptions\n"
                               "        GetOpcodeSource";

// A --from/--to range that lists nothing is most likely a typing slip: say so, as a note.
void NoteEmptyRange(const lahost::Capture& capture, const lahost::ListingOptions& listing)
{
    if (!listing.from && !listing.to)
        return;
    // The starting values are the reverse of a range, so the first state replaces both of them.
    // They are printed only when the capture has at least one state.
    uint64_t low = UINT64_MAX, high = 0;
    for (size_t s = 0; s < capture.StateCount(); ++s)
    {
        uint64_t n = capture.StateNumber(s);
        // A missing bound stands for the end of the number range, and both bounds are inclusive.
        // One state inside is enough to return without a note.
        if (n >= listing.from.value_or(0) && n <= listing.to.value_or(UINT64_MAX))
            return;
        low = std::min(low, n);
        high = std::max(high, n);
    }
    // A bound not given prints as nothing: --from 500 alone on states 0 to 99 gives "no state in
    // 500..; the capture has states 0..99".
    auto bound = [](const std::optional<uint64_t>& b) { return b ? std::to_string(*b) : std::string(); };
    Say("no state in " + bound(listing.from) + ".." + bound(listing.to) +
        (capture.StateCount() == 0
             ? "; the capture has no states"
             : "; the capture has states " + std::to_string(low) + ".." + std::to_string(high)));
}

// The options the commands share. The parser writes straight into these fields and Run keeps a
// reference to the struct, so it has to outlive both. An empty string or list means that the
// option was not given.
struct Common
{
    std::string addin;
    std::string clsid;
    std::string setup;
    std::string restore;
    std::string save;
    std::string capture;
    // How the capture is read.
    std::string input;
    std::string clock;
    std::string edge;
    std::vector<std::string> labels;
    // Setup checks.
    bool strict = false;
    std::vector<std::string> sets;
    // Test options of the host.
    bool noSystem2 = false;
    std::vector<std::string> refusedLabels;
    // The default equals the upper end of the range --last-line accepts, so the option can only
    // lower the limit.
    unsigned lastLine = 256;
    bool refuseProgress = false;
    std::vector<std::string> failedMethods;
};

lahost::CaptureInput CaptureInputOf(const Common& c)
{
    // The format is set only for an explicit --input; otherwise it keeps the default of
    // CaptureInput and the file's name decides.
    lahost::CaptureInput input;
    input.path = c.capture;
    if (c.input == "csv")
        input.format = lahost::CaptureInput::Format::Csv;
    else if (c.input == "vcd")
        input.format = lahost::CaptureInput::Format::Vcd;
    input.vcd.clock = c.clock;
    // An edge not given and "rise" both end up as Rise, which is why the next field records
    // separately whether any VCD option was typed.
    input.vcd.edge = c.edge == "fall"   ? lahost::ClockEdge::Fall
                     : c.edge == "both" ? lahost::ClockEdge::Both
                                        : lahost::ClockEdge::Rise;
    input.vcdOptionsGiven = !c.clock.empty() || !c.edge.empty();
    input.labels = c.labels;
    return input;
}

// The capture's faults and unknown bits matter only in the columns the add-in attached.
bool CheckAttachedColumns(const lahost::Host& host)
{
    // Query and menu may run without a capture, and then there are no columns to check.
    if (!host.HasCapture())
        return true;
    std::vector<std::u16string> attached;
    for (const auto& label : host.Labels())
    {
        // Only Input labels stand for columns of the capture; labels of another kind have nothing
        // in the file to be checked against.
        if (label.kind == lahost::Host::LabelKind::Input)
            attached.push_back(label.name);
    }
    std::string error, warning;
    bool ok = lahost::CheckAttachedColumns(host.GetCapture(), attached, error, warning);
    // The warning is said whether or not the check failed, and before the error, so neither hides
    // the other.
    if (!warning.empty())
        Say(warning);
    if (!ok)
        Say(error);
    return ok;
}

void AddSetupCheckOptions(CLI::App* cmd, Common& c)
{
    cmd->add_flag("--strict", c.strict,
                  "a warning about the setup ends lahost with status 2, before decoding");
    // An option bound to a vector would otherwise take several arguments in a row, so "--set X=1
    // cap.csv" would swallow the capture's name. With extra arguments off, the option is repeated
    // for each value.
    cmd->add_option("--set", c.sets,
                    "XPATH=VALUE: set the attributes the XPath selects in the setup (or in the add-in's "
                    "own, without --setup) before it is handed over")
        ->allow_extra_args(false);
}

void AddCaptureOptions(CLI::App* cmd, Common& c)
{
    cmd->add_option("--input", c.input, "the capture's format (by its name when not given: .vcd is VCD)")
        ->check(CLI::IsMember({"csv", "vcd"}));
    cmd->add_option("--clock", c.clock, "VCD: the signal whose edges sample the states (clk or CLK)");
    cmd->add_option("--edge", c.edge, "VCD: which edges of the clock sample (rise)")
        ->check(CLI::IsMember({"rise", "fall", "both"}));
    cmd->add_option("--label", c.labels,
                    "NAME=PART[,PART...]: a label built from columns or signals, "
                    "most significant first; a PART may select bits, A[7:0] or A[3]")
        ->allow_extra_args(false);
}

// What every command shares: the capture (or none), the host, the loaded and connected add-in
// with its setup. Returns an exit status, kDone when all went well.
class Run
{
public:
    // Only a reference is kept, so the Common passed in must live as long as the Run.
    explicit Run(const Common& c) : m_c(c) {}

    // The files and options are checked before the add-in is loaded, so bad input ends the run
    // without any of its code being run. Whatever status comes back, the caller must still pass it
    // to Finish, because a late failure leaves a loaded add-in behind.
    int Prepare(bool captureRequired)
    {
        std::string path = lahost::ResolveAddInPath(m_c.addin);
        struct stat st;
        // The path is tested here so that a missing library or a directory counts as bad input
        // with a plain message, before any attempt to load it.
        if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        {
            Say("no add-in library at " + path);
            return kBadInput;
        }
        std::optional<CLSID> clsid;
        if (!m_c.clsid.empty())
        {
            CLSID id;
            if (!lahost::ParseGuid(m_c.clsid, id))
            {
                Say("--clsid: \"" + m_c.clsid +
                    "\" is not a class id such as {E2CF0050-A395-4F97-A7D0-C92DBD01B867}");
                return kBadInput;
            }
            clsid = id;
        }
        // Done before loading, so a setup that cannot be read or edited ends the run while there
        // is still nothing to close.
        if (int status = ReadSetup(); status != kDone)
            return status;
        // Read ahead of the capture, but kept in a local until the host exists, since how the host
        // is built depends on the capture.
        lahost::NamedValueStore restored;
        if (!m_c.restore.empty())
        {
            std::string error;
            if (!restored.ReadFile(m_c.restore, error))
            {
                Say(error);
                return kBadInput;
            }
            // Held back with the setup's warnings and said by TellWarnings, so that --strict
            // applies to it as well.
            if (std::string warning = lahost::CheckRestoredImageFile(restored, m_c.restore); !warning.empty())
                m_warnings.push_back(warning);
        }
        lahost::HostOptions options;
        options.offerSystem2 = !m_c.noSystem2;
        for (const auto& name : m_c.refusedLabels)
            options.refusedLabels.push_back(Utf8ToUtf16(name));
        options.lastLine = m_c.lastLine;
        options.refuseProgress = m_c.refuseProgress;
        options.failedMethods = m_c.failedMethods;
        if (!m_c.capture.empty())
        {
            lahost::Capture capture;
            std::string error;
            if (!lahost::ReadCapture(CaptureInputOf(m_c), capture, error))
            {
                Say(error);
                return kBadInput;
            }
            m_host = std::make_unique<lahost::Host>(std::move(capture), options);
        }
        else if (captureRequired)
        {
            Say("a capture file is required");
            return kBadInput;
        }
        else if (!m_c.labels.empty() || !m_c.input.empty() || !m_c.clock.empty() || !m_c.edge.empty())
        {
            // Without a capture these options would have no effect, so they are refused rather
            // than silently ignored.
            Say("--label, --input, --clock and --edge need a capture (--capture)");
            return kBadInput;
        }
        else
            m_host = std::make_unique<lahost::Host>(options);
        // The host's own state and the named values must be in place before Load and Connect,
        // because the add-in is told to restore itself while connecting.
        if (!m_c.restore.empty())
        {
            std::string error;
            if (!m_host->RestoreHostSetup(restored, error))
            {
                Say(m_c.restore + ": " + error);
                return kBadInput;
            }
            m_host->NamedValues() = restored;
        }
        // The add-in object is built on the host, so the host must outlive it; Finish resets them
        // in that order.
        m_addIn = std::make_unique<lahost::AddIn>(*m_host);
        std::string error;
        // A null class id is passed when --clsid was not given. The pointer leads into the local
        // optional, which lives until Prepare returns.
        if (!m_addIn->Load(path, clsid ? &*clsid : nullptr, error))
        {
            Say(error);
            // A library that is no add-in is a wrong argument, status 2; an add-in that fails to
            // load is a refusal, status 1.
            return m_addIn->NotAnAddIn() ? kBadInput : kRefused;
        }
        // The result is only acted on after the column check, so error must keep its text until
        // then. The check uses strings of its own and does not overwrite it.
        bool connected = m_addIn->Connect(!m_c.restore.empty(), error);
        // A bad cell in a column the add-in attached is the capture's fault, even if the add-in
        // then refused.
        if (!CheckAttachedColumns(*m_host))
            return kBadInput;
        if (!connected)
        {
            // Warnings collected so far are still told when connecting failed. With --strict they
            // end the run here with status 2, and the connection error is then not printed.
            if (int status = TellWarnings(); status != kDone)
                return status;
            Say(error);
            return kRefused;
        }
        return HandOverSetup();
    }

    // The setup file read, edited by --set and checked before the add-in is loaded.
    int ReadSetup()
    {
        // Without --setup m_check stays null, which is how HandOverSetup knows that a lone --set
        // has to work on the add-in's own setup.
        if (m_c.setup.empty())
            return kDone;
        std::string text;
        if (!ReadText(m_c.setup, text))
            return kBadInput;
        m_check = std::make_unique<lahost::SetupCheck>(m_c.setup, std::move(text));
        std::string error;
        // The edits come before CheckDocument, so the check judges the text that will really be
        // handed over.
        if (!m_check->ApplySets(m_c.sets, error))
        {
            Say(error);
            return kBadInput;
        }
        m_check->CheckDocument();
        return kDone;
    }

    // SetProperties with the setup (or, for --set alone, the add-in's own edited), then what the
    // add-in holds compared with it.
    int HandOverSetup()
    {
        std::string error;
        // With --set but no --setup, the text to edit is fetched from the add-in. This needs a
        // connected add-in, so it cannot happen in ReadSetup.
        if (!m_check && !m_c.sets.empty())
        {
            std::u16string answer;
            if (!m_addIn->Query(u"GetAllSetup", answer, error))
            {
                Say(error);
                return kRefused;
            }
            m_check = std::make_unique<lahost::SetupCheck>("GetAllSetup", Utf16ToUtf8(answer));
            if (!m_check->ApplySets(m_c.sets, error))
            {
                Say(error);
                return kBadInput;
            }
            m_check->CheckDocument();
        }
        // Stays true when there is no setup to hand over, so the run goes on with what the add-in
        // already holds.
        bool taken = true;
        if (m_check)
        {
            taken = m_addIn->SetProperties(Utf8ToUtf16(m_check->Text()), error);
            std::u16string answer;
            // A failure of this second query only skips the comparison. Its message goes to a
            // separate string so that it does not end the run.
            std::string ignored;
            if (taken && m_addIn->Query(u"GetAllSetup", answer, ignored))
                m_check->CompareWith(Utf16ToUtf8(answer));
            // Collected after the comparison, so one call of TellWarnings covers the restore file,
            // the document check and the differences found.
            m_warnings.insert(m_warnings.end(), m_check->Warnings().begin(), m_check->Warnings().end());
        }
        // Comes before the test of taken: under --strict a warning gives status 2 even when the
        // add-in also refused the setup.
        if (int status = TellWarnings(); status != kDone)
            return status;
        if (!taken)
        {
            // The message ends with where the setup came from: the --setup file, or the add-in's
            // own answer when only --set was given.
            Say(error + " " + (m_c.setup.empty() ? "GetAllSetup (as --set edited it)" : m_c.setup));
            return kRefused;
        }
        return kDone;
    }

    // The setup's warnings, after what the add-in itself said; with --strict they end the run.
    int TellWarnings()
    {
        for (const auto& warning : m_warnings)
            Say(warning);
        // Remembered before the list is emptied; emptying it keeps a later call from repeating the
        // same warnings. Without --strict the result is kDone however many were said.
        bool any = !m_warnings.empty();
        m_warnings.clear();
        return any && m_c.strict ? kBadInput : kDone;
    }

    // Called only after the command itself succeeded, and before Finish, since it needs both the
    // add-in and the host alive.
    int Save()
    {
        if (m_c.save.empty())
            return kDone;
        std::string error;
        // The add-in has to save first: the host's named values are copied just below, and a copy
        // taken earlier would miss what it writes.
        if (!m_addIn->SaveSetup(error))
        {
            Say(error);
            return kRefused;
        }
        // A copy is taken so that the host's own setup is added to what goes into the file and not
        // to the values the host holds.
        lahost::NamedValueStore store = m_host->NamedValues();
        m_host->SaveHostSetup(store);
        if (!store.WriteFile(m_c.save, error))
        {
            Say(error);
            return kBadInput;
        }
        return kDone;
    }

    // Closes the add-in and checks that it left nothing behind.
    int Finish(int status)
    {
        std::string error;
        // m_addIn is null when Prepare failed before creating it. There is then nothing to close,
        // but the string count below is still checked.
        if (m_addIn && !m_addIn->Close(error))
        {
            Say(error);
            // An earlier failure is kept, so a status of 2 is not turned into 1 by trouble while
            // closing.
            status = status == kDone ? kRefused : status;
        }
        // The add-in goes before the host it was built on, and both go before the count, so
        // strings they still hold are released and not reported as leaked.
        m_addIn.reset();
        m_host.reset();
        long live = QxLiveBstrCount();
        if (live != 0)
        {
            Say(std::to_string(live) + " string(s) passed between host and add-in were never freed");
            status = status == kDone ? kRefused : status;
        }
        return status;
    }

    // Valid only between a Prepare that returned kDone and Finish; outside that span the pointers
    // behind these two may be null.
    lahost::Host& HostObject() { return *m_host; }
    lahost::AddIn& AddInObject() { return *m_addIn; }

private:
    const Common& m_c;
    // Declared before m_addIn on purpose to keep: members are destroyed in reverse order, so the
    // add-in goes first even if Finish was not reached.
    std::unique_ptr<lahost::Host> m_host;
    std::unique_ptr<lahost::AddIn> m_addIn;
    std::unique_ptr<lahost::SetupCheck> m_check;
    std::vector<std::string> m_warnings;
};

// Binds the shared options to c, which must still exist when the command line is parsed. save is
// false for query, which has no step that would write the file.
void AddCommon(CLI::App* cmd, Common& c, bool save)
{
    cmd->add_option("--addin", c.addin, "ddr, gpcm or the path of an add-in library")->required();
    cmd->add_option("--clsid", c.clsid, "class id of an add-in at a path that is neither deliverable");
    cmd->add_option("--setup", c.setup, "XML setup handed to the add-in after connecting");
    cmd->add_option("--restore", c.restore, "named-value file to restore the add-in from");
    if (save)
        cmd->add_option("--save", c.save, "write the add-in's named values here afterwards");
    const char* group = "Test options";
    cmd->add_flag("--no-system2", c.noSystem2, "offer the add-in no IqxAnalysisSystem2")->group(group);
    cmd->add_option("--refuse-label", c.refusedLabels, "refuse to attach or create this label")
        ->allow_extra_args(false)
        ->group(group);
    cmd->add_option("--last-line", c.lastLine, "refuse AddLine beyond this display line")
        ->check(CLI::Range(0u, 256u))
        ->group(group);
    cmd->add_flag("--refuse-progress", c.refuseProgress, "refuse the add-in's progress calls")->group(group);
    cmd->add_option("--fail", c.failedMethods, "make this host method fail (its result 0)")
        ->allow_extra_args(false)
        ->check(CLI::Validator(
            [](std::string& name)
            {
                for (auto iface : {lahost::HostInterface::System, lahost::HostInterface::System2})
                {
                    // Slots 0 to 2 of a COM interface belong to IUnknown, so the host's own
                    // methods start at 3. The walk ends at the first slot without a name.
                    for (unsigned slot = 3; lahost::HostMethodName(iface, slot); ++slot)
                    {
                        // For a CLI11 validator an empty string means accepted; any other text is
                        // the error shown.
                        if (name == lahost::HostMethodName(iface, slot))
                            return std::string();
                    }
                }
                return "\"" + name + "\" is no host method";
            },
            "METHOD"))
        ->group(group);
}

// The listing options as typed. TakeListingOptions parses them later, so that its messages can
// name the option at fault.
struct ListingArgs
{
    std::string columns, hide;
    std::vector<std::string> match, exclude;
    bool names = false;
};

void AddListingOptions(CLI::App* cmd, ListingArgs& a)
{
    cmd->add_option("--columns", a.columns, "only these labels' columns (comma-separated), in this order");
    cmd->add_option("--hide", a.hide, "leave these labels' columns out (comma-separated)");
    cmd->add_option("--match", a.match, "keep only rows whose LABEL cell matches REGEX (LABEL=REGEX)")
        ->allow_extra_args(false);
    cmd->add_option("--exclude", a.exclude, "drop rows whose LABEL cell matches REGEX (LABEL=REGEX)")
        ->allow_extra_args(false);
    cmd->add_flag("--names", a.names, "CSV: a column of symbol names after each label that has symbols");
}

bool TakeListingOptions(const ListingArgs& a, lahost::ListingOptions& listing)
{
    std::string error;
    // Each entry ties an option's text to the list it fills and to the name used in errors, so
    // both options share one loop.
    for (auto [text, names, option] : {std::tuple{&a.columns, &listing.columns, "--columns"},
                                       std::tuple{&a.hide, &listing.hide, "--hide"}})
    {
        if (!text->empty() && !lahost::ParseLabelList(*text, *names, error))
        {
            Say(std::string(option) + ": " + error);
            return false;
        }
    }
    // All --match filters are added before the --exclude ones, whatever their order on the command
    // line; within each kind the typed order is kept.
    for (bool exclude : {false, true})
    {
        for (const std::string& text : exclude ? a.exclude : a.match)
        {
            lahost::ListingOptions::Filter filter;
            if (!lahost::ParseFilter(text, exclude, filter, error))
            {
                Say(std::string(exclude ? "--exclude: " : "--match: ") + error);
                return false;
            }
            listing.filters.push_back(std::move(filter));
        }
    }
    listing.names = a.names;
    return true;
}

// The decode, with the listing written as its rows are final, formatted on a thread of its own.
int DecodeAndList(Run& run, const lahost::ListingOptions& options)
{
    // The writer is used in a fixed order: Begin, then the decode that feeds it, then Finish on
    // success or Abandon when the decode failed.
    lahost::ListingWriter writer(run.HostObject(), options, stdout);
    std::string error;
    if (!writer.Begin(error, true))
    {
        Say(error);
        return kBadInput;
    }
    if (!run.AddInObject().DecodeStreaming(writer, error))
    {
        // The listing is given up before the error is said, and Finish is not called on this path.
        writer.Abandon();
        Say(error);
        // The host's own failure (a capacity, an internal error) is no refusal of the add-in's.
        return run.HostObject().Error().empty() ? kRefused : kBadInput;
    }
    if (!writer.Finish(error))
    {
        Say(error);
        return kBadInput;
    }
    return kDone;
}

// from and to stay text until RunDecode parses them, so an empty string can mean no bound, which
// is different from state 0.
struct DecodeCommand
{
    Common args;
    std::string format = "text";
    std::string from, to;
    ListingArgs listing;
};

struct QueryCommand
{
    Common args;
    std::string name;
};

struct MenuCommand
{
    Common args;
    std::string script, item;
    bool ui = false;
};

CLI::App* AddDecodeCommand(CLI::App& app, DecodeCommand& c)
{
    CLI::App* decode = app.add_subcommand("decode", "decode a capture and print the listing");
    AddCommon(decode, c.args, true);
    decode->add_option("--format", c.format, "text or csv")->check(CLI::IsMember({"text", "csv"}));
    decode->add_option("--from", c.from, "first state number listed");
    decode->add_option("--to", c.to, "last state number listed");
    // Decode takes the capture as a required positional argument, while query and menu take the
    // same field through an optional --capture.
    decode->add_option("CAPTURE", c.args.capture, "capture file (CSV or VCD; - for standard input)")
        ->required();
    AddCaptureOptions(decode, c.args);
    AddSetupCheckOptions(decode, c.args);
    AddListingOptions(decode, c.listing);
    return decode;
}

CLI::App* AddQueryCommand(CLI::App& app, QueryCommand& c)
{
    CLI::App* query = app.add_subcommand("query", "print the add-in's answer to a query");
    AddCommon(query, c.args, false);
    query->add_option("--capture", c.args.capture, "capture file (CSV or VCD; - for standard input)");
    AddCaptureOptions(query, c.args);
    AddSetupCheckOptions(query, c.args);
    query->add_option("NAME", c.name, "query name")->required();
    query->footer(kQueryHelp);
    return query;
}

CLI::App* AddMenuCommand(CLI::App& app, MenuCommand& c)
{
    CLI::App* menu = app.add_subcommand("menu", "run a menu command of the add-in");
    AddCommon(menu, c.args, true);
    menu->add_option("--capture", c.args.capture, "capture file (CSV or VCD; - for standard input)");
    AddCaptureOptions(menu, c.args);
    AddSetupCheckOptions(menu, c.args);
    // Kept so that --ui can exclude it: the dialogs are driven either by a script or by a person,
    // and giving both is a parse error.
    CLI::Option* scriptOption =
        menu->add_option("--script", c.script, "actions for the dialogs (standard input without it)");
    menu->add_flag("--ui", c.ui, "show the dialogs on the terminal, even when standard input is not one")
        ->excludes(scriptOption);
    menu->add_option("ITEM", c.item, "menu item text")->required();
    return menu;
}

int RunDecode(const DecodeCommand& c)
{
    // The listing options are checked before a Run exists, so a typing slip is reported at once
    // and can return without going through Finish.
    lahost::ListingOptions listing;
    listing.format =
        c.format == "csv" ? lahost::ListingOptions::Format::Csv : lahost::ListingOptions::Format::Text;
    for (auto [text, bound, name] :
         {std::tuple{&c.from, &listing.from, "--from"}, {&c.to, &listing.to, "--to"}})
    {
        // An option not given leaves its bound unset, which NoteEmptyRange reads as open on that
        // side.
        if (text->empty())
            continue;
        uint64_t v;
        if (!ParseStateNumber(*text, v))
        {
            Say(std::string(name) + ": \"" + *text + "\" is not a state number");
            return kBadInput;
        }
        *bound = v;
    }
    if (!TakeListingOptions(c.listing, listing))
        return kBadInput;
    Run run(c.args);
    int status = run.Prepare(true);
    if (status == kDone)
    {
        // This only prints a note; the decode still runs and the status is unchanged.
        NoteEmptyRange(run.HostObject().GetCapture(), listing);
        status = DecodeAndList(run, listing);
    }
    if (status == kDone)
        status = run.Save();
    // Reached whether Prepare, the decode or the saving failed, so the add-in is closed and the
    // strings are counted in each case.
    return run.Finish(status);
}

// The add-in's answer, exactly as it is, on standard output.
void PrintAnswer(const std::u16string& answer)
{
    std::string text = Utf16ToUtf8(answer);
    // Written by length, so a zero character in the answer does not cut it short, and no newline
    // is added.
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed at once so that the answer is out before any message from saving or closing follows
    // on standard error.
    std::fflush(stdout);
}

int RunQuery(const QueryCommand& c)
{
    Run run(c.args);
    // The capture is optional here; without one the host is built empty and the query is answered
    // from the setup alone.
    int status = run.Prepare(false);
    if (status == kDone)
    {
        std::u16string answer;
        std::string error;
        if (run.AddInObject().Query(Utf8ToUtf16(c.name), answer, error))
        {
            PrintAnswer(answer);
        }
        else
        {
            Say(error);
            status = kRefused;
        }
    }
    return run.Finish(status);
}

// The script's actions, a person's keys on the terminal, or the actions a person types drive the
// dialogs the command opens. Null with the status when none can.
std::unique_ptr<IQxDialogDriver> MakeDialogDriver(const MenuCommand& c, lahost::TerminalDialogs*& terminal,
                                                  int& status)
{
    // terminal is set only when the driver returned is the terminal screen. It does not own the
    // object and is valid as long as the driver is.
    terminal = nullptr;
    // Standard input cannot serve both the capture and the actions. With --script or --ui the
    // actions do not have to be read from it as a stream.
    if (c.args.capture == "-" && c.script.empty() && !c.ui)
    {
        Say("--capture - takes standard input, where the actions would come from; give them with --script "
            "or use --ui");
        status = kBadInput;
        return nullptr;
    }
    if (!c.script.empty())
    {
        std::string text;
        if (!ReadText(c.script, text))
        {
            status = kBadInput;
            return nullptr;
        }
        return std::make_unique<QxScriptDialogDriver>(text);
    }
    if (c.ui || isatty(STDIN_FILENO))
    {
        std::string why;
        std::unique_ptr<lahost::TerminalDialogs> screen = lahost::TerminalDialogs::Open(why);
        if (screen)
        {
            // The plain pointer is taken before the return, where ownership moves into a pointer
            // to the base type that no longer offers the screen's own calls.
            terminal = screen.get();
            return screen;
        }
        // A screen that was asked for and cannot be opened is an error. When it was only tried
        // because standard input is a terminal, the actions are read from standard input as lines
        // instead.
        if (c.ui)
        {
            Say("--ui: " + why);
            status = kBadInput;
            return nullptr;
        }
    }
    return std::make_unique<QxScriptDialogDriver>(stdin);
}

int RunMenu(const MenuCommand& c)
{
    lahost::TerminalDialogs* terminal = nullptr;
    int status = kDone;
    std::unique_ptr<IQxDialogDriver> driver = MakeDialogDriver(c, terminal, status);
    // No Run exists yet, so there is nothing to finish and the status set by MakeDialogDriver is
    // returned directly.
    if (!driver)
        return status;
    // Installed before Prepare, so it is in place before any of the add-in's code runs. The driver
    // is declared ahead of run and therefore outlives it.
    QxSetDialogDriver(driver.get());
    Run run(c.args);
    status = run.Prepare(false);
    if (status == kDone)
    {
        std::string error;
        std::u16string answer;
        // After the command the setup is queried and printed, which shows what the dialogs
        // changed; saving follows only when that query succeeded.
        bool ran = run.AddInObject().MenuCommand(Utf8ToUtf16(c.item), error);
        // The screen goes before anything is printed: standard output may be the terminal too.
        if (terminal)
            terminal->Close();
        if (!ran)
        {
            Say(error);
            // A command that did not run counts as bad input, status 2, while a failed query for
            // the setup afterwards counts as a refusal, status 1.
            status = kBadInput;
        }
        else if (!run.AddInObject().Query(u"GetAllSetup", answer, error))
        {
            Say(error);
            status = kRefused;
        }
        else
        {
            PrintAnswer(answer);
            status = run.Save();
        }
    }
    return run.Finish(status);
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"lahost: a stand-in logic-analyzer host for analysis add-ins"};
    // Exactly one command must be given, which is why the last return of main can run the menu
    // command without a test.
    app.require_subcommand(1);
    app.set_version_flag("--version", "lahost " LAHOST_VERSION);
    // These hold the parsed values and must stay alive through parsing and the command's run,
    // since the options and Run refer to them.
    DecodeCommand decodeCommand;
    QueryCommand queryCommand;
    MenuCommand menuCommand;
    CLI::App* decode = AddDecodeCommand(app, decodeCommand);
    CLI::App* query = AddQueryCommand(app, queryCommand);
    AddMenuCommand(app, menuCommand);
    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::ParseError& e)
    {
        // CLI11 also throws for --help and --version; exit prints the text and returns 0 for them.
        // Its various other codes are folded into status 2.
        int code = app.exit(e);
        return code == 0 ? kDone : kBadInput;
    }
    if (decode->parsed())
        return RunDecode(decodeCommand);
    if (query->parsed())
        return RunQuery(queryCommand);
    return RunMenu(menuCommand);
}
