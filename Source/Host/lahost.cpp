// lahost: loads an analysis add-in, decodes a capture with it, asks it queries or runs its menu
// commands. Exit status: 0 done, 1 the add-in refused, 2 bad command line or input file.
#include "host/addin.h"
#include "host/dialog_script.h"
#include "host/listing.h"

#include <platform/afxdlg.h>
#include <platform/oleauto.h>
#include <platform/unicode.h>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kBadInput = 2;

// Everything lahost says of its own starts so, apart from the add-in's messages.
void Say(const std::string& text)
{
    std::fprintf(stderr, "lahost: %s\n", text.c_str());
}

bool ReadText(const std::string& path, std::string& text)
{
    struct stat st;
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

bool ParseStateNumber(const std::string& text, uint64_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno || *end || text[0] == '-')
        return false;
    value = v;
    return true;
}

struct Common
{
    std::string addin;
    std::string clsid;
    std::string setup;
    std::string restore;
    std::string save;
    std::string capture;
    // Test options of the host.
    bool noSystem2 = false;
    std::vector<std::string> refusedLabels;
    unsigned lastLine = 256;
    bool refuseProgress = false;
    std::vector<std::string> failedMethods;
};

// What every command shares: the capture (or none), the host, the loaded and connected add-in
// with its setup. Returns an exit status, kDone when all went well.
class Run
{
public:
    explicit Run(const Common& c) : m_c(c) {}

    int Prepare(bool captureRequired)
    {
        std::string path = lahost::ResolveAddInPath(m_c.addin);
        struct stat st;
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
        std::u16string xml;
        if (!m_c.setup.empty())
        {
            std::string text;
            if (!ReadText(m_c.setup, text))
                return kBadInput;
            xml = Utf8ToUtf16(text);
        }
        lahost::NamedValueStore restored;
        if (!m_c.restore.empty())
        {
            std::string error;
            if (!restored.ReadFile(m_c.restore, error))
            {
                Say(error);
                return kBadInput;
            }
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
            if (!lahost::ReadCaptureFile(m_c.capture, capture, error))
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
        else
            m_host = std::make_unique<lahost::Host>(options);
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
        m_addIn = std::make_unique<lahost::AddIn>(*m_host);
        std::string error;
        if (!m_addIn->Load(path, clsid ? &*clsid : nullptr, error) ||
            !m_addIn->Connect(!m_c.restore.empty(), error))
        {
            Say(error);
            return kRefused;
        }
        if (!m_c.setup.empty() && !m_addIn->SetProperties(xml, error))
        {
            Say(error + " " + m_c.setup);
            return kRefused;
        }
        return kDone;
    }

    int Save()
    {
        if (m_c.save.empty())
            return kDone;
        std::string error;
        if (!m_addIn->SaveSetup(error))
        {
            Say(error);
            return kRefused;
        }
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
        if (m_addIn && !m_addIn->Close(error))
        {
            Say(error);
            status = status == kDone ? kRefused : status;
        }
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

    lahost::Host& HostObject() { return *m_host; }
    lahost::AddIn& AddInObject() { return *m_addIn; }

private:
    const Common& m_c;
    std::unique_ptr<lahost::Host> m_host;
    std::unique_ptr<lahost::AddIn> m_addIn;
};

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
                    for (unsigned slot = 3; lahost::HostMethodName(iface, slot); ++slot)
                    {
                        if (name == lahost::HostMethodName(iface, slot))
                            return std::string();
                    }
                }
                return "\"" + name + "\" is no host method";
            },
            "METHOD"))
        ->group(group);
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"lahost: a stand-in logic-analyzer host for analysis add-ins"};
    app.require_subcommand(1);

    Common decodeArgs;
    std::string format = "text";
    std::string from, to;
    CLI::App* decode = app.add_subcommand("decode", "decode a capture and print the listing");
    AddCommon(decode, decodeArgs, true);
    decode->add_option("--format", format, "text or csv")->check(CLI::IsMember({"text", "csv"}));
    decode->add_option("--from", from, "first state number listed");
    decode->add_option("--to", to, "last state number listed");
    decode->add_option("CAPTURE", decodeArgs.capture, "capture file (CSV)")->required();

    Common queryArgs;
    std::string queryName;
    CLI::App* query = app.add_subcommand("query", "print the add-in's answer to a query");
    AddCommon(query, queryArgs, false);
    query->add_option("--capture", queryArgs.capture, "capture file (CSV)");
    query->add_option("NAME", queryName, "query name")->required();

    Common menuArgs;
    std::string script, item;
    CLI::App* menu = app.add_subcommand("menu", "run a menu command of the add-in");
    AddCommon(menu, menuArgs, true);
    menu->add_option("--capture", menuArgs.capture, "capture file (CSV)");
    menu->add_option("--script", script, "actions for the dialogs (standard input without it)");
    menu->add_option("ITEM", item, "menu item text")->required();

    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::ParseError& e)
    {
        int code = app.exit(e);
        return code == 0 ? kDone : kBadInput;
    }

    if (decode->parsed())
    {
        lahost::ListingOptions listing;
        listing.format =
            format == "csv" ? lahost::ListingOptions::Format::Csv : lahost::ListingOptions::Format::Text;
        for (auto [text, bound, name] :
             {std::tuple{&from, &listing.from, "--from"}, {&to, &listing.to, "--to"}})
        {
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
        Run run(decodeArgs);
        int status = run.Prepare(true);
        if (status == kDone)
        {
            std::string error;
            if (!run.AddInObject().DecodeAll(error))
            {
                Say(error);
                status = kRefused;
            }
            else if (!lahost::WriteListing(run.HostObject(), listing, stdout))
            {
                Say("cannot write the listing");
                status = kBadInput;
            }
            else
                status = run.Save();
        }
        return run.Finish(status);
    }
    if (query->parsed())
    {
        Run run(queryArgs);
        int status = run.Prepare(false);
        if (status == kDone)
        {
            std::u16string answer;
            std::string error;
            if (run.AddInObject().Query(Utf8ToUtf16(queryName), answer, error))
            {
                std::string text = Utf16ToUtf8(answer);
                std::fwrite(text.data(), 1, text.size(), stdout);
                std::fflush(stdout);
            }
            else
            {
                Say(error);
                status = kRefused;
            }
        }
        return run.Finish(status);
    }
    // menu: the script's actions, or what a person types, drive the dialogs the command opens.
    std::unique_ptr<QxScriptDialogDriver> driver;
    if (!script.empty())
    {
        std::string text;
        if (!ReadText(script, text))
            return kBadInput;
        driver = std::make_unique<QxScriptDialogDriver>(text);
    }
    else
        driver = std::make_unique<QxScriptDialogDriver>(stdin);
    QxSetDialogDriver(driver.get());
    Run run(menuArgs);
    int status = run.Prepare(false);
    if (status == kDone)
    {
        std::string error;
        std::u16string answer;
        if (!run.AddInObject().MenuCommand(Utf8ToUtf16(item), error))
        {
            Say(error);
            status = kBadInput;
        }
        else if (!run.AddInObject().Query(u"GetAllSetup", answer, error))
        {
            Say(error);
            status = kRefused;
        }
        else
        {
            std::string text = Utf16ToUtf8(answer);
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
            status = run.Save();
        }
    }
    return run.Finish(status);
}
