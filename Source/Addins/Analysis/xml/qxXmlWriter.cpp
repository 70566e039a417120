/*
 * Builds an XML text from elements and attributes added one at a time, with no document behind it.
 * Elements and attributes are array entries linked by index, while their names and the
 * ready-escaped attribute texts lie in one growing character buffer, addressed by offset. Index 0
 * means none in both arrays, and element 0 also serves as the parent of the top-level elements. A
 * position of parent, current and child decides where the next addition goes; entering and leaving
 * move it through the tree. GetText walks the links at the end and writes the text in one pass.
 */
#include "qxXmlWriter.h"

#include "qxXmlChars.h"
#include "qxXmlDocument.h"
#include "qxXmlDocumentHandle.h"

#include <algorithm>
#include <cstring>
#include <string>

qxXmlWriter::qxXmlWriter()
{
    // A settings answer has some fifty elements and a few hundred attributes, and its pieces
    // with the room an attribute asks for come to some five thousand characters.
    m_elements.reserve(64);
    m_attributes.reserve(256);
    Room(8192);
    // These take index 0, so that 0 can stand for none in the links and the first real entry gets
    // index 1.
    m_elements.emplace_back();
    m_attributes.emplace_back();
}

// The new element goes right behind the current one, or last under the parent when there is none,
// and becomes the current one with no child selected.
bool qxXmlWriter::AddElement(const WCHAR* name)
{
    if (!Add(m_parent, m_current, name))
        return false;
    SetPositions(m_parent, static_cast<int>(m_elements.size()) - 1, 0);
    return true;
}

// Only the child position moves: the current element stays, so further calls add siblings one
// behind the other.
bool qxXmlWriter::AddChildElement(const WCHAR* name)
{
    if (m_current == 0 || !Add(m_current, m_child, name))
        return false;
    m_child = static_cast<int>(m_elements.size()) - 1;
    return true;
}

// The child becomes the current element. With no child selected the current position is 0, and the
// next AddElement appends under the element entered.
bool qxXmlWriter::EnterElement()
{
    if (m_current == 0)
        return false;
    SetPositions(m_current, m_child, 0);
    return true;
}

// The reverse of EnterElement: the parent becomes current again, and the element left becomes its
// selected child.
bool qxXmlWriter::LeaveElement()
{
    if (m_parent == 0)
        return false;
    SetPositions(m_elements[static_cast<size_t>(m_parent)].parent, m_parent, m_current);
    return true;
}

bool qxXmlWriter::SetChildAttributeBool(const WCHAR* name, bool value)
{
    return SetChildAttribute(name, value ? XML_TEXT_TRUE : XML_TEXT_FALSE);
}

bool qxXmlWriter::SetChildAttributeInt(const WCHAR* name, int value)
{
    // Room for the longest int, '-2147483648', with its terminator: 11 + 1 characters.
    WCHAR buffer[12];
    return SetChildAttribute(name, XmlDecimalText(value, buffer));
}

// What the document refuses to add, this refuses too: a name that would not read back as itself,
// one too long for an end tag, an element too deep for a record.
bool qxXmlWriter::Add(int parent, int after, const WCHAR* name)
{
    const int nameLength = XmlWritableTagNameLength(name);
    // The 3 are the characters an end tag has besides the name: '</' and '>'.
    if (nameLength == 0 || nameLength + 3 > XML_MAX_END_TAG)
        return false;
    // Counts the ancestors, so a top-level element has level 0, as it has when a document is
    // parsed.
    int level = 0;
    for (int a = parent; a != 0; a = m_elements[static_cast<size_t>(a)].parent)
        ++level;
    if (level > XML_MAX_LEVEL)
        return false;
    const int e = static_cast<int>(m_elements.size());
    Element element;
    element.parent = parent;
    element.name = static_cast<int>(m_piecesLength);
    element.nameLength = nameLength;
    std::char_traits<WCHAR>::copy(Room(static_cast<size_t>(nameLength)), name,
                                  static_cast<size_t>(nameLength));
    m_piecesLength += static_cast<size_t>(nameLength);
    // This reference holds only until the push_back below, which may move the array; the links are
    // therefore set first, with the index the new element is about to get.
    Element& p = m_elements[static_cast<size_t>(parent)];
    if (after == 0)
        after = p.lastChild;
    if (after == 0)
        p.firstChild = e;
    else
    {
        element.next = m_elements[static_cast<size_t>(after)].next;
        m_elements[static_cast<size_t>(after)].next = e;
    }
    // Nothing follows the new element, so it is the last child. One inserted in the middle leaves
    // lastChild alone.
    if (element.next == 0)
        p.lastChild = e;
    m_elements.push_back(element);
    return true;
}

// '<', the name, the attributes with their leading spaces, then '>' or '/>'. A first child makes
// the tag one character shorter, so adding children cannot push it over the limit.
int qxXmlWriter::StartTagLength(const Element& e) const
{
    return 1 + e.nameLength + e.attributesLength + (e.firstChild ? 1 : 2);
}

// Makes room but does not claim it: the caller adds to m_piecesLength what it really used. The
// buffer may move, which is why entries hold offsets and not pointers.
WCHAR* qxXmlWriter::Room(size_t count)
{
    if (m_piecesLength + count > m_piecesCapacity)
    {
        const size_t capacity = std::max(2 * m_piecesCapacity, m_piecesLength + count);
        auto pieces = std::make_unique_for_overwrite<WCHAR[]>(capacity);
        std::char_traits<WCHAR>::copy(pieces.get(), m_pieces.get(), m_piecesLength);
        m_pieces = std::move(pieces);
        m_piecesCapacity = capacity;
    }
    return m_pieces.get() + m_piecesLength;
}

bool qxXmlWriter::SetAttributeOf(int element, const WCHAR* name, const WCHAR* value)
{
    const int nameLength = XmlWritableAttributeNameLength(name);
    if (element == 0 || nameLength == 0)
        return false;
    if (!value)
        value = u"";
    // " name='value'", each character of the value at most an entity of six.
    const int valueLength = XmlLength(value);
    // The 4 are the space, the '=' and two quotes. For id and the value 7 this asks for 2 + 6 + 4
    // = 12 characters, of which " id='7'" uses 7.
    WCHAR* const start = Room(static_cast<size_t>(nameLength) + 6 * static_cast<size_t>(valueLength) + 4);
    WCHAR* out = start;
    *out++ = ' ';
    out = std::char_traits<WCHAR>::copy(out, name, static_cast<size_t>(nameLength)) + nameLength;
    *out++ = '=';
    *out++ = '\'';
    out = XmlWriteEscapedValue(out, value, valueLength);
    *out++ = '\'';
    const int length = static_cast<int>(out - start);
    Element& e = m_elements[static_cast<size_t>(element)];
    // A name set before keeps its place and takes the new value. Names compared in one call:
    // many of an element's names are of one length.
    int found = 0;
    const Attribute* const attributes = m_attributes.data();
    for (int a = e.firstAttribute; a != 0; a = attributes[a].next)
    {
        const Attribute& attribute = attributes[a];
        // The 1 skips the space each attribute text begins with.
        if (attribute.nameLength == nameLength &&
            std::memcmp(m_pieces.get() + attribute.start + 1, name,
                        static_cast<size_t>(nameLength) * sizeof(WCHAR)) == 0)
        {
            found = a;
            break;
        }
    }
    // Replacing " id='7'" by " id='12'" gives 8 - 7 = 1; a shorter value gives a negative delta.
    const int delta = length - (found ? m_attributes[static_cast<size_t>(found)].length : 0);
    // Refused before anything is claimed: m_piecesLength has not moved, so the next piece
    // overwrites the text just written and an earlier value stays in force.
    if (StartTagLength(e) + delta > XML_MAX_START_TAG)
        return false;
    const int at = static_cast<int>(m_piecesLength);
    m_piecesLength += static_cast<size_t>(length);
    e.attributesLength += delta;
    if (found)
    {
        // Only the entry is pointed at the new text; the old characters stay in the buffer,
        // unreferenced.
        m_attributes[static_cast<size_t>(found)].start = at;
        m_attributes[static_cast<size_t>(found)].length = length;
        return true;
    }
    Attribute attribute;
    attribute.start = at;
    attribute.length = length;
    attribute.nameLength = nameLength;
    const int a = static_cast<int>(m_attributes.size());
    m_attributes.push_back(attribute);
    if (e.lastAttribute)
        m_attributes[static_cast<size_t>(e.lastAttribute)].next = a;
    else
        e.firstAttribute = a;
    e.lastAttribute = a;
    return true;
}

// Every element on a line of its own: «<name attributes/>», or its start tag, its children and
// its end tag each on theirs.
CString qxXmlWriter::GetText() const
{
    int length = 0;
    for (size_t i = 1; i < m_elements.size(); ++i)
    {
        const Element& e = m_elements[i];
        // The 2 are the line break, the 5 the '</', '>' and line break of an end tag. An element a
        // holding an empty b comes to (3 + 2 + 6) + (4 + 2) = 17. This sum must match what the
        // loop below writes, character for character.
        length += StartTagLength(e) + 2 + (e.firstChild ? e.nameLength + 5 : 0);
    }
    // Written in place into a text of that length.
    CString text;
    WCHAR* out = text.GetBuffer(length);
    const WCHAR* pieces = m_pieces.get();
    auto put = [&out](const WCHAR* from, int count)
    { out = std::char_traits<WCHAR>::copy(out, from, static_cast<size_t>(count)) + count; };
    int at = m_elements[0].firstChild;
    while (at != 0)
    {
        const Element& e = m_elements[static_cast<size_t>(at)];
        *out++ = '<';
        put(pieces + e.name, e.nameLength);
        for (int a = e.firstAttribute; a != 0; a = m_attributes[static_cast<size_t>(a)].next)
        {
            const Attribute& attribute = m_attributes[static_cast<size_t>(a)];
            put(pieces + attribute.start, attribute.length);
        }
        if (e.firstChild)
        {
            put(u">\r\n", 3);
            at = e.firstChild;
            continue;
        }
        put(u"/>\r\n", 4);
        // Climbs from a last child, writing the end tag of each parent whose children are done,
        // until an element has a next sibling or the top, index 0, is reached. The parent links
        // make a stack or recursion unnecessary.
        while (at != 0 && m_elements[static_cast<size_t>(at)].next == 0)
        {
            at = m_elements[static_cast<size_t>(at)].parent;
            if (at != 0)
            {
                const Element& parent = m_elements[static_cast<size_t>(at)];
                put(u"</", 2);
                put(pieces + parent.name, parent.nameLength);
                put(u">\r\n", 3);
            }
        }
        if (at != 0)
            at = m_elements[static_cast<size_t>(at)].next;
    }
    text.ReleaseBuffer(length);
    return text;
}
