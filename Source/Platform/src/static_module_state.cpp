// Linked into every module on its own, hidden: each module's static state is its own.
#include "platform/afx.h"

namespace
{
AFX_MODULE_STATE g_staticModuleState{"module", nullptr};
}

__attribute__((visibility("hidden"))) AFX_MODULE_STATE* AfxGetStaticModuleState() { return &g_staticModuleState; }
