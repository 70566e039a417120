// The streaming host: rows leave for the sink once the decode is past their look-back, so that
// memory does not grow with the texts. Texts are final when the decode moves on from their state
// (they go to the current state only); they wait in a spool, in state order, until their rows
// are listed. Values of line 0 stay for the whole capture, since later states read them back.
#include "host/host.h"

#include "spool.h"
#include "store.h"

#include <platform/unicode.h>

#include <algorithm>
#include <deque>

namespace lahost
{

namespace
{

// What the spool holds for each state with texts: this header, an entry for each text, then
// the characters the entries point into, so that a state goes in and comes out in few copies.
struct TextBlock
{
    uint64_t state;
    uint32_t texts;
    uint32_t chars;
};

struct TextEntry
{
    uint32_t line;
    uint32_t created;
    uint32_t offset; // into the block's characters
    uint32_t length;
};

// A batch goes to the sink at about this size, so that the formatting can overlap the decode;
// smaller ones cost a wake-up of the formatting thread more often than they save.
constexpr size_t kBatchRows = 16384;
constexpr size_t kBatchChars = size_t{1} << 20;

// A new row's cells, none of them written.
RowBatch::Cell* AddRow(RowBatch& batch, size_t state, unsigned line, size_t created)
{
    batch.rows.push_back(RowBatch::Row{state, line});
    RowBatch::Cell* cells = batch.cells.Extend(created);
    std::fill_n(cells, created, RowBatch::Cell{});
    return cells;
}

} // namespace

struct Host::Stream
{
    explicit Stream(size_t textMemory) : texts(textMemory) {}
    RowSink* sink;
    uint64_t lookBack;
    // The current state's texts: a rewrite points its entry at the new characters (the old ones
    // go with the block, unread), moving on sends the block to the spool.
    std::vector<TextEntry> pending;
    TextChars pendingText;
    uint64_t pendingChars = 0; // of the entries, the replaced ones not counted
    Spool texts;
    uint64_t waitingChars = 0; // in the spool
    // The spool's blocks, oldest first: their state, their bytes, and their characters of text.
    struct Block
    {
        size_t state;
        uint64_t bytes;
        uint64_t chars;
    };
    std::deque<Block> blocks;
    // The listed states from heldFrom on wait to be handed over in one batch (their texts in it
    // already): their rows.
    size_t heldFrom = 0;
    size_t heldRows = 0;
    RowBatch batch;
};

void Host::Deleter::operator()(Stream* stream) const
{
    delete stream;
}

uint64_t Host::LookBack() const
{
    return m_stream ? m_stream->lookBack : kWholeCapture;
}

bool Host::StreamRows(RowSink& sink, uint64_t lookBack, std::string& error)
{
    if (m_stream)
    {
        error = "the host is streaming already";
        return false;
    }
    auto stream = std::unique_ptr<Stream, Deleter>(new Stream(m_options.textMemory));
    stream->sink = &sink;
    stream->lookBack = lookBack;
    for (size_t i = 0; i < m_data.size(); ++i)
    {
        LabelData& data = m_data[i];
        if (data.kind != LabelKind::Text)
            continue;
        // Texts written before (at the current state, the only one they can go to) wait as the
        // current state's; the kept store goes.
        for (size_t state = 0; state < data.texts.size(); ++state)
        {
            std::u16string_view text;
            for (unsigned line = 0; line <= ExtraLines(state); ++line)
            {
                if (!GetText(static_cast<DWORD>(i + 1), state, line, text))
                    continue;
                if (state != m_current)
                {
                    error = "texts were written to states other than the current one before streaming";
                    return false;
                }
                stream->pending.push_back(TextEntry{line, static_cast<uint32_t>(data.created),
                                                    static_cast<uint32_t>(stream->pendingText.size()),
                                                    static_cast<uint32_t>(text.size())});
                stream->pendingText.append(text);
                stream->pendingChars += text.size();
            }
        }
        data.texts = {};
        data.moreTexts = {};
        data.pool = {};
    }
    m_stream = std::move(stream);
    m_listedEnd = 0;
    return true;
}

bool Host::StreamText(LabelData& data, std::u16string_view text, DWORD line)
{
    Stream& st = *m_stream;
    TextEntry* slot = nullptr;
    for (TextEntry& entry : st.pending)
    {
        if (entry.created == static_cast<uint32_t>(data.created) && entry.line == line)
            slot = &entry;
    }
    const uint64_t replaced = slot ? slot->length : 0;
    if (st.waitingChars + st.pendingChars - replaced + text.size() > m_options.textCapacity)
        return Fail("capacity: the host holds at most " + std::to_string(m_options.textCapacity) +
                    " characters of text waiting for their rows; state " +
                    std::to_string(m_capture.StateNumber(m_current)) + " went beyond it");
    if (st.pendingText.size() + text.size() > RowBatch::kUnwritten - 1)
        return Fail("capacity: the texts of state " + std::to_string(m_capture.StateNumber(m_current)) +
                    " exceed the 4294967294 characters a row can hold");
    if (!slot)
        slot = &st.pending.emplace_back(TextEntry{line, static_cast<uint32_t>(data.created), 0, 0});
    st.pendingChars += text.size() - replaced;
    slot->offset = static_cast<uint32_t>(st.pendingText.size());
    slot->length = static_cast<uint32_t>(text.size());
    st.pendingText.append(text);
    return true;
}

void Host::FinishTexts()
{
    Stream& st = *m_stream;
    if (st.pending.empty())
        return;
    const TextBlock block{m_current, static_cast<uint32_t>(st.pending.size()),
                          static_cast<uint32_t>(st.pendingText.size())};
    if (!st.texts.Write(&block, sizeof block) ||
        !st.texts.Write(st.pending.data(), st.pending.size() * sizeof(TextEntry)) ||
        !st.texts.Write(st.pendingText.data(), st.pendingText.size() * sizeof(char16_t)))
        Fail("capacity: the texts waiting for their rows do not fit: " + st.texts.Error());
    st.blocks.push_back(Stream::Block{m_current,
                                      sizeof block + st.pending.size() * sizeof(TextEntry) +
                                          st.pendingText.size() * sizeof(char16_t),
                                      st.pendingChars});
    st.waitingChars += st.pendingChars;
    st.pending.clear();
    st.pendingText.clear();
    st.pendingChars = 0;
}

void Host::Advance(size_t state)
{
    if (state < m_current)
    {
        Fail("internal error: streaming, state " + std::to_string(m_capture.StateNumber(state)) +
             " was decoded after a later one");
        return;
    }
    if (state != m_current)
        FinishTexts();
    if (state > m_stream->lookBack)
        ListStatesBefore(state - static_cast<size_t>(m_stream->lookBack));
}

void Host::CopyValues(size_t state, unsigned line, RowBatch::Cell* cells) const
{
    for (size_t i : m_valueLabels)
    {
        const LabelData& data = m_data[i];
        const ValueCell* cell = line == 0 ? &data.values[state] : data.moreValues.Find(CellKey(state, line));
        if (cell)
        {
            RowBatch::Cell& out = cells[data.created];
            out.value = cell->value;
            out.flags = cell->flags;
        }
    }
}

// Listing a state is cheap here: its rows wait, as they are held, until a batch of them goes
// to the sink, which makes the rows beside the decode. Its texts leave the spool for the batch.
void Host::ListStatesBefore(size_t end)
{
    Stream& st = *m_stream;
    end = std::min(end, m_states);
    for (size_t state = m_listedEnd; state < end; ++state)
    {
        if (!st.blocks.empty() && st.blocks.front().state == state)
        {
            const Stream::Block block = st.blocks.front();
            st.blocks.pop_front();
            st.waitingChars -= block.chars;
            // A batch's texts are placed in 32 bits of characters.
            const uint64_t units = block.bytes / sizeof(char16_t);
            if (st.heldFrom < state && st.batch.chars.size() + units > RowBatch::kUnwritten - 1)
                HandOver(state);
            const size_t at = st.batch.chars.size();
            if (at + units > RowBatch::kUnwritten - 1)
            {
                Fail("capacity: the texts of state " + std::to_string(m_capture.StateNumber(state)) +
                     " exceed the 4294967294 characters a row can hold");
                DropTexts(block.bytes);
            }
            else if (!st.texts.Read(st.batch.chars.Extend(static_cast<size_t>(units)),
                                    static_cast<size_t>(block.bytes)))
            {
                // The state lists without its texts; the host stops at its error.
                st.batch.chars.Truncate(at);
                Fail("capacity: the texts waiting for their rows cannot be read back: " + st.texts.Error());
            }
        }
        st.heldRows += ExtraLines(state) + 1;
        if (st.heldRows >= kBatchRows || st.batch.chars.size() >= kBatchChars)
            HandOver(state + 1);
    }
    m_listedEnd = std::max(m_listedEnd, end);
}

// Out of the spool all the same, so that the next state reads its own.
void Host::DropTexts(uint64_t bytes)
{
    char scratch[4096];
    while (bytes > 0)
    {
        const size_t some = static_cast<size_t>(std::min<uint64_t>(bytes, sizeof scratch));
        if (!m_stream->texts.Read(scratch, some))
            break;
        bytes -= some;
    }
}

// The held states before end go to the sink, with the cells of their further lines and their
// texts; what they held is given up.
void Host::HandOver(size_t end)
{
    Stream& st = *m_stream;
    RowBatch& batch = st.batch;
    batch.held = true;
    batch.from = st.heldFrom;
    batch.to = end;
    const uint64_t key = CellKey(end, 0);
    for (size_t i : m_valueLabels)
    {
        LabelData& data = m_data[i];
        batch.lineCellsFrom.push_back(batch.lineCells.size());
        data.moreValues.ForEachBefore(
            key,
            [&](uint64_t k, const ValueCell& cell) {
                batch.lineCells.push_back(RowBatch::LineCell{k, cell.value, cell.flags});
            });
        // Further lines of listed states are read and written no more.
        data.moreValues.DropBefore(key);
        if (!data.secondWords.Empty())
            data.secondWords.DropBefore(key);
    }
    st.heldFrom = end;
    st.heldRows = 0;
    if (!st.sink->MakesRows())
        MakeRows(batch);
    st.sink->Take(batch);
    batch.Clear();
}

void Host::MakeRows(RowBatch& batch) const
{
    if (!batch.held)
        return;
    batch.held = false;
    // What the rows need of the host, taken once: the decode thread writes beside these members
    // for every state, and reading them for every row would pull their cache lines back and forth.
    const RowSink& sink = *m_stream->sink;
    const size_t created = m_createdCount;
    const uint16_t* const extraLines = m_extraLines.data();
    const int stateColumn = m_capture.StateColumn();
    const CaptureColumn* const numbers =
        stateColumn < 0 ? nullptr : &m_capture.Columns()[static_cast<size_t>(stateColumn)];
    struct ValueLabel
    {
        const ValueCell* values;
        size_t created;
    };
    std::vector<ValueLabel> valueLabels;
    for (size_t i : m_valueLabels)
        valueLabels.push_back(ValueLabel{m_data[i].values.data(), static_cast<size_t>(m_data[i].created)});
    std::vector<size_t> next = batch.lineCellsFrom; // of each value label
    const char16_t* const chars = batch.chars.data();
    const size_t charCount = batch.chars.size();
    size_t at = 0; // the next text block, in characters
    for (size_t state = batch.from; state < batch.to; ++state)
    {
        const bool wanted = sink.Wants(numbers ? numbers->Get(state) : state);
        const size_t firstRow = batch.rows.size();
        const unsigned lines = extraLines[state];
        for (unsigned line = 0; wanted && line <= lines; ++line)
        {
            RowBatch::Cell* cells = AddRow(batch, state, line, created);
            for (size_t v = 0; v < valueLabels.size(); ++v)
            {
                RowBatch::Cell& out = cells[valueLabels[v].created];
                if (line == 0)
                {
                    out.value = valueLabels[v].values[state].value;
                    out.flags = valueLabels[v].values[state].flags;
                    continue;
                }
                const size_t end = v + 1 < next.size() ? batch.lineCellsFrom[v + 1] : batch.lineCells.size();
                const uint64_t key = CellKey(state, line);
                while (next[v] < end && batch.lineCells[next[v]].key < key)
                    ++next[v];
                if (next[v] < end && batch.lineCells[next[v]].key == key)
                {
                    out.value = batch.lineCells[next[v]].value;
                    out.flags = batch.lineCells[next[v]].flags;
                }
            }
        }
        // The state's texts, when the next block is its: a header, its entries, their characters.
        if (at + sizeof(TextBlock) / sizeof(char16_t) > charCount)
            continue;
        TextBlock block;
        std::memcpy(&block, chars + at, sizeof block);
        if (block.state != state)
            continue;
        const size_t entries = at + sizeof block / sizeof(char16_t);
        const size_t texts = entries + size_t{block.texts} * sizeof(TextEntry) / sizeof(char16_t);
        if (texts + block.chars > charCount)
            break;
        at = texts + block.chars;
        for (uint32_t e = 0; wanted && e < block.texts; ++e)
        {
            TextEntry entry;
            std::memcpy(&entry, chars + entries + e * sizeof(TextEntry) / sizeof(char16_t), sizeof entry);
            if (entry.line > lines || entry.created >= created ||
                uint64_t{entry.offset} + entry.length > block.chars)
                continue;
            RowBatch::Cell& cell = batch.cells.data()[(firstRow + entry.line) * created + entry.created];
            cell.value = static_cast<uint32_t>(texts + entry.offset);
            cell.length = entry.length;
        }
    }
}

bool Host::FinishRows()
{
    if (!m_stream)
        return m_error.empty();
    FinishTexts();
    ListStatesBefore(m_states);
    if (m_stream->heldFrom < m_listedEnd)
        HandOver(m_listedEnd);
    return m_error.empty();
}

void Host::CopyRows(size_t state, RowBatch& batch) const
{
    if (state >= m_states)
        return;
    const unsigned lines = ExtraLines(state);
    for (unsigned line = 0; line <= lines; ++line)
    {
        RowBatch::Cell* cells = AddRow(batch, state, line, m_createdCount);
        CopyValues(state, line, cells);
        for (size_t i = 0; i < m_data.size(); ++i)
        {
            std::u16string_view text;
            if (m_data[i].kind != LabelKind::Text || !GetText(static_cast<DWORD>(i + 1), state, line, text))
                continue;
            RowBatch::Cell& cell = cells[m_data[i].created];
            cell.value = static_cast<uint32_t>(batch.chars.size());
            cell.length = static_cast<uint32_t>(text.size());
            batch.chars.append(text);
        }
    }
}

size_t Host::MemoryBytes() const
{
    size_t bytes = m_extraLines.capacity() * sizeof(uint16_t) + m_data.capacity() * sizeof(LabelData);
    for (const LabelData& data : m_data)
    {
        bytes += data.values.size() * sizeof(ValueCell) + data.moreValues.MemoryBytes() +
                 data.secondWords.MemoryBytes() + data.texts.capacity() * sizeof(TextRef) +
                 data.moreTexts.MemoryBytes();
        for (const std::u16string& chunk : data.pool)
            bytes += chunk.capacity() * sizeof(char16_t);
    }
    if (m_stream)
    {
        const Stream& st = *m_stream;
        bytes += st.texts.MemoryBytes() + st.blocks.size() * sizeof(Stream::Block) +
                 st.batch.lineCells.capacity() * sizeof(RowBatch::LineCell) +
                 st.batch.rows.capacity() * sizeof(RowBatch::Row) +
                 st.batch.cells.capacity() * sizeof(RowBatch::Cell) +
                 st.batch.chars.capacity() * sizeof(char16_t);
        bytes += st.pending.capacity() * sizeof(TextEntry) + st.pendingText.capacity() * sizeof(char16_t);
    }
    return bytes;
}

} // namespace lahost
