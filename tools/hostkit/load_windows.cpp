// Loading on Windows: the file is loaded by its absolute path and held open while the system loader
// loads it, so that it can be neither written nor replaced in between; so are the DLLs it imports
// that the loader would take from its folder, each checked as the file is. What is checked is the
// file the loader takes for each name, or the load is refused.
#if defined(_WIN32)

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <iterator>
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

// The name of the file the loader takes for `name`: as the loader does, a name whose last part has
// no '.' gets ".dll" ("x" is x.dll, "x." is x).
std::string WithExtension(const std::string& name) {
  const std::size_t part = name.find_last_of("\\/:");
  const bool dotted = name.find('.', part == std::string::npos ? 0 : part + 1) != std::string::npos;
  return dotted ? name : name + ".dll";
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

// The DLLs that the open library imports, and those they import in turn, that the loader would take
// from `folder`, where it looks first: those that stand there and that no module of the process
// holds under that name (the loader takes a loaded one for the name). Each is checked as the
// library is and held. A name the check could read otherwise than the loader (one with a folder, a
// drive or a byte beyond ASCII) is refused, and so is an import directory that cannot be read. The
// imports are walked with a list of the files still to read, however long the chain. Throws
// "cannot load PATH: the library NAME beside it: why" (or "...: it imports NAME, ...").
void CheckImports(const std::string& path, const std::string& folder, library_file::Handle library,
                  HeldFiles& held) {
  struct Importer {
    library_file::Handle handle;
    std::string name;  // empty: the library itself
  };
  std::vector<Importer> pending{{library, {}}};
  std::set<std::string> visited;
  std::vector<std::string> names;
  while (!pending.empty()) {
    const Importer importer = std::move(pending.back());
    pending.pop_back();
    const std::string refused = "cannot load " + path + ": ";
    const std::string it = importer.name.empty() ? "" : "the library " + importer.name + " beside it";
    const std::string problem = library_file::ReadImports(importer.handle, names);
    if (!problem.empty()) throw std::runtime_error(refused + (it.empty() ? "" : it + ": ") + problem);
    std::vector<Importer> found;
    for (const std::string& name : names) {
      const std::string imports = refused + (it.empty() ? "it" : it) + " imports " + name;
      if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return c >= 0x80; }))
        throw std::runtime_error(imports + ", whose name is not ASCII");
      if (name.find_first_of("\\/:") != std::string::npos)
        throw std::runtime_error(imports + ", which names a folder or a drive");
      const std::string file = WithExtension(name);
      std::string key = file;
      std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
      if (!visited.insert(key).second || GetModuleHandleA(file.c_str()) != nullptr) continue;
      const std::string neighbour = folder + "\\" + file;
      if (GetFileAttributesA(neighbour.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) continue;
        throw std::runtime_error(refused + "the library " + file + " beside it: it cannot be looked for: " +
                                 library_file::SystemError(error, neighbour));
      }
      const library_file::OpenFile opened = library_file::OpenAndCheck(neighbour);
      if (opened.handle == library_file::kNoFile)
        throw std::runtime_error(refused + "the library " + file + " beside it: " + opened.problem);
      held.Hold(opened.handle);
      found.push_back({opened.handle, file});
    }
    // The first import's own imports are read next, as the loader loads them.
    pending.insert(pending.end(), std::make_move_iterator(found.rbegin()),
                   std::make_move_iterator(found.rend()));
  }
}

}  // namespace

void Library::Load(const std::string& path) {
  // The file the loader takes for the path: "x" is x.dll, "x." is x (trailing spaces the loader
  // drops before it adds ".dll"). The loader is given a name of that file and no other: one whose
  // last part keeps a '.', which GetFullPathNameA drops from "x.".
  const std::string given = AsPath(path.substr(0, path.find_last_not_of(' ') + 1));
  const std::string named = WithExtension(given);
  const std::string file = FullPath(path, named);
  const std::string loaded = WithExtension(file) == file ? file : file + ".";
  const std::string taken =
      named == given ? "" : "the loader takes " + file.substr(file.find_last_of('\\') + 1) + " for it: ";
  HeldFiles held;
  const library_file::OpenFile checked = library_file::OpenAndCheck(file);
  const library_file::Handle opened =
      Checked(path, {checked.handle, checked.problem.empty() ? "" : taken + checked.problem});
  held.Hold(opened);
  CheckImports(path, file.substr(0, file.find_last_of('\\')), opened, held);
  {
    Step loading("while the library loaded");
    handle_ = LoadLibraryExA(loaded.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  const DWORD error = GetLastError();
  if (handle_ == nullptr)
    throw std::runtime_error("cannot load " + path + ": " + library_file::SystemError(error, file));
}

void Library::Unload() { FreeLibrary(static_cast<HMODULE>(handle_)); }

}  // namespace hostkit

#endif
