// The libraries loaded by their descriptors on Linux: the open file that was checked is what the
// loader loads, by its descriptor's name, and the descriptor stays open while the loader may name a
// library by it.
#if !defined(_WIN32)

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>

#include "reader.h"

namespace library_file {

namespace {

constexpr char kDescriptorFolder[] = "/proc/self/fd/";

std::string DescriptorName(Handle handle) { return kDescriptorFolder + std::to_string(handle); }

// The descriptors of the libraries Load() gave, each kept open while the loader may name a library
// by it. `loads` counts the loads that hold the entry's library, the one in progress included; an
// entry that none holds is forgotten, and its descriptor closed, once the loader has let go of the
// library. One lock, taken again by a library's constructors and destructors that load or free
// libraries themselves, covers each load and each free from the search to the table's update, so
// that no two loads of one file name it by two descriptors and no descriptor the loader still
// names is closed.
struct Kept {
  void* library = nullptr;
  Handle handle = kNoFile;
  unsigned loads = 0;
  // Where the library's dynamic section lies in memory: the library's mapping, which the loader
  // keeps while it keeps the library. Null where it could not be had.
  const void* dynamic = nullptr;
};
std::recursive_mutex gKeptLock;
constinit Kept gKept[64] = {};
// How deep the calls of this thread that hold the lock are nested.
int gDepth = 0;

// Whether a loaded object's dynamic section lies at `dynamic`: whether a library is still mapped
// where one was.
bool Mapped(const void* dynamic) {
  return dl_iterate_phdr(
             [](dl_phdr_info* info, std::size_t, void* data) {
               for (int i = 0; i < info->dlpi_phnum; ++i) {
                 if (info->dlpi_phdr[i].p_type == PT_DYNAMIC &&
                     reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr) == data)
                   return 1;
               }
               return 0;
             },
             const_cast<void*>(dynamic)) != 0;
}

// Whether the loader still knows a library by the entry's descriptor name. It knows a name that a
// loaded library bears (its loader name or its SONAME), or that it was asked for and found a loaded
// library by: the library mapped from the file behind the descriptor, which is the entry's library
// while that stays loaded, for the descriptor stays open as long as the entry does. Where none of
// them is loaded, the name is known to none; otherwise the loader itself is asked, which opens the
// file by the name where it knows it by none.
bool NamedByLoader(const Kept& kept) {
  const std::string name = DescriptorName(kept.handle);
  if (kept.dynamic != nullptr && !IsKnownToLoader(name) && !Mapped(kept.dynamic)) return false;
  void* still = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (still != nullptr) dlclose(still);
  return still != nullptr;
}

// Closes the descriptors of the entries that no load holds and that the loader no longer names.
// Not while a library loads or unloads on this thread: its constructors or destructors are running.
void ForgetUnloaded() {
  if (gDepth != 1) return;
  for (Kept& kept : gKept) {
    if (kept.handle != kNoFile && kept.loads == 0 && !NamedByLoader(kept)) {
      Close(kept.handle);
      kept = {};
    }
  }
}

// The loader cannot be unwound: an exception that a library's constructor or destructor throws
// while it loads or unloads ends the process here, not half way through the loader. The loader's
// calls are declared to throw nothing, so that the compiler would drop this guard around them:
// they are called through pointers that may throw.
void* OpenLibrary(const char* name, int mode) noexcept {
  void* (*volatile open)(const char*, int) = dlopen;
  return open(name, mode);
}

void CloseLibrary(void* library) noexcept {
  int (*volatile close)(void*) = dlclose;
  close(library);
}

Kept* FreeEntry() {
  for (Kept& kept : gKept) {
    if (kept.handle == kNoFile) return &kept;
  }
  return nullptr;
}

// Holds the lock and counts the depth of this thread's calls.
class Locked {
 public:
  Locked() : lock_(gKeptLock) { ++gDepth; }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  ~Locked() { --gDepth; }

 private:
  std::lock_guard<std::recursive_mutex> lock_;
};

// A library freed by another's destructor unloads only once that library has (the loader defers
// the unload), after the free has looked: its descriptor closes at the next load, or when the code
// that keeps the table unloads itself.
__attribute__((destructor)) void ForgetUnloadedAtUnload() {
  const Locked locked;
  ForgetUnloaded();
}

// The loader's name of the first loaded library (the program itself left out) for which `match`
// holds, or empty when none does.
std::string FindLoaded(const std::function<bool(const dl_phdr_info& library)>& match) {
  struct Search {
    const std::function<bool(const dl_phdr_info&)>* match;
    std::string name;
  } search{&match, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& wanted = *static_cast<Search*>(data);
        if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0' || !(*wanted.match)(*info)) return 0;
        wanted.name = info->dlpi_name;
        return 1;
      },
      &search);
  return search.name;
}

// The open file's program headers as a loaded library holds them in memory, or empty when they
// cannot be had.
Bytes ProgramHeaders(File& file) {
  const ElfHeaders elf = ReadElfHeaders(FileReads::ReaderOf(file));
  if (!elf.problem.empty() || elf.entrySize != sizeof(ElfW(Phdr))) return {};
  return elf.table;
}

// The loader's name of the loaded library that is the open file, or empty when none is.
std::string LoadedNameOf(File& file) {
  if (!FileReads::Status(file)) return {};
  // A library loaded from the file holds the file's program headers in memory: only the names of
  // those that hold the same ones are looked up, not every loaded library's.
  const Bytes headers = ProgramHeaders(file);
  return FindLoaded([&](const dl_phdr_info& info) {
    if (!headers.empty() && (info.dlpi_phnum * sizeof(ElfW(Phdr)) != headers.size() ||
                             std::memcmp(info.dlpi_phdr, headers.data(), headers.size()) != 0))
      return false;
    struct stat loaded;
    return stat(info.dlpi_name, &loaded) == 0 && FileReads::Same(file, loaded);
  });
}

}  // namespace

void* Load(File& file, int mode, std::string& error) {
  // The descriptor is this call's until the table keeps it: closed once, however the call ends, an
  // exception (no memory) included, so that no caller closes it again.
  class Given {
   public:
    explicit Given(Handle handle) : handle_(handle) {}
    Given(const Given&) = delete;
    Given& operator=(const Given&) = delete;
    ~Given() { Close(handle_); }
    Handle handle() const { return handle_; }
    Handle Keep() { return std::exchange(handle_, kNoFile); }

   private:
    Handle handle_;
  } given(file.handle());
  const Locked locked;
  ForgetUnloaded();
  // A file loaded already is taken by the name it was loaded by. The loader remembers every name a
  // library was asked for by, and takes a name it knows for that library without opening anything:
  // a descriptor's name, whose number a later file may get, must never be added to one.
  if (const std::string loadedName = LoadedNameOf(file); !loadedName.empty()) {
    if (void* loaded = dlopen(loadedName.c_str(), mode | RTLD_NOLOAD)) {
      for (Kept& kept : gKept) {
        if (kept.library == loaded && kept.handle != kNoFile) {
          ++kept.loads;
          break;
        }
      }
      return loaded;
    }
  }
  Kept* kept = FreeEntry();
  if (kept == nullptr) {
    // Loaded without its descriptor kept, its name could come to stand for another file.
    error = "too many libraries are loaded from their files";
    return nullptr;
  }
  if (error = DescriptorSearchProblem(file); !error.empty()) return nullptr;
  const std::string name = DescriptorName(given.handle());
  // Taken before the loader runs the library's constructors, which may load libraries themselves.
  *kept = {nullptr, given.Keep(), 1, nullptr};
  void* library = OpenLibrary(name.c_str(), mode);
  if (library == nullptr) {
    // Given back before anything that may throw, to be closed.
    const Given refused(kept->handle);
    *kept = {};
    const char* said = dlerror();
    error = said != nullptr ? said : "the loader refused it";
    // The loader's message names the descriptor, which says nothing to the reader.
    if (error.rfind(name + ": ", 0) == 0) error.erase(0, name.size() + 2);
    return nullptr;
  }
  kept->library = library;
  if (link_map* map = nullptr; dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr)
    kept->dynamic = map->l_ld;
  return library;
}

void Free(void* library) {
  if (library == nullptr) return;
  const Locked locked;
  for (Kept& kept : gKept) {
    if (kept.library == library && kept.loads > 0) {
      --kept.loads;
      break;
    }
  }
  CloseLibrary(library);
  // Its descriptor closes once the loader has let go of it; another load, or a library that needs
  // it, may hold it still.
  ForgetUnloaded();
}

std::string LinkTarget(const char* link) {
  // A target that fills the buffer may have been cut short: read it again into a larger one.
  for (std::size_t size = 256; size <= (std::size_t{1} << 20); size *= 2) {
    std::string target(size, '\0');
    const ssize_t length = readlink(link, target.data(), size);
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < size) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
  }
  errno = ENAMETOOLONG;
  return {};
}

std::string LoadedFileName(const char* name) {
  if (name == nullptr) return {};
  const std::size_t prefix = sizeof kDescriptorFolder - 1;
  if (std::strncmp(name, kDescriptorFolder, prefix) != 0 || name[prefix] == '\0' ||
      std::strspn(name + prefix, "0123456789") != std::strlen(name + prefix))
    return name;
  return LinkTarget(name);
}

}  // namespace library_file

#endif
