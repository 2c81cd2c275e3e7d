#include "base/guid_routine.h"

#include "base/result_codes.h"
#include "base/win.h"

namespace velrak {

namespace {

#if defined(_WIN32)
constexpr const char* kRpcLibraryName = "qvrpc.dll";
constexpr char kPathSeparator = '\\';
#else
constexpr const char* kRpcLibraryName = "qvrpc.so";
constexpr char kPathSeparator = '/';
#endif

// What UuidCreate answers for a GUID made (RPC_S_OK), and for one that is unique on this computer
// only (RPC_S_UUID_LOCAL_ONLY).
constexpr std::int32_t kRpcOk = 0;
constexpr std::int32_t kRpcUuidLocalOnly = 1824;

// The one cached address of UuidCreate; null until found. Bound by whichever thread asks first.
constinit std::atomic<UuidCreateFn> gUuidCreate{nullptr};

// The system's own generator fills *guid: every child must get a new, unique GUID, or a database
// would hold duplicate identities. Only when the system can make none either does it stay as it was.
void FillFromSystem(GUID* guid) {
  GUID made{};
  if (CoCreateGuid(&made) == 0) *guid = made;
}

// UuidCreate's answer for *guid. A failure leaves the GUID to the system's generator, and its status
// is answered still; the local-only answer comes with a valid GUID, so it is no failure.
std::int32_t Answer(UuidCreateFn routine, GUID* guid) {
  const std::int32_t status = routine(guid);
  if (status != kRpcOk && status != kRpcUuidLocalOnly) FillFromSystem(guid);
  return status;
}

}  // namespace

std::atomic<UuidCreateFn>& CreateGuidCache() { return gUuidCreate; }

std::string RpcLibraryPath() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&RpcLibraryPath), &self)) {
    return {};
  }
  char path[4096];
  const DWORD length = GetModuleFileNameA(self, path, sizeof path);
  if (length == 0 || length >= sizeof path) return {};
  std::string folder(path, length);
  const std::size_t cut = folder.find_last_of(kPathSeparator == '\\' ? "\\/" : "/");
  if (cut == std::string::npos) return {};
  folder.resize(cut + 1);
  return folder + kRpcLibraryName;
}

std::int32_t CreateGuidWith(const std::string& libraryPath, std::atomic<UuidCreateFn>& cache, GUID* guid) {
  UuidCreateFn routine = cache.load(std::memory_order_acquire);
  if (routine == nullptr && !libraryPath.empty()) {
    // By full path only: a library of that name elsewhere on the search path is never taken.
    HMODULE module = LoadLibraryExA(libraryPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module != nullptr) {
      routine = reinterpret_cast<UuidCreateFn>(reinterpret_cast<void*>(GetProcAddress(module, "UuidCreate")));
      UuidCreateFn bound = nullptr;
      // Kept loaded for good once the routine is found; freed again when it is not there, or when
      // another thread bound it first (its load holds the library).
      if (routine == nullptr) {
        FreeLibrary(module);
      } else if (!cache.compare_exchange_strong(bound, routine, std::memory_order_acq_rel)) {
        FreeLibrary(module);
        routine = bound;
      }
    }
  }
  if (routine == nullptr) {
    FillFromSystem(guid);
    return kEFail;
  }
  return Answer(routine, guid);
}

std::int32_t CreateGuid(GUID* guid) {
  if (UuidCreateFn routine = gUuidCreate.load(std::memory_order_acquire)) return Answer(routine, guid);
  return CreateGuidWith(RpcLibraryPath(), gUuidCreate, guid);
}

}  // namespace velrak
