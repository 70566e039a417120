#include "platform/afx.h"

namespace
{
AFX_MODULE_STATE g_appModuleState{"application", nullptr};
thread_local AFX_MODULE_STATE* t_current = nullptr;
thread_local unsigned long t_switches = 0;
} // namespace

AFX_MODULE_STATE* AfxGetAppModuleState() { return &g_appModuleState; }

AFX_MODULE_STATE* AfxGetModuleState() { return t_current ? t_current : &g_appModuleState; }

AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state)
{
    AFX_MODULE_STATE* previous = AfxGetModuleState();
    t_current = state;
    return previous;
}

unsigned long QxModuleStateSwitchCount() { return t_switches; }

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_previous(AfxSetModuleState(state))
{
    ++t_switches;
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { AfxSetModuleState(m_previous); }
