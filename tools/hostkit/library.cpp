#include "tools/hostkit/library.h"

#include <atomic>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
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
  char path[4096];
#if defined(_WIN32)
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return ".";
  std::string text(path, length);
  const std::size_t cut = text.find_last_of("\\/");
#else
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  std::string text(path, static_cast<std::size_t>(length));
  const std::size_t cut = text.find_last_of('/');
#endif
  return cut == std::string::npos ? "." : text.substr(0, cut);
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

library_file::Handle Library::OpenChecked(const std::string& path, const std::string& file) {
  const library_file::OpenFile opened = library_file::OpenAndCheck(file);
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
  std::string out;
  for (int i = 0; i < length; ++i) out.push_back(static_cast<char>(text[i] < 0x80 ? text[i] : '?'));
  return out;
#else
  (void)id;
  return {};
#endif
}

}  // namespace hostkit
