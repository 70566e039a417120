// The framework's tests stand in for a deliverable: class id and add-in class.
#include "RecordingAddIn.h"

namespace qxtest
{
AddInLog g_log;
}

const CLSID& GetAddInClassId()
{
    return CLSID_MemoryBusInverseAssembler;
}

CqxAnalysisAddInBase2* CreateAddInObject(CqxAnalysisSystemConnection2* connection)
{
    return new qxtest::RecordingAddIn(connection);
}
