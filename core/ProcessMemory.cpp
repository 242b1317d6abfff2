/*
 * Queries the current process's extended memory counters once and returns private usage, or the
 * working set when private usage reads 0.
 */
#include "core/ProcessMemory.h"

#include <windows.h>

#include <psapi.h>

size_t ProcessPrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                 sizeof(counters)))
        return 0;
    return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.WorkingSetSize;
}
