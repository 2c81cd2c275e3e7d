#include "tools/hostkit/library.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "tools/hostkit/decode.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace hostkit {

namespace {

#if defined(_WIN32)
constexpr const char* kLibraryFile = "VELRAKDD.dll";
constexpr char kSeparator = '\\';
#else
constexpr const char* kLibraryFile = "VELRAKDD.so";
constexpr char kSeparator = '/';
#endif

std::atomic<const char*> gStep{"before the library loaded"};

void* Symbol(void* handle, const char* name) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
  return dlsym(handle, name);
#endif
}

template <class Fn>
Fn Bind(void* handle, const char* name, const std::string& path) {
  void* address = Symbol(handle, name);
  if (address == nullptr) throw std::runtime_error(path + " does not export " + name);
  return reinterpret_cast<Fn>(address);
}

}  // namespace

const char* CurrentStep() { return gStep; }

Step::Step(const char* what, const char* after) : after_(after) { gStep = what; }
Step::~Step() { gStep = after_; }

std::string ProgramFolder() {
#if defined(_WIN32)
  char path[4096];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  const std::string text = length < sizeof path ? std::string(path, length) : std::string();
  const std::size_t cut = text.find_last_of("\\/");
  const std::string why = "its path is too long or cannot be read";
#else
  const std::string text = library_file::LinkTarget("/proc/self/exe");
  const std::size_t cut = text.find_last_of('/');
  const std::string why = std::strerror(errno);
#endif
  // Never the current folder instead: a library there is not the program's own.
  if (cut == std::string::npos) throw std::runtime_error("cannot find the program's own folder: " + why);
  return cut == 0 ? "/" : text.substr(0, cut);
}

std::string DefaultLibraryPath(const std::string& folder) {
  return (folder.empty() ? ProgramFolder() : folder) + kSeparator + kLibraryFile;
}

Library::Library(const std::string& path) {
  Load(path);
  BindExports(path);
}

std::string Library::AsPath(const std::string& path) {
#if defined(_WIN32)
  if (path.find_first_of("\\/:") == std::string::npos) return ".\\" + path;
#else
  if (path.find('/') == std::string::npos) return "./" + path;
#endif
  return path;
}

library_file::Handle Library::Checked(const std::string& path, const library_file::OpenFile& opened) {
  if (opened.handle == library_file::kNoFile)
    throw std::runtime_error("cannot load " + path + ": " + opened.problem);
  return opened.handle;
}

void Library::BindExports(const std::string& path) {
  try {
    getComponentInfoCount = Bind<TqvGetComponentInfoCountFn>(handle_, "tqvGetComponentInfoCount", path);
    getComponentInfo = Bind<TqvGetComponentInfoFn>(handle_, "tqvGetComponentInfo", path);
    getAsComponent = Bind<TqvGetAsComponentFn>(handle_, "tqvGetAsComponent", path);
    getDictionary = Bind<TqvGetDictionaryFn>(handle_, "tqvGetDictionary", path);
  } catch (...) {
    Unload();
    throw;
  }
}

Library::~Library() {
  Step unloading("while the library unloaded", "after the library was unloaded");
  Unload();
}

std::string Library::ResourceString(unsigned id) const {
#if defined(_WIN32)
  wchar_t* text = nullptr;
  const int length = LoadStringW(static_cast<HMODULE>(handle_), id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return {};
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "the system's wide characters are UTF-16 units");
  // UTF-8, as every wide string the host prints; a surrogate that stands alone is escaped, not
  // refused.
  return *Utf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length)),
               true);
#else
  (void)id;
  return {};
#endif
}

}  // namespace hostkit
