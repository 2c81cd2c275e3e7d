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

// The one cached address of UuidCreate; null until found. Bound by whichever thread asks first.
constinit std::atomic<UuidCreateFn> gUuidCreate{nullptr};

}  // namespace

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
    // The status stays E_FAIL, but the GUID still comes from the system's own generator: every child
    // must get a new, unique one, or a database would hold duplicate identities. Only when the
    // system can make none either does *guid stay as it was.
    GUID made{};
    if (CoCreateGuid(&made) == 0) *guid = made;
    return kEFail;
  }
  return routine(guid);
}

std::int32_t CreateGuid(GUID* guid) {
  if (UuidCreateFn routine = gUuidCreate.load(std::memory_order_acquire)) return routine(guid);
  return CreateGuidWith(RpcLibraryPath(), gUuidCreate, guid);
}

}  // namespace velrak
