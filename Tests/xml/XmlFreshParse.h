// The index of a fresh parse of a text, by a copy of the document built into this file alone:
// in a fuzz build that copy is left out of coverage tracing, so that the check's own parse of
// every edited text neither slows the run nor adds to what it sees as reached.
#pragma once

#include "XmlRecordWalk.h"

#include <platform/wintypes.h>

void XmlFreshSnapshot(const WCHAR* text, XmlSnapshotBuffers& b);
