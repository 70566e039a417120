// The element index in document order, read straight from a document's record blocks, so that
// the index of a document and that of a parser built apart can be taken the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The checks themselves are not what a fuzz run should explore or pay coverage tracing for.
#if defined(__clang__)
#define XML_CHECKER_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define XML_CHECKER_UNTRACED
#endif

struct XmlRecordView
{
    int start, length, startTag, endTag;
    uint32_t flags;
    int parent, firstChild, next, prev;
    bool operator==(const XmlRecordView&) const = default;
};

// What one snapshot needs besides its result; kept between snapshots so that a fuzz run
// allocates nothing once its buffers have grown.
struct XmlSnapshotBuffers
{
    std::vector<int> order;  // record positions in document order
    std::vector<int> number; // document-order number by position, -1: not reached
    std::vector<XmlRecordView> records;
};

// The index's record blocks as a document keeps them: record p is entry p & 0xFFFF of block
// p >> 16; those below nextRecord and capacity, not marked free, are in use. No call leaves
// this function, so a fuzz run's coverage is the document's own.
template <typename Record>
XML_CHECKER_UNTRACED void XmlWalkRecords(const Record* const* blocks, int capacity, int nextRecord,
                                         uint32_t freeFlag, XmlSnapshotBuffers& b)
{
    size_t count = 0;
    if (capacity <= 0)
    {
        b.records.resize(0);
        return;
    }
    const int limit = nextRecord < capacity ? nextRecord : capacity;
    auto* const root = &blocks[0][0];
    if (b.order.size() < 64)
        b.order.resize(64);
    b.order[count++] = 0;
    // Document order; a cycle or a link to a dead record stops the walk and shows as a difference.
    for (int p = root->firstChild; p && count < 10000000;)
    {
        if (p <= 0 || p >= limit || (blocks[p >> 16][p & 0xFFFF].flags & freeFlag))
            break;
        const Record* r = &blocks[p >> 16][p & 0xFFFF];
        if (count == b.order.size())
            b.order.resize(2 * count);
        b.order[count++] = p;
        if (r->firstChild)
        {
            p = r->firstChild;
            continue;
        }
        p = 0;
        for (const Record* s = r; s;)
        {
            if (s->nextSibling)
            {
                p = s->nextSibling;
                break;
            }
            const int up = s->parent;
            s = up > 0 && up < limit && !(blocks[up >> 16][up & 0xFFFF].flags & freeFlag)
                    ? &blocks[up >> 16][up & 0xFFFF]
                    : nullptr;
        }
    }
    // Every position in the order names a record in use, so it lies below the next record number.
    const size_t numbers = static_cast<size_t>(nextRecord > 0 ? nextRecord : 1);
    if (b.number.size() < numbers)
        b.number.resize(numbers);
    int* const number = b.number.data();
    for (size_t i = 0; i < numbers; ++i)
        number[i] = -1;
    const int* const order = b.order.data();
    for (size_t i = 0; i < count; ++i)
        number[order[i]] = static_cast<int>(i);
    b.records.resize(count);
    XmlRecordView* const out = b.records.data();
    for (size_t i = 0; i < count; ++i)
    {
        const int p = order[i];
        const Record& r = blocks[p >> 16][p & 0xFFFF];
        const int links[4] = {p ? r.parent : 0, r.firstChild, r.nextSibling, r.prevSibling};
        int mapped[4];
        for (int k = 0; k < 4; ++k)
        {
            const int q = links[k];
            if (q == 0) // no link; the root's parent and a top element's both read 0
                mapped[k] = 0;
            else if (q >= 0 && static_cast<size_t>(q) < numbers && number[q] >= 0)
                mapped[k] = number[q];
            else
                mapped[k] = static_cast<int>(-1000 - static_cast<int64_t>(q));
        }
        out[i] = {r.start,   r.length,  r.StartTagLength(), r.EndTagLength(), r.flags,
                  mapped[0], mapped[1], mapped[2],          mapped[3]};
    }
}
