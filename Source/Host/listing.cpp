#include "host/listing.h"

#include <platform/unicode.h>

#include <algorithm>

namespace lahost
{

namespace
{

struct Column
{
    DWORD handle;
    Host::LabelKind kind;
    unsigned digits;
    bool symbols; // a value label whose symbols the text listing names
};

void AppendHex(std::string& out, uint64_t v, unsigned digits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    char buf[16];
    for (unsigned i = 0; i < digits; ++i)
    {
        buf[digits - 1 - i] = kDigits[v & 15];
        v >>= 4;
    }
    out.append(buf, digits);
}

bool NeedsQuotes(std::string_view s)
{
    return s.find_first_of(",\"\r\n") != std::string_view::npos;
}

void AppendCsvQuoted(std::string& out, std::string_view s)
{
    out += '"';
    for (char c : s)
    {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

size_t DisplayWidth(std::string_view s)
{
    size_t n = 0;
    for (char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

class Writer
{
public:
    Writer(const Host& host, const ListingOptions& options, std::FILE* out, std::string* text)
        : m_host(host), m_options(options), m_out(out), m_text(text)
    {
        for (int pass = 0; pass < 2; ++pass)
        {
            for (const auto& label : host.Labels())
            {
                bool input = label.kind == Host::LabelKind::Input;
                if (input != (pass == 0))
                    continue;
                unsigned digits = input ? (label.channels + 3) / 4 : 8;
                bool symbols = false;
                if (label.kind == Host::LabelKind::Value)
                {
                    for (const auto& s : host.Symbols())
                        symbols = symbols || (s.label == label.handle && !s.name.empty());
                }
                m_columns.push_back(Column{label.handle, label.kind, digits, symbols});
                m_names.push_back(Utf16ToUtf8(label.name));
            }
        }
    }

    bool Run()
    {
        if (m_options.format == ListingOptions::Format::Csv)
            return RunCsv();
        return RunText();
    }

private:
    bool Shown(size_t state) const
    {
        uint64_t number = m_host.GetCapture().StateNumber(state);
        return (!m_options.from || number >= *m_options.from) && (!m_options.to || number <= *m_options.to);
    }

    // One cell as the listing shows it; quoted tells the CSV writer that it is a written text.
    void Cell(size_t c, size_t state, unsigned line, bool text, std::string& out, bool& quoted)
    {
        out.clear();
        quoted = false;
        const Column& col = m_columns[c];
        switch (col.kind)
        {
        case Host::LabelKind::Input:
        {
            uint64_t v;
            if (line == 0 && m_host.GetInputValue(col.handle, state, v))
                AppendHex(out, v, col.digits);
            return;
        }
        case Host::LabelKind::Value:
        {
            const Host::ValueCell* cell = m_host.GetValueCell(col.handle, state, line);
            if (!cell || !(cell->flags & Host::kWritten) || (cell->flags & Host::kInvalid))
                return;
            if (text && col.symbols)
            {
                for (const auto& name : m_host.SymbolNames(col.handle, cell->value))
                {
                    if (!out.empty())
                        out += ", ";
                    out += Utf16ToUtf8(name);
                }
                if (!out.empty())
                    return;
            }
            AppendHex(out, cell->value, col.digits);
            return;
        }
        case Host::LabelKind::Text:
        {
            std::u16string_view t;
            if (m_host.GetText(col.handle, state, line, t))
            {
                out = Utf16ToUtf8(t);
                quoted = true;
            }
            return;
        }
        }
    }

    void Emit(std::string_view s)
    {
        m_buffer.append(s);
        if (m_buffer.size() >= (1 << 16))
            Flush();
    }
    bool Flush()
    {
        if (m_text)
            m_text->append(m_buffer);
        else if (!m_buffer.empty() &&
                 std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out) != m_buffer.size())
            m_ok = false;
        m_buffer.clear();
        return m_ok;
    }

    bool RunCsv()
    {
        Emit("State,Line");
        for (const auto& name : m_names)
        {
            Emit(",");
            if (NeedsQuotes(name))
            {
                std::string q;
                AppendCsvQuoted(q, name);
                Emit(q);
            }
            else
                Emit(name);
        }
        Emit("\n");
        std::string cell, row;
        const size_t states = m_host.StateCount();
        for (size_t s = 0; s < states; ++s)
        {
            if (!Shown(s))
                continue;
            const unsigned lines = m_host.ExtraLines(s);
            const std::string number = std::to_string(m_host.GetCapture().StateNumber(s));
            for (unsigned line = 0; line <= lines; ++line)
            {
                row = number;
                row += ',';
                row += std::to_string(line);
                for (size_t c = 0; c < m_columns.size(); ++c)
                {
                    bool quoted;
                    Cell(c, s, line, false, cell, quoted);
                    row += ',';
                    if (quoted)
                        AppendCsvQuoted(row, cell); // a written text always, its leading blanks matter
                    else
                        row += cell;
                }
                row += '\n';
                Emit(row);
            }
        }
        return Flush();
    }

    bool RunText()
    {
        // Two passes: the widths first, so long texts are never cut.
        const size_t n = m_columns.size() + 2;
        std::vector<size_t> widths(n);
        widths[0] = 5; // "State"
        widths[1] = 4; // "Line"
        for (size_t c = 0; c < m_columns.size(); ++c)
            widths[c + 2] = DisplayWidth(m_names[c]);
        std::string cell;
        bool quoted;
        const size_t states = m_host.StateCount();
        for (size_t s = 0; s < states; ++s)
        {
            if (!Shown(s))
                continue;
            widths[0] = std::max(widths[0], std::to_string(m_host.GetCapture().StateNumber(s)).size());
            const unsigned lines = m_host.ExtraLines(s);
            widths[1] = std::max(widths[1], std::to_string(lines).size());
            for (unsigned line = 0; line <= lines; ++line)
            {
                for (size_t c = 0; c < m_columns.size(); ++c)
                {
                    Cell(c, s, line, true, cell, quoted);
                    widths[c + 2] = std::max(widths[c + 2], DisplayWidth(cell));
                }
            }
        }
        std::vector<std::string> cells(n);
        auto emitRow = [&]
        {
            std::string row;
            for (size_t i = 0; i < n; ++i)
            {
                if (i)
                    row += "  ";
                size_t pad = widths[i] - DisplayWidth(cells[i]);
                if (i < 2)
                    row.append(pad, ' '); // numbers to the right
                row += cells[i];
                if (i >= 2)
                    row.append(pad, ' ');
            }
            while (!row.empty() && row.back() == ' ')
                row.pop_back();
            row += '\n';
            Emit(row);
        };
        cells[0] = "State";
        cells[1] = "Line";
        for (size_t c = 0; c < m_columns.size(); ++c)
            cells[c + 2] = m_names[c];
        emitRow();
        for (size_t s = 0; s < states; ++s)
        {
            if (!Shown(s))
                continue;
            const unsigned lines = m_host.ExtraLines(s);
            for (unsigned line = 0; line <= lines; ++line)
            {
                cells[0] = std::to_string(m_host.GetCapture().StateNumber(s));
                cells[1] = std::to_string(line);
                for (size_t c = 0; c < m_columns.size(); ++c)
                    Cell(c, s, line, true, cells[c + 2], quoted);
                emitRow();
            }
        }
        return Flush();
    }

    const Host& m_host;
    const ListingOptions& m_options;
    std::FILE* m_out;
    std::string* m_text;
    std::vector<Column> m_columns;
    std::vector<std::string> m_names;
    std::string m_buffer;
    bool m_ok = true;
};

} // namespace

std::string ListingText(const Host& host, const ListingOptions& options)
{
    std::string text;
    Writer(host, options, nullptr, &text).Run();
    return text;
}

bool WriteListing(const Host& host, const ListingOptions& options, std::FILE* out)
{
    return Writer(host, options, out, nullptr).Run() && std::fflush(out) == 0;
}

} // namespace lahost
