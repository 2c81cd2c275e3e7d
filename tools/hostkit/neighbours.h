// The libraries that a library file needs and that the system loader would take from a folder its
// run path names by $ORIGIN: checked as the file is, and loaded from there first (Linux).
#pragma once

#if !defined(_WIN32)

#include <string>
#include <vector>

#include "library_file.h"

namespace hostkit {

class Neighbours {
 public:
  Neighbours() = default;
  Neighbours(const Neighbours&) = delete;
  Neighbours& operator=(const Neighbours&) = delete;
  ~Neighbours() { Free(); }

  // Checks and loads, dependencies before dependents, what the open file `opened` (at `file`, the
  // path the loader would load it by) needs, directly or through other libraries, from the folders
  // that its run path, or a DT_RPATH that serves it, names by $ORIGIN; throws std::runtime_error
  // naming `path` and the library that failed, or why the host cannot tell which file the loader
  // would take.
  void Load(const std::string& path, const std::string& file, library_file::File& opened);
  // Unloads them, dependents first.
  void Free();

 private:
  // The library `file` that the loader would take for `name`, checked and loaded; what it needs
  // from such folders is loaded already.
  void LoadNeeded(const std::string& path, const std::string& file, const std::string& name);
  std::vector<void*> loaded_;
};

}  // namespace hostkit

#endif
