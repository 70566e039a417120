#include "platform/afx.h"

namespace
{
AFX_MODULE_STATE g_appModuleState{"application", nullptr};

// A guard runs on every entry into a module. Initial-exec: the library is loaded with the process
// (or takes a few bytes of the static surplus when opened later), so reaching this thread's copy is
// one load off the thread pointer rather than a call to __tls_get_addr.
struct ThreadModuleState
{
    AFX_MODULE_STATE* current = nullptr;
    unsigned long switches = 0;
};
thread_local ThreadModuleState t_state __attribute__((tls_model("initial-exec")));

AFX_MODULE_STATE* Current(const ThreadModuleState& state)
{
    return state.current ? state.current : &g_appModuleState;
}
} // namespace

AFX_MODULE_STATE* AfxGetAppModuleState()
{
    return &g_appModuleState;
}

AFX_MODULE_STATE* AfxGetModuleState()
{
    return Current(t_state);
}

AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state)
{
    ThreadModuleState& thread = t_state;
    AFX_MODULE_STATE* previous = Current(thread);
    thread.current = state;
    return previous;
}

unsigned long QxModuleStateSwitchCount()
{
    return t_state.switches;
}

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state)
{
    ThreadModuleState& thread = t_state;
    m_previous = Current(thread);
    thread.current = state;
    ++thread.switches;
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2()
{
    t_state.current = m_previous;
}
