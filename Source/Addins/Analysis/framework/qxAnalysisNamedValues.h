// Named-value reads that fall back to a default when the host has no value for the key.
#pragma once

#include "qxAnalysisAddInBase.h"

// Form (a): through IqxAnalysisSystem2 when the host offers it.
inline DWORD qxReadNamedU32(CqxAnalysisAddInBase& addIn, const CString& key, DWORD defaultValue)
{
    int32_t value = 0;
    return addIn.GetNamedValue32(key, value) ? static_cast<DWORD>(value) : defaultValue;
}

// Form (b): always through IqxAnalysisSystem.
inline DWORD qxReadNamedInt(CqxAnalysisAddInBase& addIn, const CString& key, DWORD defaultValue)
{
    uint32_t value = 0;
    return addIn.GetNamedValue32(key, value) ? value : defaultValue;
}

inline bool qxReadNamedBool(CqxAnalysisAddInBase& addIn, const CString& key, bool defaultValue)
{
    bool value = false;
    return addIn.GetNamedBool(key, value) ? value : defaultValue;
}
