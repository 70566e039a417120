// The document's sources compiled a second time, inside a namespace of their own; what they
// include from outside is included first, so that only the document's own names move.
#include "XmlFreshParse.h"

#include <platform/cstring.h>
#include <platform/wcrt.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace xmlfresh
{
#include "qxXmlAttributes.cpp"
#include "qxXmlContent.cpp"
#include "qxXmlDocument.cpp"
#include "qxXmlEditing.cpp"
#include "qxXmlEncoding.cpp"
#include "qxXmlEscaping.cpp"
#include "qxXmlFile.cpp"
#include "qxXmlNavigation.cpp"
#include "qxXmlNodeScanner.cpp"
#include "qxXmlParser.cpp"
#include "qxXmlPathSearch.cpp"
#include "qxXmlTokenizer.cpp"
} // namespace xmlfresh

void XmlFreshSnapshot(const WCHAR* text, XmlSnapshotBuffers& b)
{
    static xmlfresh::qxXmlDocument doc;
    doc.SetText(text);
    XmlWalkRecords(doc.GetRecordBlocks(), doc.GetRecordCapacity(), doc.GetNextRecordNumber(),
                   xmlfresh::XML_REC_FREE, b);
}
