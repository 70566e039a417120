// The tests stand in for the memory-bus deliverable, keeping the add-in each connect creates.
#include "DDRTestHost.h"

CMemoryBusInverseAssembler*& qxtest::DDRConnection::LastCreated()
{
    static CMemoryBusInverseAssembler* last = nullptr;
    return last;
}

const CLSID& GetAddInClassId()
{
    return CLSID_MemoryBusInverseAssembler;
}

CqxAnalysisAddInBase2* CreateAddInObject(CqxAnalysisSystemConnection2* connection)
{
    auto* addIn = new CMemoryBusInverseAssembler(connection);
    qxtest::DDRConnection::LastCreated() = addIn;
    return addIn;
}
