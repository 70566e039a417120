// The framework linked for its radix helpers wants a deliverable's two hooks; these tests
// create no add-in.
#include "qxAnalysisSystemConnection.h"

const CLSID& GetAddInClassId()
{
    return CLSID_MemoryBusInverseAssembler;
}

CqxAnalysisAddInBase2* CreateAddInObject(CqxAnalysisSystemConnection2*)
{
    return nullptr;
}
