#include "win_shim.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "library_file.h"
#include "neodb.h"

// Like the Windows loader, it refuses what is not a regular file (a FIFO would block the load for
// ever) or does not hold every segment its headers name (touching a page beyond the end of the file
// ends the process with SIGBUS); such a library counts as missing. What is checked is what loads.
HMODULE LoadLibraryExA(LPCSTR path, HANDLE, DWORD) {
  if (path == nullptr) return nullptr;
  library_file::File checked(library_file::kNoFile);
  if (library_file::OpenAndCheck(path, checked).handle == library_file::kNoFile) return nullptr;
  std::string error;
  return library_file::Load(checked, RTLD_NOW | RTLD_LOCAL, error);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (module == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<FARPROC>(dlsym(module, name));
}

BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr) return 0;
  library_file::Free(module);
  return 1;
}

BOOL DisableThreadLibraryCalls(HMODULE module) { return module != nullptr; }

BOOL GetModuleHandleExA(DWORD flags, LPCSTR nameOrAddress, HMODULE* module) {
  if (module == nullptr) return 0;
  *module = nullptr;
  if ((flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) == 0) return 0;
  Dl_info info{};
  if (dladdr(nameOrAddress, &info) == 0 || info.dli_fname == nullptr) return 0;
  void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  // The program itself is known to the loader by no name; its handle is the null path's.
  if (handle == nullptr) handle = dlopen(nullptr, RTLD_NOW);
  if (handle == nullptr) return 0;
  if ((flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) != 0) dlclose(handle);
  *module = handle;
  return 1;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  if (module == nullptr || buffer == nullptr || size == 0) return 0;
  link_map* map = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) return 0;
  // A library loaded by its open file's descriptor is named by the file's path; the program itself
  // has no name for the loader. A path that cannot be read fails the call, as on Windows.
  const std::string loaded = map->l_name[0] == '\0' ? library_file::LinkTarget("/proc/self/exe")
                                                    : library_file::LoadedFileName(map->l_name);
  if (loaded.empty()) return 0;
  const char* name = loaded.c_str();
  const std::size_t length = loaded.size();
  if (length >= size) {
    // Like Windows: truncated, terminated, and the full size returned to show it.
    std::memcpy(buffer, name, size - 1);
    buffer[size - 1] = '\0';
    return size;
  }
  std::memcpy(buffer, name, length + 1);
  return static_cast<DWORD>(length);
}

void* CoTaskMemAlloc(std::size_t size) {
  return NeoTestHooks::AllocationFails() ? nullptr : std::malloc(size);
}

void CoTaskMemFree(void* block) { std::free(block); }

namespace {
std::atomic<bool> gCoCreateGuidFails{false};
}  // namespace

void WinShimTestHooks::FailCoCreateGuid(bool fails) { gCoCreateGuidFails = fails; }

HRESULT CoCreateGuid(GUID* guid) {
  constexpr HRESULT kFailed = static_cast<HRESULT>(0x80004005u);
  if (guid == nullptr) return static_cast<HRESULT>(0x80070057u);  // E_INVALIDARG
  if (gCoCreateGuidFails.load(std::memory_order_relaxed)) return kFailed;
  std::uint8_t bytes[16];
  std::size_t done = 0;
  while (done < sizeof bytes) {
    const ssize_t got = getrandom(bytes + done, sizeof bytes - done, 0);
    if (got <= 0) return kFailed;
    done += static_cast<std::size_t>(got);
  }
  bytes[7] = static_cast<std::uint8_t>((bytes[7] & 0x0F) | 0x40);  // version 4 (high nibble of Data3)
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC variant
  std::memcpy(guid, bytes, sizeof bytes);
  return 0;
}
