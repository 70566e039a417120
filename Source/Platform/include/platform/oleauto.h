// BSTR: length-prefixed, terminated UTF-16, allocated inside the platform library so that one
// counter sees every string that crosses between host and add-ins.
#pragma once

#include "wintypes.h"

typedef OLECHAR* BSTR;

extern "C" {
QX_PLATFORM_API BSTR SysAllocString(const OLECHAR* psz);
QX_PLATFORM_API BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
QX_PLATFORM_API UINT SysStringLen(BSTR bstr);
QX_PLATFORM_API UINT SysStringByteLen(BSTR bstr);
QX_PLATFORM_API void SysFreeString(BSTR bstrString);

// Not of the original platform: how many BSTRs are alive now (for the host's leak check).
QX_PLATFORM_API long QxLiveBstrCount();
}
