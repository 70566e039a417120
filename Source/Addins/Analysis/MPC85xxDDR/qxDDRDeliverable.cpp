// What the memory-bus deliverable supplies to the framework: its class id and its add-in class.
#include "CMemoryBusInverseAssembler.h"

const CLSID& GetAddInClassId()
{
    return CLSID_MemoryBusInverseAssembler;
}

CqxAnalysisAddInBase2* CreateAddInObject(CqxAnalysisSystemConnection2* connection)
{
    return new CMemoryBusInverseAssembler(connection);
}
