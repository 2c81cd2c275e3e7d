#include "tools/hostkit/neighbours.h"

#if !defined(_WIN32)

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace hostkit {

namespace {

// The folder of a path as the loader takes it for the library's $ORIGIN: the path as given, up to
// its last '/', symbolic links left as they stand.
std::string Folder(const std::string& file) {
  const std::size_t cut = file.find_last_of('/');
  return cut == std::string::npos ? "." : cut == 0 ? "/" : file.substr(0, cut);
}

// A folder the loader searches for the libraries a file needs, and whether it names it by $ORIGIN.
struct SearchFolder {
  std::string folder;
  bool fromOrigin;
};

// The folders the loader searches, in its order, for the libraries that the file at `file` needs:
// those of LD_LIBRARY_PATH (as the program was started) after a DT_RPATH, before a DT_RUNPATH; the
// folders named by $ORIGIN resolved against the file's own folder.
std::vector<SearchFolder> SearchFolders(const std::string& file, const library_file::Dynamic& dynamic) {
  std::vector<SearchFolder> environment, folders;
  const char* libraryPath = std::getenv("LD_LIBRARY_PATH");
  const std::string paths = libraryPath != nullptr ? libraryPath : "";
  for (std::size_t start = 0; start < paths.size();) {
    const std::size_t end = std::min(paths.find_first_of(":;", start), paths.size());
    // Its $ORIGIN is the program's folder, not the library's: such a folder is left out.
    if (const std::string folder = paths.substr(start, end - start); !library_file::NamesOrigin(folder))
      environment.push_back({folder.empty() ? "." : folder, false});
    start = end + 1;
  }
  if (dynamic.runPathAfterEnvironment) folders = environment;
  for (const std::string& entry : dynamic.runPath) {
    const bool fromOrigin = library_file::NamesOrigin(entry);
    folders.push_back({fromOrigin ? library_file::WithOrigin(entry, Folder(file)) : entry, fromOrigin});
  }
  if (!dynamic.runPathAfterEnvironment) folders.insert(folders.end(), environment.begin(), environment.end());
  return folders;
}

}  // namespace

void Neighbours::Load(const std::string& path, const std::string& file, library_file::File& opened) {
  std::set<std::string> visited;
  LoadFrom(path, file, opened, visited);
}

// The file is loaded by its descriptor's name, so the loader's $ORIGIN for it is the folder of the
// descriptors, not the file's. The libraries that it needs and that the loader would take from a
// folder its run path names by $ORIGIN (the first folder holding a library wins, as for the loader)
// are checked as the file is, and loaded from the one open file that was checked first,
// dependencies before dependents; the loader then knows them by name and opens nothing for them.
// The others are found as the loader finds them.
void Neighbours::LoadFrom(const std::string& path, const std::string& file, library_file::File& opened,
                          std::set<std::string>& visited) {
  const library_file::Dynamic& dynamic = library_file::ReadDynamic(opened);
  const std::vector<SearchFolder> folders = SearchFolders(file, dynamic);
  for (const std::string& name : dynamic.needed) {
    // A name with a folder is not searched for (one that names $ORIGIN, library_file refuses).
    if (name.find('/') != std::string::npos || !visited.insert(name).second ||
        library_file::IsKnownToLoader(name))
      continue;
    for (const SearchFolder& folder : folders) {
      const std::string candidate = folder.folder + "/" + name;
      struct stat status;
      if (stat(candidate.c_str(), &status) != 0) continue;
      if (folder.fromOrigin) LoadNeeded(path, candidate, name, visited);
      break;
    }
  }
}

void Neighbours::LoadNeeded(const std::string& path, const std::string& file, const std::string& name,
                            std::set<std::string>& visited) {
  const std::string failed = "cannot load " + path + ": the library " + file + " it needs: ";
  library_file::File checked(library_file::kNoFile);
  const library_file::OpenFile opened = library_file::OpenAndCheck(file, checked);
  if (opened.handle == library_file::kNoFile) throw std::runtime_error(failed + opened.problem);
  try {
    LoadFrom(path, file, checked, visited);
    loaded_.reserve(loaded_.size() + 1);  // so that what is loaded is kept without fail
  } catch (...) {
    library_file::Close(opened.handle);
    throw;
  }
  std::string error;
  // The descriptor is Load's from here on: it closes it whatever happens, an exception included.
  void* loaded = library_file::Load(checked, RTLD_NOW | RTLD_LOCAL, error);
  if (loaded == nullptr) throw std::runtime_error(failed + error);
  loaded_.push_back(loaded);
  // The loader takes it for the name only where the library bears the name (its SONAME).
  if (!library_file::IsKnownToLoader(name))
    throw std::runtime_error(failed + "its SONAME is not " + name + ", so the loader would not take it for " +
                             name);
}

void Neighbours::Free() {
  for (auto at = loaded_.rbegin(); at != loaded_.rend(); ++at) library_file::Free(*at);
  loaded_.clear();
}

}  // namespace hostkit

#endif
