// Loading on Linux: the file is checked and loaded as one open file, after the libraries it needs
// from the folders its run path names by $ORIGIN.
#if !defined(_WIN32)

#include <dlfcn.h>

#include <stdexcept>

#include "library_file.h"
#include "tools/hostkit/library.h"

namespace hostkit {

void Library::Load(const std::string& path) {
  const std::string file = AsPath(path);
  // What the check reads of the file serves what follows, which reads none of it again.
  library_file::File checked(library_file::kNoFile);
  const library_file::Handle opened = Checked(path, library_file::OpenAndCheck(file, checked));
  std::string error;
  // From the load on, the descriptor is library_file::Load's, which closes it whatever happens:
  // closed here again, its number could by then be another file's.
  bool given = false;
  try {
    Step loading("while the library loaded");
    neighbours_.Load(path, file, checked);
    given = true;
    handle_ = library_file::Load(checked, RTLD_NOW | RTLD_LOCAL, error);
  } catch (...) {
    if (!given) library_file::Close(opened);
    neighbours_.Free();
    throw;
  }
  if (handle_ == nullptr) {
    neighbours_.Free();
    throw std::runtime_error("cannot load " + path + ": " + error);
  }
}

void Library::Unload() {
  library_file::Free(handle_);
  neighbours_.Free();
}

}  // namespace hostkit

#endif
