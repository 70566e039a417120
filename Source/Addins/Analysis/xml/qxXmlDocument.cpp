// The document object: its lifetime, copies and the element index that holds its records.
#include "qxXmlChars.h"
#include "qxXmlDocument.h"

#include <climits>
#include <cstring>

namespace
{
// This has to stay 1 << 16, because Rec finds a record with p >> 16 and p & 0xFFFF: record 70000
// is entry 4464 of segment 1.
constexpr int SEGMENT_RECORDS = 65536;
} // namespace

// The number of segments follows from the capacity alone: 65536 records give one, 65537 give two.
// Resetting the fields lets ReserveElements start again from an empty index and makes a second
// call harmless.
void qxXmlElementIndex::Free()
{
    int used = capacity == 0 ? 0 : ((capacity - 1) >> 16) + 1;
    for (int i = 0; i < used; ++i)
        delete[] segments[i];
    delete[] segments;
    segments = nullptr;
    capacity = 0;
    tableSize = 0;
}

qxXmlDocument::qxXmlDocument()
{
    SetText(nullptr);
    m_documentFlags = 0;
}

qxXmlDocument::qxXmlDocument(const WCHAR* text)
{
    SetText(text);
}

// CopyFrom frees the old index and saved positions first, so this relies on the default member
// initializers having left both empty.
qxXmlDocument::qxXmlDocument(const qxXmlDocument& other)
{
    CopyFrom(other);
}

qxXmlDocument& qxXmlDocument::operator=(const qxXmlDocument& other)
{
    // Copying onto itself would free the very records that are about to be read.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

qxXmlDocument::~qxXmlDocument()
{
    m_index.Free();
    delete m_saved;
}

void qxXmlDocument::CopyFrom(const qxXmlDocument& other)
{
    m_index.Free();
    delete m_saved;
    m_saved = nullptr;
    // Zero means no written tag: the copy does not take over the source's record of the tag
    // AddElement wrote last.
    m_written.position = 0;
    m_text = other.m_text;
    m_resultText = other.m_resultText;
    m_parent = other.m_parent;
    m_current = other.m_current;
    m_child = other.m_child;
    m_nextRecord = other.m_nextRecord;
    m_freeHead = other.m_freeHead;
    m_nodeType = other.m_nodeType;
    m_nodeOffset = other.m_nodeOffset;
    m_nodeLength = other.m_nodeLength;
    m_documentFlags = other.m_documentFlags;
    if (other.m_index.capacity > 0)
    {
        ReserveElements(other.m_index.capacity);
        for (int s = 0; s * SEGMENT_RECORDS < m_index.capacity; ++s)
        {
            // The last segment may be shorter than the others: a capacity of 70000 is copied as
            // 65536 and then 4464 records.
            int records = m_index.capacity - s * SEGMENT_RECORDS;
            std::memcpy(m_index.segments[s], other.m_index.segments[s],
                        sizeof(qxXmlElementRecord) *
                            static_cast<size_t>(records < SEGMENT_RECORDS ? records : SEGMENT_RECORDS));
        }
    }
    if (other.m_saved)
    {
        m_saved = new qxXmlSavedPositions;
        for (int b = 0; b < qxXmlSavedPositions::BUCKETS; ++b)
        {
            // Adding through the address of the last link keeps each chain in the source's order,
            // and entries stay in the bucket they had, so no name is hashed again.
            qxXmlSavedPosition** tail = &m_saved->buckets[b];
            for (const qxXmlSavedPosition* s = other.m_saved->buckets[b]; s; s = s->next)
            {
                *tail = new qxXmlSavedPosition{s->name, s->parent, s->current, s->child, s->flags, nullptr};
                tail = &(*tail)->next;
            }
        }
    }
}

qxXmlSavedPositions::~qxXmlSavedPositions()
{
    for (qxXmlSavedPosition* head : buckets)
        while (head)
        {
            qxXmlSavedPosition* next = head->next;
            delete head;
            head = next;
        }
}

void qxXmlDocument::SetText(const WCHAR* text)
{
    m_text = text ? text : u"";
    // Report stores a message only while this is empty, so it has to be cleared before the new
    // text is parsed.
    m_resultText.Empty();
    Parse();
}

bool qxXmlDocument::IsWellFormed() const
{
    if (m_index.capacity == 0)
        return false;
    // Record 0 stands for the whole document, and its children are the top-level elements. There
    // must be exactly one: a first child without a next sibling.
    const qxXmlElementRecord& root = Rec(0);
    return !(root.flags & XML_REC_NOT_WELL_FORMED) && root.firstChild != 0 &&
           Rec(root.firstChild).nextSibling == 0;
}

// A count of 0 asks for half as many records again as are in use. The index never shrinks here,
// and a large request may be cut down, so the result is true even when count was not reached;
// AllocateElement therefore compares the capacity itself.
bool qxXmlDocument::ReserveElements(int count)
{
    if (count == 0)
    {
        int64_t grown = static_cast<int64_t>(m_nextRecord) + m_nextRecord / 2;
        count = grown > INT_MAX ? INT_MAX : static_cast<int>(grown);
    }
    if (count <= m_index.capacity)
        return true;
    int last = m_index.capacity == 0 ? 0 : (m_index.capacity - 1) >> 16;
    int target = (count - 1) >> 16;
    if (target > last + 1)
    {
        // Never more than one new segment at a time.
        target = last + 1;
        count = (last + 2) * SEGMENT_RECORDS;
    }
    if (m_index.tableSize <= target)
    {
        // The trailing () nulls the entries, so resize can delete a segment that was never
        // allocated.
        int size = target * 2 + 4;
        auto** table = new qxXmlElementRecord*[size]();
        for (int i = 0; i < m_index.tableSize; ++i)
            table[i] = m_index.segments[i];
        delete[] m_index.segments;
        m_index.segments = table;
        m_index.tableSize = size;
    }
    auto resize = [this](int segment, int records, int keep)
    {
        auto* block = new qxXmlElementRecord[records];
        if (keep > 0)
            std::memcpy(block, m_index.segments[segment],
                        sizeof(qxXmlElementRecord) * static_cast<size_t>(keep));
        // References into the old block end here, so a caller must take them only after
        // allocating, as AddElement does.
        delete[] m_index.segments[segment];
        m_index.segments[segment] = block;
    };
    // A segment must be full before the next one begins. Going from 1000 to 70000 records, segment
    // 0 grows to 65536 and keeps its 1000, then segment 1 gets 4464.
    int lastLength = m_index.capacity - last * SEGMENT_RECORDS;
    if (target > last && lastLength < SEGMENT_RECORDS)
        resize(last, SEGMENT_RECORDS, lastLength);
    resize(target, count - target * SEGMENT_RECORDS, target == last ? lastLength : 0);
    m_index.capacity = count;
    return true;
}

// Records come back zeroed: a caller that forgets a word must not see an old free mark or
// links of a removed element.
int qxXmlDocument::AllocateElement()
{
    if (m_freeHead != 0)
    {
        // Removed records are chained through nextSibling, with 0 as the end; the link must be
        // read before the record is cleared.
        int p = m_freeHead;
        m_freeHead = Rec(p).nextSibling;
        std::memset(&Rec(p), 0, sizeof(qxXmlElementRecord));
        return p;
    }
    if (m_nextRecord >= m_index.capacity)
    {
        ReserveElements(0);
        // Growth by half adds nothing when m_nextRecord is 0 or 1, so one more record is then
        // asked for outright.
        if (m_nextRecord >= m_index.capacity)
            ReserveElements(m_nextRecord == INT_MAX ? INT_MAX : m_nextRecord + 1);
        if (m_nextRecord >= m_index.capacity)
            return 0; // the record numbers are used up
    }
    std::memset(&Rec(m_nextRecord), 0, sizeof(qxXmlElementRecord));
    return m_nextRecord++;
}
