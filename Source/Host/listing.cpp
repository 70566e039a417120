/*
 * Turns the rows a Host yields for its capture states into a text or CSV listing, with columns
 * chosen, symbol names filled in and rows filtered by regular expression. A caller runs Begin,
 * Take for each filled batch, then Finish or Abandon. With a worker thread the batches pass
 * through a bounded queue and come back as spares; without one, Take formats on the spot. CSV rows
 * go straight to the output buffer, while text rows wait in a spool until the widths are known.
 * The worker uses the formatter, buffer and error without a lock, so the caller reads results only
 * after joining it.
 */
#include "host/listing.h"

#include "spool.h"
#include "text_out.h"

#include <platform/unicode.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <regex>
#include <thread>

namespace lahost
{

namespace
{

// One label of the listing and what its cells need.
struct Column
{
    Host::LabelKind kind;
    int created = -1; // created labels: the index of their cell in a row
    int input = -1;   // input labels: their capture column
    unsigned digits;
    std::string name;
    bool symbols = false; // a value label whose symbols the text listing names
    std::vector<std::pair<uint64_t, std::string>> symbolBits;
    // The last value whose names were looked up, for the runs of equal values a listing has.
    uint64_t namedValue = 0;
    std::string named;
    // namedValue starts at 0, which is also a real cell value, so this flag tells whether named
    // has been worked out at all.
    bool haveNamed = false;
};

// A column as printed: a label's cells, or (CSV, --names) its symbol names.
struct Printed
{
    // An index into all the label columns, not the place in the printed row.
    size_t column;
    bool names;
};

// A --match or --exclude condition. Its column is an index into all labels, not the printed ones,
// so a row can be filtered by a label that --hide removed.
struct RowFilter
{
    size_t column;
    std::regex pattern;
    bool exclude;
};

// The tail of the unknown-label messages: labels A and B give: the labels are "A", "B".
std::string LabelNames(const std::vector<Column>& columns)
{
    std::string known;
    for (const Column& c : columns)
        known += (known.empty() ? "\"" : ", \"") + c.name + "\"";
    return known.empty() ? "there are none" : "the labels are " + known;
}

// The Printed columns for --columns and --hide; false with the error for an unknown name.
bool ChooseColumns(const std::vector<Column>& columns, const ListingOptions& options,
                   std::vector<Printed>& out, std::string& error)
{
    // On success at is left as the index found. The name must match exactly, and the first of
    // equal names wins.
    auto find = [&](const std::string& name, const char* option, size_t& at)
    {
        for (at = 0; at < columns.size(); ++at)
            if (columns[at].name == name)
                return true;
        error = std::string(option) + ": no label \"" + name + "\"; " + LabelNames(columns);
        return false;
    };
    std::vector<size_t> chosen;
    size_t at;
    for (const std::string& name : options.columns)
    {
        if (!find(name, "--columns", at))
            return false;
        chosen.push_back(at);
    }
    // No --columns means all labels in their own order. Otherwise the order given is the printed
    // order, and a name given twice is printed twice.
    if (options.columns.empty())
        for (size_t i = 0; i < columns.size(); ++i)
            chosen.push_back(i);
    for (const std::string& name : options.hide)
    {
        if (!find(name, "--hide", at))
            return false;
        // Hiding comes after choosing, so it wins when a label is in both lists, and it removes
        // repeated entries too.
        chosen.erase(std::remove(chosen.begin(), chosen.end(), at), chosen.end());
    }
    // Only CSV gets separate names columns, each right after its value; in text, Cell puts the
    // names in the value's own place.
    const bool names = options.names && options.format == ListingOptions::Format::Csv;
    for (size_t c : chosen)
    {
        out.push_back(Printed{c, false});
        if (names && columns[c].symbols)
            out.push_back(Printed{c, true});
    }
    return true;
}

// Formats rows into text or CSV. The text listing aligns its columns to the widest cell of all
// rows, so its rows wait (in a spool, on disk when large) until the last one is known.
class Formatter
{
public:
    Formatter(const Host& host, const ListingOptions& options)
        : m_host(host), m_options(options), m_rows(options.rowMemory)
    {
    }

    // Resolves the options against the host's labels and sets the starting widths. It has to
    // succeed before Header, Rows or Finish, which rely on the columns, the stride and the widths
    // set here.
    bool Prepare(std::string& error)
    {
        // The first pass takes the input labels, the second the created ones. For labels In1, A,
        // In2, B the columns become In1, In2, A, B, where A has created index 0 and B has 1, their
        // order among the host's created labels.
        for (int pass = 0; pass < 2; ++pass)
        {
            int created = 0;
            for (const auto& label : m_host.Labels())
            {
                const bool input = label.kind == Host::LabelKind::Input;
                if (!input && pass == 1)
                    ++created;
                if (input != (pass == 0))
                    continue;
                Column c;
                c.kind = label.kind;
                c.created = input ? -1 : created - 1;
                c.input = input ? m_host.GetCapture().FindColumn(label.name) : -1;
                // Four channels make one hexadecimal digit, rounded up: 10 channels give (10 + 3)
                // / 4 = 3 digits. Created values take 8.
                c.digits = input ? (label.channels + 3) / 4 : 8;
                c.name = Utf16ToUtf8(label.name);
                for (const auto& s : m_host.Symbols())
                {
                    if (label.kind != Host::LabelKind::Value || s.label != label.handle || s.name.empty())
                        continue;
                    // Set for a zero-valued symbol as well, so its label still gets a names
                    // column. Zero itself stays out of symbolBits, because the bit test in Names
                    // would hold for it with any value.
                    c.symbols = true;
                    if (s.words[1] != 0) // a symbol's value is its second word
                        c.symbolBits.emplace_back(s.words[1], Utf16ToUtf8(s.name));
                }
                m_columns.push_back(std::move(c));
            }
        }
        // The number of cells in one batch row. Rows uses it as a stride, so it must count the
        // same labels that were given a created index above.
        m_created = static_cast<size_t>(std::count_if(m_host.Labels().begin(), m_host.Labels().end(),
                                                      [](const Host::LabelInfo& l)
                                                      { return l.kind != Host::LabelKind::Input; }));
        if (!ChooseColumns(m_columns, m_options, m_printed, error))
            return false;
        for (const ListingOptions::Filter& f : m_options.filters)
        {
            const char* option = f.exclude ? "--exclude" : "--match";
            size_t at = 0;
            while (at < m_columns.size() && m_columns[at].name != f.label)
                ++at;
            if (at == m_columns.size())
            {
                error = std::string(option) + ": no label \"" + f.label + "\"; " + LabelNames(m_columns);
                return false;
            }
            // std::regex throws on a malformed pattern; catching it here turns a mistyped option
            // into a message. Compiling now also means that no row has to do it.
            try
            {
                m_filters.push_back(RowFilter{at, std::regex(f.pattern, std::regex::ECMAScript), f.exclude});
            }
            catch (const std::regex_error& e)
            {
                error =
                    std::string(option) + ": \"" + f.pattern + "\" is not a regular expression: " + e.what();
                return false;
            }
        }
        m_text = m_options.format == ListingOptions::Format::Text;
        // State and Line take the first two places, so the width of printed column i is at i + 2.
        // The header widths are the minimum, and TextRow only raises them.
        m_widths.assign(m_printed.size() + 2, 0);
        m_widths[0] = 5; // "State"
        m_widths[1] = 4; // "Line"
        for (size_t i = 0; i < m_printed.size(); ++i)
            m_widths[i + 2] = DisplayWidth(HeaderName(m_printed[i]));
        return true;
    }

    // What comes before the rows: the CSV header (the text one waits for the widths).
    void Header(std::string& out) const
    {
        if (m_text)
            return;
        out += "State,Line";
        for (const Printed& p : m_printed)
        {
            out += ',';
            AppendCsvField(out, HeaderName(p));
        }
        out += '\n';
    }

    // Both bounds are inclusive, and a bound that is not set does not limit.
    bool Wants(uint64_t number) const
    {
        return (!m_options.from || number >= *m_options.from) && (!m_options.to || number <= *m_options.to);
    }

    // CSV rows go to out; text rows to the spool.
    bool Rows(const RowBatch& batch, std::string& out)
    {
        for (size_t r = 0; r < batch.rows.size(); ++r)
        {
            const RowBatch::Row& row = batch.rows[r];
            // Cells lie row after row: with 3 created labels, row 2 starts at cell 6. Input labels
            // have no cell here; Cell reads them from the capture.
            const RowBatch::Cell* cells = batch.cells.data() + r * m_created;
            // Filtering comes first, so a dropped row neither widens a column nor takes room in
            // the spool.
            if (!Kept(batch, row, cells))
                continue;
            if (m_text && !TextRow(batch, row, cells))
                return false;
            if (!m_text)
                CsvRow(batch, row, cells, out);
        }
        return true;
    }

    // The text listing, aligned, once every row is in.
    bool Finish(std::string& out, const std::function<bool(std::string&)>& flush)
    {
        if (!m_text)
            return true;
        std::vector<std::string> cells(m_widths.size());
        cells[0] = "State";
        cells[1] = "Line";
        for (size_t i = 0; i < m_printed.size(); ++i)
            cells[i + 2] = HeaderName(m_printed[i]);
        AlignedRow(cells, out);
        while (m_rows.Size() > 0)
        {
            for (std::string& cell : cells)
            {
                // Reads back the layout TextRow writes: for each column a uint32_t length, then
                // that many bytes. The two have to change together.
                uint32_t length = 0;
                cell.resize(0);
                if (!m_rows.Read(&length, sizeof length))
                    return SpoolFailed();
                cell.resize(length);
                if (!m_rows.Read(cell.data(), length))
                    return SpoolFailed();
            }
            AlignedRow(cells, out);
            if (out.size() >= (size_t{1} << 20) && !flush(out))
                return false;
        }
        return true;
    }

    const std::string& Error() const { return m_error; }

private:
    std::string HeaderName(const Printed& p) const
    {
        return p.names ? m_columns[p.column].name + " names" : m_columns[p.column].name;
    }

    // row.state is an index into the capture; the number printed is the one the capture gives for
    // it.
    uint64_t StateNumber(const RowBatch::Row& row) const
    {
        return m_host.GetCapture().StateNumber(row.state);
    }

    // A cell as the listing shows it: for CSV a written text is quoted (its leading blanks
    // matter); for text a value with symbols shows their names.
    void Cell(size_t c, const RowBatch& batch, const RowBatch::Row& row, const RowBatch::Cell* cells,
              bool text, std::string& out)
    {
        Column& col = m_columns[c];
        switch (col.kind)
        {
        case Host::LabelKind::Input:
            if (row.line == 0 && col.input >= 0)
                AppendHex(out, m_host.GetCapture().Columns()[static_cast<size_t>(col.input)].Get(row.state),
                          col.digits);
            return;
        case Host::LabelKind::Value:
        {
            const RowBatch::Cell& cell = cells[col.created];
            // An unwritten or invalid value leaves the cell empty, so it cannot be taken for a
            // real 0.
            if (!(cell.flags & Host::kWritten) || (cell.flags & Host::kInvalid))
                return;
            if (text && col.symbols)
            {
                const std::string& names = Names(col, cell.value);
                // When no symbol's bits are held, the value falls through to hexadecimal instead
                // of showing as an empty cell.
                if (!names.empty())
                {
                    out += names;
                    return;
                }
            }
            AppendHex(out, cell.value, col.digits);
            return;
        }
        case Host::LabelKind::Text:
        {
            const RowBatch::Cell& cell = cells[col.created];
            // In a text cell, value is an offset into batch.chars and length counts UTF-16 units.
            // The kUnwritten length keeps a cell that was never written apart from a written text
            // of length 0.
            if (cell.length == RowBatch::kUnwritten)
                return;
            std::u16string_view t(batch.chars.data() + cell.value, cell.length);
            if (text)
                AppendUtf8(out, t);
            else
                AppendCsvQuoted(out, t);
            return;
        }
        }
    }

    // Names of the symbols whose bits the value holds, in definition order.
    const std::string& Names(Column& col, uint64_t value)
    {
        if (col.haveNamed && col.namedValue == value)
            return col.named;
        col.named.clear();
        for (const auto& [bits, name] : col.symbolBits)
        {
            // All bits of a symbol must be set. With A = 0x1 and B = 0x6, the value 0x7 gives "A,
            // B", but 0x3 gives only "A", since B lacks one of its bits.
            if ((value & bits) != bits)
                continue;
            if (!col.named.empty())
                col.named += ", ";
            col.named += name;
        }
        col.namedValue = value;
        col.haveNamed = true;
        // This refers to the column's own cache, so the text changes with the next call for the
        // same column and another value. The cache is also why only one thread may format at a
        // time.
        return col.named;
    }

    // A row stays only if it passes every filter. The pattern is tried on the cell as the text
    // listing shows it, symbol names included, even when the output is CSV.
    bool Kept(const RowBatch& batch, const RowBatch::Row& row, const RowBatch::Cell* cells)
    {
        for (const RowFilter& f : m_filters)
        {
            m_scratch.clear();
            Cell(f.column, batch, row, cells, true, m_scratch);
            // A --match filter drops the row when the search finds nothing (false == false), an
            // --exclude filter when it finds something (true == true).
            if (std::regex_search(m_scratch, f.pattern) == f.exclude)
                return false;
        }
        return true;
    }

    void CsvRow(const RowBatch& batch, const RowBatch::Row& row, const RowBatch::Cell* cells,
                std::string& out)
    {
        AppendDecimal(out, StateNumber(row));
        out += ',';
        AppendDecimal(out, row.line);
        for (const Printed& p : m_printed)
        {
            out += ',';
            if (!p.names)
            {
                Cell(p.column, batch, row, cells, false, out);
                continue;
            }
            const RowBatch::Cell& cell = cells[m_columns[p.column].created];
            // The same test as in Cell, so the names field is empty whenever the value field is.
            // Joined names contain commas and so must go through the CSV field writer.
            if ((cell.flags & Host::kWritten) && !(cell.flags & Host::kInvalid))
                AppendCsvField(out, Names(m_columns[p.column], cell.value));
        }
        out += '\n';
    }

    // Packs one row into a record for the spool and raises the column widths to fit it.
    bool TextRow(const RowBatch& batch, const RowBatch::Row& row, const RowBatch::Cell* cells)
    {
        m_record.clear();
        auto add = [&](size_t i, size_t from)
        {
            // The length is filled in once the cell's bytes are known. A first cell "12" starts at
            // 0 with a 4-byte placeholder, the record grows to 6 bytes, and 6 - 0 - 4 = 2 is
            // stored over the placeholder.
            const uint32_t length = static_cast<uint32_t>(m_record.size() - from - sizeof(uint32_t));
            std::memcpy(m_record.data() + from, &length, sizeof length);
            m_widths[i] = std::max(m_widths[i], DisplayWidth(std::string_view(m_record).substr(from + 4)));
        };
        for (size_t i = 0; i < m_widths.size(); ++i)
        {
            const size_t from = m_record.size();
            m_record.append(sizeof(uint32_t), '\0');
            if (i == 0)
                AppendDecimal(m_record, StateNumber(row));
            else if (i == 1)
                AppendDecimal(m_record, row.line);
            else
                Cell(m_printed[i - 2].column, batch, row, cells, true, m_record);
            add(i, from);
        }
        if (!m_rows.Write(m_record.data(), m_record.size()))
            return SpoolFailed();
        return true;
    }

    void AlignedRow(const std::vector<std::string>& cells, std::string& out) const
    {
        const size_t start = out.size();
        for (size_t i = 0; i < cells.size(); ++i)
        {
            if (i)
                out += "  ";
            // This cannot wrap below zero, because the widths were raised with the same
            // DisplayWidth over the header and each spooled row.
            const size_t pad = m_widths[i] - DisplayWidth(cells[i]);
            if (i < 2)
                out.append(pad, ' '); // numbers to the right
            out += cells[i];
            if (i >= 2)
                out.append(pad, ' ');
        }
        // Padding and empty cells at the end of the row leave no trailing blanks. The start bound
        // keeps the trim inside this row.
        while (out.size() > start && out.back() == ' ')
            out.pop_back();
        out += '\n';
    }

    // Returns false so that a caller can fail with it in a single statement.
    bool SpoolFailed()
    {
        m_error = "the text listing's rows do not fit: " + m_rows.Error();
        return false;
    }

    const Host& m_host;
    const ListingOptions& m_options;
    std::vector<Column> m_columns;
    std::vector<Printed> m_printed;
    std::vector<RowFilter> m_filters;
    size_t m_created = 0;
    bool m_text = true;
    std::vector<size_t> m_widths;
    Spool m_rows; // text rows: per cell its length, then its bytes
    // The record and the scratch text are members so that their storage is reused from row to row.
    std::string m_record;
    std::string m_scratch;
    std::string m_error;
};

// Output is gathered to about 1 MiB before it is written.
constexpr size_t kFlushBytes = size_t{1} << 20;
// When this many batches wait in the queue, Take blocks, which bounds the memory used if
// formatting is slower than the caller.
constexpr size_t kBatchesInFlight = 4;
// In the queue, being formatted, being filled, and one more.
constexpr size_t kBatches = kBatchesInFlight + 3;

} // namespace

struct ListingWriter::Impl
{
    Impl(const Host& h, ListingOptions o, std::FILE* f)
        : host(h), options(std::move(o)), out(f), format(h, options)
    {
    }

    // Without a file the text collects in kept. The buffer is emptied even when the write fails,
    // and a later failure does not replace the message of the first.
    bool Flush(std::string& text)
    {
        if (!out)
        {
            kept += text;
        }
        else if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out) != text.size())
        {
            if (error.empty())
                error = std::string("cannot write the listing: ") + std::strerror(errno);
        }
        text.clear();
        return error.empty();
    }

    // After an error no more rows are formatted, but the batch is still cleared, so it can go
    // round again and a caller waiting in Take is not left blocked.
    void Format(RowBatch& batch)
    {
        host.MakeRows(batch);
        if (error.empty() && !format.Rows(batch, buffer))
            error = format.Error();
        if (buffer.size() >= kFlushBytes)
            Flush(buffer);
        batch.Clear();
    }

    void Stop();

    void Work()
    {
        std::unique_lock lock(mutex);
        while (true)
        {
            // done only ends the loop once the queue is empty, so batches queued before Stop are
            // still formatted.
            changed.wait(lock, [&] { return !queue.empty() || done; });
            if (queue.empty())
                return;
            RowBatch batch = std::move(queue.front());
            queue.pop_front();
            // Formatting runs unlocked so that the caller can queue meanwhile. The notification
            // after the unlock announces the free queue place, the later one the spare batch; Take
            // may be waiting for either.
            lock.unlock();
            changed.notify_all();
            Format(batch);
            lock.lock();
            spare.push_back(std::move(batch));
            changed.notify_all();
        }
    }

    const Host& host;
    ListingOptions options;
    std::FILE* out;
    // Has to stay declared after options: it keeps a reference to that member and reads the row
    // memory limit from it while being constructed.
    Formatter format;
    std::string buffer;
    std::string kept;
    std::string error;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<RowBatch> queue;
    std::vector<RowBatch> spare;
    // Guarded by mutex, as are queue, spare and done.
    size_t batches = 0; // made for the queue
    bool done = false;
};

ListingWriter::ListingWriter(const Host& host, ListingOptions options, std::FILE* out)
    : m_impl(std::make_unique<Impl>(host, std::move(options), out))
{
}

ListingWriter::~ListingWriter()
{
    // A std::thread destroyed while still joinable ends the program, so the worker is joined here
    // if neither Finish nor Abandon was called.
    m_impl->Stop();
}

bool ListingWriter::Begin(std::string& error, bool thread)
{
    Impl& w = *m_impl;
    if (!w.format.Prepare(error))
        return false;
    w.format.Header(w.buffer);
    // The header reaches the reader at once; rows follow as they come.
    if (w.out && (!w.Flush(w.buffer) || std::fflush(w.out) != 0))
    {
        error = w.error.empty() ? std::string("cannot write the listing: ") + std::strerror(errno) : w.error;
        return false;
    }
    // Started last: from here on the formatter, buffer and error belong to the worker until Stop
    // has joined it.
    if (thread)
        w.worker = std::thread([&w] { w.Work(); });
    return true;
}

bool ListingWriter::Wants(uint64_t stateNumber) const
{
    return m_impl->format.Wants(stateNumber);
}

// Hands over the rows in batch and leaves the caller an emptied or new one to fill. Without a
// worker the rows are formatted before this returns.
void ListingWriter::Take(RowBatch& batch)
{
    Impl& w = *m_impl;
    if (!w.worker.joinable())
    {
        w.Format(batch);
        return;
    }
    std::unique_lock lock(w.mutex);
    // A few batches go round, their buffers kept: a new one only while there are fewer.
    w.changed.wait(
        lock,
        [&] { return w.queue.size() < kBatchesInFlight && (!w.spare.empty() || w.batches < kBatches); });
    RowBatch next;
    if (!w.spare.empty())
    {
        next = std::move(w.spare.back());
        w.spare.pop_back();
    }
    else
        ++w.batches;
    // After the swap next holds the filled rows and goes into the queue, while the caller keeps
    // the spare along with its buffers.
    std::swap(batch, next);
    w.queue.push_back(std::move(next));
    lock.unlock();
    w.changed.notify_all();
}

void ListingWriter::Impl::Stop()
{
    // Lets Stop be called repeatedly: a joined worker is no longer joinable, and without a thread
    // there never was one.
    if (!worker.joinable())
        return;
    {
        // Set under the mutex, so the worker cannot miss the wake-up between testing its condition
        // and going to sleep.
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    worker.join();
}

// Drops only what is still in the buffer. Batches already queued are formatted by Stop first, and
// text already written stays written.
void ListingWriter::Abandon()
{
    m_impl->Stop();
    m_impl->buffer.clear();
}

bool ListingWriter::Finish(std::string& error)
{
    Impl& w = *m_impl;
    // Joining comes first: only then has the last queued row reached the spool or the buffer, and
    // only then may this thread touch them.
    w.Stop();
    if (w.error.empty() && !w.format.Finish(w.buffer, [&w](std::string& text) { return w.Flush(text); }))
        w.error = w.format.Error();
    w.Flush(w.buffer);
    // fwrite may merely have filled the stream's buffer, so a full disk can show up first in this
    // flush.
    if (w.out && w.error.empty() && std::fflush(w.out) != 0)
        w.error = std::string("cannot write the listing: ") + std::strerror(errno);
    error = w.error;
    return w.error.empty();
}

// Filled only when the writer has no file, and complete only after Finish.
const std::string& ListingWriter::Text() const
{
    return m_impl->kept;
}

// Splits a comma-separated list in which a name may be quoted to hold commas: A,"B ""x"", y" gives
// the names A and B "x", y. Names are added to the list as they are read, so a failure can leave
// earlier ones in it.
bool ParseLabelList(std::string_view text, std::vector<std::string>& names, std::string& error)
{
    size_t i = 0;
    while (true)
    {
        std::string name;
        if (i < text.size() && text[i] == '"')
        {
            for (++i;; ++i)
            {
                if (i == text.size())
                {
                    error = "\"" + std::string(text) + "\" has a quote that does not end";
                    return false;
                }
                // A quote closes the name unless another follows it. Of a doubled quote the first
                // is skipped and the second is kept as a character.
                if (text[i] == '"' && (i + 1 == text.size() || text[i + 1] != '"'))
                    break;
                if (text[i] == '"')
                    ++i;
                name += text[i];
            }
            ++i;
            if (i < text.size() && text[i] != ',')
            {
                error = "\"" + std::string(text) + "\": a quoted name must be followed by a comma";
                return false;
            }
        }
        else
        {
            // After the last comma find returns npos, which min turns into the end of the text.
            size_t end = std::min(text.find(',', i), text.size());
            name.assign(text.substr(i, end - i));
            i = end;
        }
        // Also catches an empty list and a trailing comma: in "A," the second round starts at the
        // end of the text and reads nothing.
        if (name.empty())
        {
            error = "\"" + std::string(text) + "\" has an empty name";
            return false;
        }
        names.push_back(std::move(name));
        if (i == text.size())
            return true;
        ++i; // the comma
    }
}

// Splits at the first equals sign, so the pattern may contain more of them: a=b=c is label a with
// pattern b=c. Neither part is checked here; Prepare looks up the label and compiles the pattern.
bool ParseFilter(std::string_view text, bool exclude, ListingOptions::Filter& filter, std::string& error)
{
    size_t eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0)
    {
        error = "\"" + std::string(text) + "\" is not LABEL=PATTERN";
        return false;
    }
    filter.label.assign(text.substr(0, eq));
    filter.pattern.assign(text.substr(eq + 1));
    filter.exclude = exclude;
    return true;
}

namespace
{

// A host that kept its whole capture, listed state by state through a writer.
bool ListKept(const Host& host, ListingWriter& writer, std::string& error)
{
    if (!writer.Begin(error))
        return false;
    RowBatch batch;
    for (size_t s = 0; s < host.StateCount(); ++s)
    {
        if (!writer.Wants(host.GetCapture().StateNumber(s)))
            continue;
        host.CopyRows(s, batch);
        // Tested between states, so a state's rows stay in one batch, which may therefore grow
        // past 4096.
        if (batch.rows.size() >= 4096)
            writer.Take(batch);
    }
    // Hands over the remainder, which may have no rows.
    writer.Take(batch);
    return writer.Finish(error);
}

} // namespace

// With no file the writer keeps the text in memory. If the options are refused, Begin fails before
// anything is kept and the result is empty.
std::string ListingText(const Host& host, const ListingOptions& options)
{
    ListingWriter writer(host, options, nullptr);
    std::string error;
    ListKept(host, writer, error);
    return writer.Text();
}

bool WriteListing(const Host& host, const ListingOptions& options, std::FILE* out)
{
    ListingWriter writer(host, options, out);
    std::string error;
    return ListKept(host, writer, error);
}

} // namespace lahost
