// XML document: one UTF-16 text plus an index of its elements. There is no object tree; the
// records say where each element's tags lie in the text and how elements are linked.
#pragma once

#include <platform/cstring.h>
#include <platform/wcrt.h>

#include <cstdint>
#include <string>
#include <vector>

// Node types returned by the scanner and used for the current node.
enum : int
{
    XML_NODE_END_OF_TEXT = -2,
    XML_NODE_ERROR = -1,
    XML_NODE_END_TAG = 0,
    XML_NODE_ELEMENT = 1,
    XML_NODE_TEXT = 2,
    XML_NODE_WHITESPACE = 4,
    XML_NODE_CDATA = 8,
    XML_NODE_PI = 16,
    XML_NODE_COMMENT = 32,
    XML_NODE_DOCTYPE = 64,
};

// Record flags.
enum : uint32_t
{
    XML_REC_LEVEL_MASK = 0xFFFF,
    XML_REC_FREE = 0x20000,
    XML_REC_FIRST_CHILD = 0x80000,
    XML_REC_NO_END_TAG = 0x100000,
    XML_REC_NOT_WELL_FORMED = 0x800000,
};

// Widths of the packed record words.
constexpr int XML_MAX_START_TAG = 0x3FFFFF;
constexpr int XML_MAX_END_TAG = 0x3FF;
constexpr int XML_MAX_LEVEL = 0xFFFF;

// AddElement flags.
enum : unsigned
{
    XML_ADD_CDATA = 1,
    XML_ADD_NO_LINE_BREAKS = 2,
    XML_ADD_SPACE_BEFORE_SLASH = 4,
    XML_ESCAPE_KEEP_REFERENCES = 8,
    XML_ADD_NO_END_TAG = 16,
    XML_ESCAPE_QUOTES = 0x100,
    XML_ADD_REPLACE_CONTENT = 0x1000,
    XML_ADD_BEFORE = 0x2000,
    XML_ADD_AS_CHILD = 0x4000,
};

constexpr uint32_t XML_NODE_EMPTY_ELEMENT = 0x10000;
constexpr uint32_t XML_DOC_CHANGED = 2;

struct qxXmlElementRecord
{
    int32_t start;
    int32_t length;
    uint32_t tagLengths; // bits 0-21 start tag, bits 22-31 end tag
    uint32_t flags;
    int32_t parent;
    int32_t firstChild;
    int32_t nextSibling;
    int32_t prevSibling; // a first child's names its parent's last child

    int StartTagLength() const { return static_cast<int>(tagLengths & 0x3FFFFF); }
    int EndTagLength() const { return static_cast<int>(tagLengths >> 22); }
    int Level() const { return static_cast<int>(flags & XML_REC_LEVEL_MASK); }
    void SetTagLengths(int startTag, int endTag)
    {
        tagLengths = (static_cast<uint32_t>(startTag) & 0x3FFFFF) | (static_cast<uint32_t>(endTag) << 22);
    }
    void SetLevel(int level)
    {
        flags = (flags & ~XML_REC_LEVEL_MASK) | (static_cast<uint32_t>(level) & 0xFFFF);
    }
};
static_assert(sizeof(qxXmlElementRecord) == 32);

struct qxXmlElementIndex
{
    qxXmlElementRecord** segments = nullptr;
    int capacity = 0;  // records the allocated segments hold
    int tableSize = 0; // entries of the segment table
    void Free();
};

struct qxXmlNodeInfo
{
    int type = 0;
    int start = 0;
    int length = 0;
    uint32_t flags = 0;
    CString name;

    qxXmlNodeInfo() = default;
    explicit qxXmlNodeInfo(uint32_t f) : flags(f) {}
};

class qxXmlNodeInfoStack
{
public:
    qxXmlNodeInfoStack() = default;
    ~qxXmlNodeInfoStack() { delete[] m_entries; }
    qxXmlNodeInfoStack(const qxXmlNodeInfoStack&) = delete;
    qxXmlNodeInfoStack& operator=(const qxXmlNodeInfoStack&) = delete;

    void Push();
    void Pop()
    {
        if (m_top >= 0)
            --m_top;
    }
    qxXmlNodeInfo& Top() { return m_entries[m_top]; }
    qxXmlNodeInfo& At(int index) { return m_entries[index]; }
    int TopIndex() const { return m_top; }
    int Capacity() const { return m_capacity; }

private:
    qxXmlNodeInfo* m_entries = nullptr;
    int m_capacity = 0;
    int m_top = -1;
};

bool XmlSkipWhitespace(const WCHAR* text, int& offset);

// One attribute name of a start tag and what FindAttribute gives for it when it is the first to
// match: its value (quotes excluded), or none.
struct qxXmlAttributeEntry
{
    int nameStart;
    int nameEnd;
    int valueStart;
    int valueEnd;
    bool valueMissing;
};

class qxXmlTokenizer
{
public:
    qxXmlTokenizer(const CString& text, int position, uint32_t flags)
        : m_text(text.GetString()), m_length(text.GetLength()), m_position(position), m_flags(flags)
    {
    }

    bool NextToken();
    CString GetTokenText() const;
    bool MatchName(const WCHAR* name) const;
    int ParseNode(qxXmlNodeInfo& node);
    bool FindAttribute(const WCHAR* name, int index);
    // Every attribute name FindAttribute would try in turn, each with its answer, in one pass.
    void ListAttributes(std::vector<qxXmlAttributeEntry>& entries);
    // MatchName against a name token listed before.
    static bool MatchesName(const WCHAR* text, int start, int end, const WCHAR* name);

    int TokenStart() const { return m_tokenStart; }
    int TokenEnd() const { return m_tokenEnd; }
    int TokenLength() const { return m_tokenEnd - m_tokenStart + 1; }
    int Position() const { return m_position; }
    void SetPosition(int position) { m_position = position; }
    // Scanning stops here as at the end of the text.
    void SetLimit(int end)
    {
        if (end >= 0 && end < m_length)
            m_length = end;
    }
    int Limit() const { return m_length; }
    // Past the tag name as the node scanner reads it, so that a name holding '?', '!' or '='
    // is not taken for the end of the tag or for an attribute.
    void SkipTagName();
    // After FindAttribute: whether the value had quotes, and where the attribute's name lies.
    bool TokenQuoted() const { return (m_flags & 0x8000) != 0; }
    // Whether an error node's name says what is wrong. Only a parse keeps such a message, and
    // only its first, so the other readers of nodes leave them unwritten.
    void SetErrorMessages(bool on) { m_errorMessages = on; }
    bool ValueMissing() const { return m_valueMissing; }
    int AttributeNameStart() const { return m_nameStart; }
    int AttributeNameEnd() const { return m_nameEnd; }

private:
    // One node being scanned; its kinds each have a scanner of their own.
    struct NodeScan;

    WCHAR At(int i) const { return i >= 0 && i < m_length ? m_text[i] : 0; }
    // The pieces of an attribute scan, shared by FindAttribute and ListAttributes: where a quoted
    // value opened at open closes (m_length when it does not), and the ends, one past their last
    // character, of an unquoted value and of a name beginning at from.
    int QuotedValueEnd(int open) const;
    int BareValueEnd(int from) const;
    int AttributeNameEnd(int from) const;
    void SetError(qxXmlNodeInfo& node, const WCHAR* format);
    int ScanText(qxXmlNodeInfo& node);
    void ReadOpener(qxXmlNodeInfo& node, NodeScan& scan);
    void ReadBangOpener(qxXmlNodeInfo& node, NodeScan& scan);
    void ReadNodeName(qxXmlNodeInfo& node, NodeScan& scan);
    int ScanStartTag(qxXmlNodeInfo& node, NodeScan& scan);
    int ScanError(qxXmlNodeInfo& node, NodeScan& scan, bool quoteAware);
    int ScanToClosing(qxXmlNodeInfo& node, NodeScan& scan);
    int ScanDoctype(qxXmlNodeInfo& node, NodeScan& scan);
    int EndNode(qxXmlNodeInfo& node, int type, int end);
    int Unterminated(qxXmlNodeInfo& node, const NodeScan& scan);

    int m_tokenStart = 0;
    int m_tokenEnd = -1;
    const WCHAR* m_text;
    int m_length;
    int m_position;
    uint32_t m_flags;
    int m_nameStart = 0;
    int m_nameEnd = -1;
    bool m_valueMissing = false;
    bool m_nameSkipped = false;
    bool m_errorMessages = true;
};

CString XmlEscapeText(const WCHAR* text, unsigned flags);
// What XmlEscapeText(text, XML_ESCAPE_QUOTES) gives, measured and written in place.
int XmlEscapedValueLength(const WCHAR* text);
WCHAR* XmlWriteEscapedValue(WCHAR* out, const WCHAR* text);
// The same for a text of a length known before.
WCHAR* XmlWriteEscapedValue(WCHAR* out, const WCHAR* text, int length);
CString XmlUnescapeText(const WCHAR* text, int length);
CString XmlWrapCData(const WCHAR* text);

// Named saved positions: a small hash table, emptied by every parse.
struct qxXmlSavedPosition
{
    CString name;
    int parent;
    int current;
    int child;
    uint32_t flags;
    qxXmlSavedPosition* next;
};
struct qxXmlSavedPositions
{
    static constexpr int BUCKETS = 7;
    qxXmlSavedPosition* buckets[BUCKETS] = {};
    qxXmlSavedPositions() = default;
    qxXmlSavedPositions(const qxXmlSavedPositions&) = delete;
    qxXmlSavedPositions& operator=(const qxXmlSavedPositions&) = delete;
    ~qxXmlSavedPositions();
};

// The attributes of the start tag read last, listed once for its lookups: the settings read one
// element's attributes one after another. The tag's text is kept, so that a lookup finds the
// list still good by comparing the text, whatever edits came between.
struct qxXmlAttributeList
{
    int position = 0; // 0: none
    int start = 0;
    std::u16string tag;
    std::vector<qxXmlAttributeEntry> entries;
};

// The start tag that AddElement wrote last, for as long as nothing else has changed the text or
// the index: what a scan of it would find is known, so a new attribute goes in before its close
// without one. Settings answers are built that way, attribute after attribute.
struct qxXmlWrittenTag
{
    int position = 0;       // 0: none
    int close = 0;          // characters from the end of the last attribute to the end of the tag
    bool last = false;      // no element follows it in the text: a new attribute moves none
    std::vector<int> names; // each attribute's name: its offset from the tag's '<', then its length
};

class qxXmlDocument
{
public:
    qxXmlDocument();
    explicit qxXmlDocument(const WCHAR* text);
    qxXmlDocument(const qxXmlDocument& other);
    qxXmlDocument& operator=(const qxXmlDocument& other);
    ~qxXmlDocument();

    void SetText(const WCHAR* text);
    bool Parse();
    bool IsWellFormed() const;
    bool ReserveElements(int count);
    int AllocateElement();
    int ParseElements(int parent, qxXmlTokenizer& cursor);

    const CString& GetText() const { return m_text; }
    const CString& GetResultText() const { return m_resultText; }
    uint32_t GetDocumentFlags() const { return m_documentFlags; }
    void ClearChangedFlag() { m_documentFlags &= ~XML_DOC_CHANGED; }
    int GetParentPosition() const { return m_parent; }
    int GetCurrentPosition() const { return m_current; }
    int GetChildPosition() const { return m_child; }
    int GetCurrentNodeType() const { return m_nodeType; }
    int GetNextRecordNumber() const { return m_nextRecord; }
    int GetRecordCapacity() const { return m_index.capacity; }
    // The record blocks themselves, for a check that walks the index apart from the document:
    // record p is entry p & 0xFFFF of block p >> 16.
    const qxXmlElementRecord* const* GetRecordBlocks() const { return m_index.segments; }
    // Null for a position that names no record in use.
    const qxXmlElementRecord* GetElementRecord(int position) const
    {
        if (position == 0)
            return m_index.capacity > 0 ? &Rec(0) : nullptr;
        return IsElement(position) ? &Rec(position) : nullptr;
    }

    // Navigation.
    void SetPositions(int parent, int current, int child);
    int FindElementUnder(int parent, int after, const WCHAR* name);
    bool FindElement(const WCHAR* name);
    bool FindChildElement(const WCHAR* name);
    bool EnterElement();
    bool LeaveElement();
    CString GetTagNameAt(int position) const;
    CString GetNodeName() const;

    // Attributes.
    bool GetAttributeAt(int position, const WCHAR* name, CString& value) const;
    bool GetAttribute(const WCHAR* name, CString& value) const
    {
        return GetAttributeAt(m_current, name, value);
    }
    bool SetAttributeAt(int position, const WCHAR* name, const WCHAR* value);
    bool SetAttribute(const WCHAR* name, const WCHAR* value)
    {
        return SetAttributeAt(m_current, name, value);
    }
    bool SetChildAttribute(const WCHAR* name, const WCHAR* value);
    bool SetAttributeIntAt(int position, const WCHAR* name, int value);

    // Editing.
    bool AddElement(const WCHAR* name, const WCHAR* value, unsigned flags);
    bool AddChildElement(const WCHAR* name, const WCHAR* value, unsigned flags)
    {
        return AddElement(name, value, flags | XML_ADD_AS_CHILD);
    }
    int InsertElementMarkup(int parent, int& after, qxXmlNodeInfo& node);
    void LinkElement(int parent, int after, int element);
    void ReplaceText(int offset, int length, const CString& text);
    void AdjustOffsets(int position, int delta, bool skipChildren);
    // The element's ancestors, the root included, grow by delta.
    void GrowAncestors(int position, int delta);
    void AdjustForTagEdit(int parent, int child, int delta);

    // Operations offered beside the ones the settings use.
    CString GetChildTagName() const { return GetTagNameAt(m_child); }
    bool GetChildAttribute(const WCHAR* name, CString& value) const
    {
        value.Empty();
        return m_child != 0 && GetAttributeAt(m_child, name, value);
    }
    bool GetAttributeName(int index, CString& name) const;
    bool GetAttributeOffsets(const WCHAR* name, int& nameOffset, int& valueOffset, int& valueLength) const;
    bool GetElementText(int position, CString& text) const;
    bool GetData(CString& text) const;
    bool FindElementText(const WCHAR* name, CString& text);
    CString GetContentMarkup(int position) const;
    CString GetElementMarkup(int position) const;
    bool SetElementText(int position, const WCHAR* text, bool asCData);
    bool SetData(const WCHAR* text, bool asCData);
    bool SetElementInt(int position, int value);
    bool AddElementInt(const WCHAR* name, int value, unsigned flags);
    bool AddElementUInt64(const WCHAR* name, uint64_t value, unsigned flags);
    bool AddElementInt64(const WCHAR* name, int64_t value, unsigned flags);
    bool RemoveAttributeAt(int position, const WCHAR* name);
    bool RemoveElement(int position);
    bool SetContentMarkup(int position, const WCHAR* markup);
    bool FindNode();
    bool FindPreviousElement(const WCHAR* name);
    CString GetElementPath(int position) const;
    void SavePositions(const WCHAR* name);
    bool RestorePositions(const WCHAR* name);
    bool SearchDepthFirst(const WCHAR* name);
    bool SearchBreadthFirst(const WCHAR* name);
    bool ReadFile(const WCHAR* path);
    bool WriteFile(const WCHAR* path, bool utf16, bool byteOrderMark);

private:
    qxXmlElementRecord& Rec(int p) { return m_index.segments[p >> 16][p & 0xFFFF]; }
    const qxXmlElementRecord& Rec(int p) const { return m_index.segments[p >> 16][p & 0xFFFF]; }
    bool IsElement(int p) const
    {
        return p > 0 && p < m_nextRecord && p < m_index.capacity && !(Rec(p).flags & XML_REC_FREE);
    }
    struct ElementParse;
    bool OpenParsedElement(ElementParse& parse, const qxXmlNodeInfo& node);
    void CloseByEndTag(ElementParse& parse, const qxXmlNodeInfo& node, const qxXmlTokenizer& cursor);
    void CloseOpenElements(ElementParse& parse);
    void SetResult(const CString& message);
    // Only the first message of a parse is kept, so later ones are not even formatted.
    template <typename... Args> void Report(const WCHAR* format, const Args&... args)
    {
        if (m_resultText.IsEmpty())
            m_resultText.Format(format, args...);
    }
    void CloseUnended(int parent, int element);
    int NextInDocumentOrder(int p, bool enterChildren, int bound) const;
    bool MatchesTagName(int p, const WCHAR* name) const;
    bool IsDescendant(int p, int ancestor) const;
    int ElementBeforeNode() const;
    int FindUnder(int parent, int after, const WCHAR* name, bool within);
    int NthMatching(int candidate, const WCHAR* step, bool star, const WCHAR* digits) const;
    bool HasAttributeValue(int candidate, const WCHAR* attrName, const WCHAR* close) const;
    bool HasChildNamed(int candidate, const WCHAR* name) const;
    bool PlaceCursor(int position, qxXmlTokenizer& cursor) const;
    const qxXmlAttributeList* ListedAttributes(int position) const;
    CString ScannedTagName(int p) const;
    int ScannedTagNameLength(int p) const;
    CString EndTagName(int p) const;
    bool ReadsAsEmptyElement(int p) const;
    bool EditStartTag(int position, int offset, int replaced, const CString& insert);
    bool HasWrittenAttribute(int position, const WCHAR* name, int nameLength) const;
    bool AddWrittenAttribute(int position, const WCHAR* name, int nameLength, const WCHAR* value);
    WCHAR* SpliceText(int offset, int length, int inserted);
    bool EditProcessingInstruction(int offset, int replaced, const CString& insert);
    int ScanNodeAt(int offset, qxXmlNodeInfo& node) const;
    void UndoTextEdit(int offset, int insertedLength, const CString& removed, uint32_t documentFlags);
    bool EndTagFits(int position) const;
    bool CanAddElement(int parent, const WCHAR* name, unsigned flags) const;
    int MarkupPlace(int parent, int after, const qxXmlNodeInfo& node, int contentStart, int contentEnd) const;
    int LinkPlace(int parent, int after, const qxXmlNodeInfo& node) const;
    void ReplaceElementContent(int position, const CString& content);
    void FreeSubtree(int p);
    void ShiftFromOffset(int offset, int delta);
    void CopyFrom(const qxXmlDocument& other);

    CString m_text;
    CString m_resultText;
    int m_parent = 0;
    int m_current = 0;
    int m_child = 0;
    int m_nextRecord = 0;
    int m_freeHead = 0;
    int m_nodeType = 0;
    int m_nodeOffset = 0;
    int m_nodeLength = 0;
    uint32_t m_documentFlags = 0;
    qxXmlSavedPositions* m_saved = nullptr;
    qxXmlElementIndex m_index;
    qxXmlWrittenTag m_written;
    mutable qxXmlAttributeList m_attributes;
};

// Undecodable UTF-8 becomes '?' (63); code points above 0xFFFF become surrogate pairs.
CString XmlUtf8ToUtf16(const char* bytes, int count);
std::string XmlUtf16ToUtf8(const CString& text);
CString XmlBase64Encode(const uint8_t* bytes, int count);
bool XmlBase64Decode(const WCHAR* text, std::string& bytes);
