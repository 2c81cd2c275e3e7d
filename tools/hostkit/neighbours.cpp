#include "tools/hostkit/neighbours.h"

#if !defined(_WIN32)

#include <dlfcn.h>
#include <sys/stat.h>

#include <stdexcept>

namespace hostkit {

namespace {

std::string Folder(const std::string& file) {
  const std::size_t cut = file.find_last_of('/');
  return cut == std::string::npos ? "." : file.substr(0, cut);
}

}  // namespace

void Neighbours::Load(const std::string& path, const std::string& file, library_file::Handle handle) {
  std::set<std::string> visited;
  LoadFrom(path, file, handle, visited);
}

// The libraries that the file needs and that the loader would take from the file's own folder (its
// run path names the folder as $ORIGIN) are checked as the file is, and loaded from there first,
// each from the one open file that was checked; the others are found as the loader finds them.
void Neighbours::LoadFrom(const std::string& path, const std::string& file, library_file::Handle handle,
                          std::set<std::string>& visited) {
  const library_file::Dynamic dynamic = library_file::ReadDynamic(handle);
  bool fromFolder = false;
  for (const std::string& entry : dynamic.runPath)
    fromFolder = fromFolder || entry == "$ORIGIN" || entry == "${ORIGIN}";
  if (!fromFolder) return;
  for (const std::string& name : dynamic.needed) {
    const std::string neighbour = Folder(file) + "/" + name;
    struct stat status;
    if (name.find('/') != std::string::npos || !visited.insert(name).second ||
        library_file::IsLoadedByFileName(name) || lstat(neighbour.c_str(), &status) != 0)
      continue;
    const library_file::OpenFile opened = library_file::Open(neighbour);
    std::string problem = opened.problem;
    if (problem.empty()) problem = library_file::Check(opened.handle);
    if (!problem.empty()) {
      library_file::Close(opened.handle);
      throw std::runtime_error("cannot load " + path + ": the library " + name + " beside it: " + problem);
    }
    try {
      LoadFrom(path, neighbour, opened.handle, visited);
    } catch (...) {
      library_file::Close(opened.handle);
      throw;
    }
    std::string error;
    void* loaded = library_file::Load(opened.handle, RTLD_NOW | RTLD_LOCAL, error);
    if (loaded == nullptr)
      throw std::runtime_error("cannot load " + path + ": the library " + name + " beside it: " + error);
    loaded_.push_back(loaded);
  }
}

void Neighbours::Free() {
  for (auto at = loaded_.rbegin(); at != loaded_.rend(); ++at) library_file::Free(*at);
  loaded_.clear();
}

}  // namespace hostkit

#endif
