// The few Windows calls the dictionary makes, for the Linux build: modules over the dynamic
// loader, the COM task allocator over the C heap.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINSHIM_API __attribute__((visibility("default")))

struct GUID;

using HMODULE = void*;
using HINSTANCE = void*;
using HANDLE = void*;
using FARPROC = void (*)();
using DWORD = std::uint32_t;
using BOOL = int;
using LPVOID = void*;
using LPCSTR = const char*;
using LPSTR = char*;
using HRESULT = std::int32_t;

#define WINAPI

inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x8;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;

extern "C" {
WINSHIM_API HMODULE LoadLibraryExA(LPCSTR path, HANDLE file, DWORD flags);
WINSHIM_API FARPROC GetProcAddress(HMODULE module, LPCSTR name);
WINSHIM_API BOOL FreeLibrary(HMODULE module);
WINSHIM_API BOOL DisableThreadLibraryCalls(HMODULE module);
WINSHIM_API BOOL GetModuleHandleExA(DWORD flags, LPCSTR nameOrAddress, HMODULE* module);
WINSHIM_API DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
WINSHIM_API void* CoTaskMemAlloc(std::size_t size);
WINSHIM_API void CoTaskMemFree(void* block);
// A random (version 4) GUID from the kernel's random source; 0, or E_FAIL when it gives none.
WINSHIM_API HRESULT CoCreateGuid(GUID* guid);
}
// CoTaskMemAlloc fails on demand with the database's other allocations (NeoTestHooks).

// What tests use to fail the system's calls, where the system gives no way to.
class WINSHIM_API WinShimTestHooks {
 public:
  // While `fails` is set, CoCreateGuid makes no GUID and answers E_FAIL, as when the system has no
  // random bytes to give.
  static void FailCoCreateGuid(bool fails);
};
