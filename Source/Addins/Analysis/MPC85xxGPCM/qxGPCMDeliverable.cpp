// What the local-bus deliverable supplies to the framework: its class id and its add-in class.
#include "CLocalBusInverseAssembler.h"

const CLSID& GetAddInClassId()
{
    return CLSID_LocalBusInverseAssembler;
}

CqxAnalysisAddInBase2* CreateAddInObject(CqxAnalysisSystemConnection2* connection)
{
    return new CLocalBusInverseAssembler(connection);
}
