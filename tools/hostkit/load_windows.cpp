// Loading on Windows: the file is held open while the system loader loads it, so that it can be
// neither written nor replaced in between.
#if defined(_WIN32)

#include <windows.h>

#include <stdexcept>

#include "library_file.h"
#include "tools/hostkit/library.h"

namespace hostkit {

void Library::Load(const std::string& path) {
  const std::string file = AsPath(path);
  const library_file::Handle opened = OpenChecked(path, file);
  {
    Step loading("while the library loaded");
    handle_ = LoadLibraryExA(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  const DWORD error = GetLastError();
  library_file::Close(opened);
  if (handle_ == nullptr)
    throw std::runtime_error("cannot load " + path + ": error " + std::to_string(error));
}

void Library::Unload() { FreeLibrary(static_cast<HMODULE>(handle_)); }

}  // namespace hostkit

#endif
