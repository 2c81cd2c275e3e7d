// New GUIDs, through UuidCreate of the RPC run-time library, which is bound at first use.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "neodb.h"

namespace velrak {

#if defined(_WIN32)
using UuidCreateFn = std::int32_t(__stdcall*)(GUID*);
#else
using UuidCreateFn = std::int32_t (*)(GUID*);
#endif

// Fills *guid with a new GUID and returns UuidCreate's status. While the RPC library or its routine
// cannot be found it returns E_FAIL, fills *guid from the system's generator (CoCreateGuid) instead,
// leaving it as it was only when that fails too, and tries the library again next time. When the
// routine answers a failure, the system's generator fills *guid the same way and the routine's
// status is returned.
std::int32_t CreateGuid(GUID* guid);

// The same, with the library at `libraryPath` and the routine's address cached in `cache`. A
// library that lacks the routine is freed again.
std::int32_t CreateGuidWith(const std::string& libraryPath, std::atomic<UuidCreateFn>& cache, GUID* guid);

// The address CreateGuid caches, null until bound. Tests bind it through CreateGuidWith to an RPC
// library of their own, for the children that CreateChild makes, and put back what it held.
std::atomic<UuidCreateFn>& CreateGuidCache();

// The RPC library's full path: the folder of this library's own file, and the library's file name.
std::string RpcLibraryPath();

}  // namespace velrak
