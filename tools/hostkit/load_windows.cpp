// Loading on Windows: the file is loaded by its absolute path and held open while the system loader
// loads it, so that it can be neither written nor replaced in between; so are the DLLs it imports
// that the loader would take from its folder, each checked as the file is.
#if defined(_WIN32)

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>
#include <vector>

#include "library_file.h"
#include "tools/hostkit/library.h"

namespace hostkit {

namespace {

// The absolute path of `file`, a relative one taken from the current folder. The loader's answer
// for a relative path with the altered search path is undefined: it looks for one written with '/'
// on its search path, as for a bare name, and may take another file than the one checked.
std::string FullPath(const std::string& path, const std::string& file) {
  std::string full(MAX_PATH, '\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameA(file.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) {
      const DWORD error = GetLastError();
      throw std::runtime_error("cannot load " + path + ": its path cannot be made absolute: " +
                               library_file::SystemError(error, file));
    }
    // Without room, the answer is the room it needs, its terminating null counted.
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

// The files a load takes, held open (so unchanged) until the load is done.
class HeldFiles {
 public:
  HeldFiles() = default;
  HeldFiles(const HeldFiles&) = delete;
  HeldFiles& operator=(const HeldFiles&) = delete;
  ~HeldFiles() {
    for (library_file::Handle handle : handles_) library_file::Close(handle);
  }
  void Hold(library_file::Handle handle) { handles_.push_back(handle); }

 private:
  std::vector<library_file::Handle> handles_;
};

// The DLLs that the open file imports and that the loader would take from `folder`, where it looks
// first: those that stand there and that no module of the process holds under that name (the
// loader takes a loaded one for the name). Each is checked as the library is, held, and its own
// imports looked at the same way. Throws "cannot load PATH: the library NAME beside it: why".
void CheckImports(const std::string& path, const std::string& folder, library_file::Handle handle,
                  std::set<std::string>& visited, HeldFiles& held) {
  for (const std::string& name : library_file::ReadImports(handle)) {
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string neighbour = folder + "\\" + name;
    if (name.find_first_of("\\/:") != std::string::npos || !visited.insert(key).second ||
        GetModuleHandleA(name.c_str()) != nullptr ||
        GetFileAttributesA(neighbour.c_str()) == INVALID_FILE_ATTRIBUTES)
      continue;
    const library_file::OpenFile opened = library_file::OpenAndCheck(neighbour);
    if (opened.handle == library_file::kNoFile)
      throw std::runtime_error("cannot load " + path + ": the library " + name +
                               " beside it: " + opened.problem);
    held.Hold(opened.handle);
    CheckImports(path, folder, opened.handle, visited, held);
  }
}

}  // namespace

void Library::Load(const std::string& path) {
  const std::string file = FullPath(path, AsPath(path));
  HeldFiles held;
  const library_file::Handle opened = Checked(path, library_file::OpenAndCheck(file));
  held.Hold(opened);
  std::set<std::string> visited;
  CheckImports(path, file.substr(0, file.find_last_of('\\')), opened, visited, held);
  {
    Step loading("while the library loaded");
    handle_ = LoadLibraryExA(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  const DWORD error = GetLastError();
  if (handle_ == nullptr)
    throw std::runtime_error("cannot load " + path + ": " + library_file::SystemError(error, file));
}

void Library::Unload() { FreeLibrary(static_cast<HMODULE>(handle_)); }

}  // namespace hostkit

#endif
