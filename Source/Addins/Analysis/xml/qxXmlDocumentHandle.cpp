/*
 * Wraps one heap-allocated document and converts between attribute text and bool, int and 32-bit
 * values. Readers fetch the text first, through a pointer to the document's member function, and
 * convert it only if the attribute was found; on failure the typed readers leave the caller's
 * variable as it was. Writers turn the value into text and hand it to the document, which edits
 * its markup.
 */
#include "qxXmlDocumentHandle.h"

#include <qxAnalysisRadix.h>

#include <new>

const WCHAR* const XML_TEXT_TRUE = u"T";
const WCHAR* const XML_TEXT_FALSE = u"F";

bool XmlInvokeWithName(const qxXmlDocument& document, qxXmlNameReader operation, const CString& name,
                       CString& value)
{
    // The argument only points into name, so name and value must be different strings:
    // GetChildAttribute empties value before it looks up the name.
    qxXmlStringArg arg(name);
    return (document.*operation)(arg.chars, value);
}

bool XmlInvokeWithBoolText(qxXmlDocument& document, qxXmlNameWriter operation, const WCHAR* name, bool value)
{
    return (document.*operation)(name, value ? XML_TEXT_TRUE : XML_TEXT_FALSE);
}

qxXmlDocumentHandle::qxXmlDocumentHandle() : m_document(new (std::nothrow) qxXmlDocument()) {}

qxXmlDocumentHandle::qxXmlDocumentHandle(const CString& text)
    : m_document(new (std::nothrow) qxXmlDocument(text.GetString()))
{
}

qxXmlDocumentHandle::~qxXmlDocumentHandle()
{
    delete m_document;
}

bool qxXmlDocumentHandle::GetAttribute(const CString& name, CString& value) const
{
    return XmlInvokeWithName(*m_document, &qxXmlDocument::GetAttribute, name, value);
}

bool qxXmlDocumentHandle::GetChildAttribute(const CString& name, CString& value) const
{
    return XmlInvokeWithName(*m_document, &qxXmlDocument::GetChildAttribute, name, value);
}

bool qxXmlDocumentHandle::SetChildAttributeBool(const WCHAR* name, bool value)
{
    return XmlInvokeWithBoolText(*m_document, &qxXmlDocument::SetChildAttribute, name, value);
}

bool qxXmlDocumentHandle::SetChildAttributeInt(const WCHAR* name, int value)
{
    // Position 0 would name a current processing instruction, not a child.
    const int child = m_document->GetChildPosition();
    return child != 0 && m_document->SetAttributeIntAt(child, name, value);
}

// True means that the attribute exists, not that it holds a number: _wtoi gives 0 for text without
// leading digits and 12 for "12px".
bool qxXmlDocumentHandle::GetAttributeInt(const CString& name, int* value) const
{
    CString text;
    if (!GetAttribute(name, text))
        return false;
    *value = _wtoi(text);
    return true;
}

// Only the text "T" reads as true. Other text, such as "1" or an empty value, gives false in
// *value while the method still returns true.
bool qxXmlDocumentHandle::GetAttributeBool(const CString& name, bool* value) const
{
    CString text;
    if (!GetAttribute(name, text))
        return false;
    *value = text == XML_TEXT_TRUE;
    return true;
}

bool qxXmlDocumentHandle::GetChildAttributeBool(const CString& name, bool* value) const
{
    CString text;
    if (!GetChildAttribute(name, text))
        return false;
    *value = text == XML_TEXT_TRUE;
    return true;
}

bool qxXmlDocumentHandle::SetChildAttributeHex32(const WCHAR* name, uint32_t value)
{
    CString text;
    return FormatRadixValue32(value, RADIX_HEXADECIMAL, text) && SetChildAttribute(name, text);
}

// Unlike GetAttributeInt, this also fails on text that does not parse. Parsing into a local keeps
// *value unchanged in that case.
bool qxXmlDocumentHandle::GetAttributeRadix(const CString& name, uint32_t* value) const
{
    CString text;
    uint32_t parsed = 0;
    if (!GetAttribute(name, text) || !ParseRadixValue(text, parsed))
        return false;
    *value = parsed;
    return true;
}
