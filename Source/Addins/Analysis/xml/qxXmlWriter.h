// A document built from nothing, as the settings answer their queries: the elements and
// attributes go into a small tree, and the text is written once at the end. The text is the one
// that the document's own editing gives the same calls, without its splices and index updates.
#pragma once

#include <platform/cstring.h>

#include <memory>
#include <vector>

// n as "%d" writes it, at the end of buffer and ended by a zero; gives where it starts. By hand:
// settings keys and answers take hundreds of numbers, and a formatted print each cost more than
// the rest of their work.
inline const WCHAR* XmlDecimalText(int n, WCHAR (&buffer)[12])
{
    WCHAR* at = buffer + 11;
    *at = 0;
    unsigned v = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    do
    {
        *--at = static_cast<WCHAR>(u'0' + v % 10);
        v /= 10;
    } while (v);
    if (n < 0)
        *--at = u'-';
    return at;
}

class qxXmlWriter
{
public:
    qxXmlWriter();

    // After the current element, in its parent; it becomes the current element.
    bool AddElement(const WCHAR* name);
    // After the current child (or last) in the current element; it becomes the current child.
    bool AddChildElement(const WCHAR* name);
    bool EnterElement();
    bool LeaveElement();
    bool SetAttribute(const WCHAR* name, const WCHAR* value)
    {
        return SetAttributeOf(m_current, name, value);
    }
    bool SetChildAttribute(const WCHAR* name, const WCHAR* value)
    {
        return SetAttributeOf(m_child, name, value);
    }
    bool SetChildAttributeBool(const WCHAR* name, bool value);
    bool SetChildAttributeInt(const WCHAR* name, int value);

    CString GetText() const;

private:
    struct Element
    {
        int parent = 0;
        int firstChild = 0, lastChild = 0, next = 0;
        int firstAttribute = 0, lastAttribute = 0;
        int name = 0, nameLength = 0; // in m_pieces
        int attributesLength = 0;     // of the start tag's attributes, spaces included
    };
    struct Attribute
    {
        int next = 0;
        int start = 0, length = 0; // " name='value'" in m_pieces
        int nameLength = 0;
    };

    bool Add(int parent, int after, const WCHAR* name);
    bool SetAttributeOf(int element, const WCHAR* name, const WCHAR* value);
    int StartTagLength(const Element& e) const;
    void SetPositions(int parent, int current, int child)
    {
        m_parent = parent;
        m_current = current;
        m_child = child;
    }

    // Room for count more characters of the pieces; they are written in place, not filled first.
    WCHAR* Room(size_t count);

    std::vector<Element> m_elements;     // 0 is the document itself
    std::vector<Attribute> m_attributes; // 0 is none
    std::unique_ptr<WCHAR[]> m_pieces;   // names and attribute texts
    size_t m_piecesLength = 0, m_piecesCapacity = 0;
    int m_parent = 0, m_current = 0, m_child = 0;
};
