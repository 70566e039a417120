// The owning handle through which the settings code builds and reads its XML documents.
#pragma once

#include "qxXmlDocument.h"

// Carries a CString's characters to a document operation that takes a plain string.
struct qxXmlStringArg
{
    // Nothing is copied: the pointer is good only while text lives and is not modified.
    explicit qxXmlStringArg(const CString& text) : chars(text.GetString()) {}
    const WCHAR* chars;
};

using qxXmlNameReader = bool (qxXmlDocument::*)(const WCHAR*, CString&) const;
using qxXmlNameWriter = bool (qxXmlDocument::*)(const WCHAR*, const WCHAR*);

bool XmlInvokeWithName(const qxXmlDocument& document, qxXmlNameReader operation, const CString& name,
                       CString& value);
bool XmlInvokeWithBoolText(qxXmlDocument& document, qxXmlNameWriter operation, const WCHAR* name, bool value);

// The extern declaration gives these constants external linkage; a namespace-scope const would
// otherwise be private to the source file that defines it.
extern const WCHAR* const XML_TEXT_TRUE;
extern const WCHAR* const XML_TEXT_FALSE;

// The handle has no cursor of its own. Finding, entering and adding move the parent, current and
// child positions inside the document, and later attribute calls act on wherever those stand, so
// the order of calls matters.
class qxXmlDocumentHandle
{
public:
    qxXmlDocumentHandle();
    explicit qxXmlDocumentHandle(const CString& text);
    ~qxXmlDocumentHandle();
    // Copying is ruled out because the destructor deletes the document, and two handles would
    // delete it twice.
    qxXmlDocumentHandle(const qxXmlDocumentHandle&) = delete;
    qxXmlDocumentHandle& operator=(const qxXmlDocumentHandle&) = delete;

    // The handle keeps ownership; the pointer ends with it, and moves made through it change the
    // positions the handle's own methods use.
    qxXmlDocument* GetDocument() const { return m_document; }
    bool IsWellFormed() const { return m_document->IsWellFormed(); }

    bool FindElement(const WCHAR* name) { return m_document->FindElement(name); }
    bool FindChildElement(const WCHAR* name) { return m_document->FindChildElement(name); }
    bool EnterElement() { return m_document->EnterElement(); }
    bool LeaveElement() { return m_document->LeaveElement(); }
    // The new element goes after the current one and becomes current, with no child selected. A
    // null or empty value writes an empty-element tag.
    bool AddElement(const WCHAR* name, const WCHAR* value) { return m_document->AddElement(name, value, 0); }
    // The new element goes after the current child and becomes the child itself, so the SetChild
    // methods that follow apply to it and repeated calls append siblings in order. The current
    // element stays the same.
    bool AddChildElement(const WCHAR* name, const WCHAR* value)
    {
        return m_document->AddChildElement(name, value, 0);
    }
    bool SetAttribute(const WCHAR* name, const WCHAR* value) { return m_document->SetAttribute(name, value); }
    bool SetChildAttribute(const WCHAR* name, const WCHAR* value)
    {
        return m_document->SetChildAttribute(name, value);
    }
    bool GetAttribute(const CString& name, CString& value) const;
    CString GetNodeName() const { return m_document->GetNodeName(); }

    bool SetChildAttributeBool(const WCHAR* name, bool value);
    bool SetChildAttributeInt(const WCHAR* name, int value);
    bool GetAttributeInt(const CString& name, int* value) const;
    bool GetAttributeBool(const CString& name, bool* value) const;
    // Radix text ('h' and eight hexadecimal digits written; any radix letter read).
    bool SetChildAttributeHex32(const WCHAR* name, uint32_t value);
    bool GetAttributeRadix(const CString& name, uint32_t* value) const;

    // Offered beside what the settings use.
    CString GetChildNodeName() const { return m_document->GetChildTagName(); }
    bool GetChildAttribute(const CString& name, CString& value) const;
    // Also returns false when no child is selected.
    bool GetChildAttributeBool(const CString& name, bool* value) const;

private:
    qxXmlDocument* m_document;
};
