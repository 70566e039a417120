// For targets that drive a subsystem without a host: the framework they link wants a class id and
// an add-in factory, and nothing here creates an add-in.
#include <qxAnalysisSystemConnection.h>

const CLSID& GetAddInClassId()
{
    static const CLSID id = {0x2f6a9c31, 0x0d4e, 0x4b8a, {0x91, 0x5c, 0x7e, 0x20, 0x3b, 0xa4, 0x66, 0x1d}};
    return id;
}

CqxAnalysisAddInBase2* CreateAddInObject(CqxAnalysisSystemConnection2*)
{
    return nullptr;
}
