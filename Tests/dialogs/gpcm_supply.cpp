// The tests stand in for the local-bus deliverable, keeping the add-in each connect creates.
#include "GPCMTestHost.h"

CLocalBusInverseAssembler*& qxtest::GPCMConnection::LastCreated()
{
    static CLocalBusInverseAssembler* last = nullptr;
    return last;
}

const CLSID& GetAddInClassId()
{
    return CLSID_LocalBusInverseAssembler;
}

CqxAnalysisAddInBase2* CreateAddInObject(CqxAnalysisSystemConnection2* connection)
{
    auto* addIn = new CLocalBusInverseAssembler(connection);
    qxtest::GPCMConnection::LastCreated() = addIn;
    return addIn;
}
