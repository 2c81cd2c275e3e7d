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

// The one cached address of UuidCreate; null until found.
constinit UuidCreateFn gUuidCreate = nullptr;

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

std::int32_t CreateGuidWith(const std::string& libraryPath, UuidCreateFn& cache, GUID* guid) {
  if (cache == nullptr && !libraryPath.empty()) {
    // By full path only: a library of that name elsewhere on the search path is never taken.
    HMODULE module = LoadLibraryExA(libraryPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module != nullptr) {
      cache = reinterpret_cast<UuidCreateFn>(reinterpret_cast<void*>(GetProcAddress(module, "UuidCreate")));
      // Kept loaded for good once the routine is found; freed again when it is not there.
      if (cache == nullptr) FreeLibrary(module);
    }
  }
  if (cache == nullptr) return kEFail;
  return cache(guid);
}

std::int32_t CreateGuid(GUID* guid) {
  if (gUuidCreate != nullptr) return gUuidCreate(guid);
  return CreateGuidWith(RpcLibraryPath(), gUuidCreate, guid);
}

}  // namespace velrak
