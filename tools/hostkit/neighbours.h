// The libraries that a library file needs and that the system loader would take from the file's own
// folder: checked as the file is, and loaded from there first (Linux).
#pragma once

#if !defined(_WIN32)

#include <set>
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

  // Checks and loads, dependencies before dependents, what the open file `handle` (at `file`) needs
  // from its folder; throws std::runtime_error naming `path` and the neighbour that failed.
  void Load(const std::string& path, const std::string& file, library_file::Handle handle);
  // Unloads them, dependents first.
  void Free();

 private:
  void LoadFrom(const std::string& path, const std::string& file, library_file::Handle handle,
                std::set<std::string>& visited);
  std::vector<void*> loaded_;
};

}  // namespace hostkit

#endif
