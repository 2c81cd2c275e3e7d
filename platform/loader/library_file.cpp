#include "library_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace library_file {

namespace {

using Bytes = std::vector<unsigned char>;

// A number of `width` bytes, little-endian, at `at` of `bytes` (which holds it).
std::uint64_t Read(const Bytes& bytes, std::uint64_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::uint64_t>(i)];
  return value;
}

// Whether [offset, offset + length) lies within a file of `size` bytes, without overflowing.
bool Within(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

// The open file's bytes, read where they stand, never the whole file. The headers stand in its
// first bytes, which are read once and serve every read of them: one read instead of one for each
// header. A reader made for a File keeps them in the File, for every later reader of it.
class Reader {
 public:
  Reader(Handle handle, std::uint64_t size) : Reader(handle, size, ownHeadRead_, ownHead_) {}
  Reader(Handle handle, std::uint64_t size, bool& headRead, Bytes& head)
      : handle_(handle), size_(size), headRead_(headRead), head_(head) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  std::uint64_t Size() const { return size_; }
  // `length` bytes at `offset`; empty when they do not lie within the file or cannot be read.
  Bytes At(std::uint64_t offset, std::uint64_t length) const {
    if (!Within(offset, length, size_)) return {};
    const std::uint64_t head = std::min(kHead, size_);
    if (Within(offset, length, head)) {
      if (!headRead_) head_ = ReadAt(0, head), headRead_ = true;
      if (head_.size() == head)
        return Bytes(head_.begin() + static_cast<std::ptrdiff_t>(offset),
                     head_.begin() + static_cast<std::ptrdiff_t>(offset + length));
    }
    return ReadAt(offset, length);
  }

 private:
  static constexpr std::uint64_t kHead = 4096;

  Bytes ReadAt(std::uint64_t offset, std::uint64_t length) const {
    Bytes bytes(length);
    std::uint64_t done = 0;
    while (done < length) {
#if defined(_WIN32)
      LARGE_INTEGER at;
      at.QuadPart = static_cast<LONGLONG>(offset + done);
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(length - done, 1u << 20));
      if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) ||
          !ReadFile(handle_, bytes.data() + done, want, &got, nullptr) || got == 0)
        return {};
#else
      const ssize_t got =
          pread(handle_, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
      if (got <= 0) return {};
#endif
      done += static_cast<std::uint64_t>(got);
    }
    return bytes;
  }

  Handle handle_;
  std::uint64_t size_;
  mutable bool ownHeadRead_ = false;
  mutable Bytes ownHead_;
  bool& headRead_;
  Bytes& head_;
};

// The ELF file's header and program headers, or the reason they cannot be had.
struct ElfHeaders {
  bool wide = false;
  std::uint64_t entries = 0;
  std::uint64_t entrySize = 0;
  Bytes table;
  std::string problem;
};

ElfHeaders ReadElfHeaders(const Reader& file) {
  ElfHeaders elf;
  const Bytes header = file.At(0, 64);
  if (header.size() != 64) {
    elf.problem = "not an ELF file";
    return elf;
  }
  if (header[5] != 1) {
    elf.problem = "not a little-endian ELF file";
    return elf;
  }
  elf.wide = header[4] == 2;
  const std::uint64_t table = Read(header, elf.wide ? 0x20 : 0x1C, elf.wide ? 8 : 4);
  elf.entrySize = Read(header, elf.wide ? 0x36 : 0x2A, 2);
  elf.entries = Read(header, elf.wide ? 0x38 : 0x2C, 2);
  if (elf.entrySize < (elf.wide ? 0x38u : 0x20u) ||
      !Within(table, elf.entries * elf.entrySize, file.Size())) {
    elf.problem = "its program headers lie beyond the end of the file";
    return elf;
  }
  elf.table = file.At(table, elf.entries * elf.entrySize);
  if (elf.table.size() != elf.entries * elf.entrySize) elf.problem = "its program headers cannot be read";
  return elf;
}

// One program header: type, file offset and size, address and size in memory.
struct Segment {
  std::uint64_t type, offset, fileSize, address;
};

Segment SegmentAt(const ElfHeaders& elf, std::uint64_t i) {
  const std::uint64_t at = i * elf.entrySize;
  const int word = elf.wide ? 8 : 4;
  return {Read(elf.table, at, 4), Read(elf.table, at + (elf.wide ? 8 : 4), word),
          Read(elf.table, at + (elf.wide ? 0x20 : 0x10), word),
          Read(elf.table, at + (elf.wide ? 0x10 : 8), word)};
}

std::string CheckElf(const Reader& file) {
  const ElfHeaders elf = ReadElfHeaders(file);
  if (!elf.problem.empty()) return elf.problem;
  for (std::uint64_t i = 0; i < elf.entries; ++i) {
    const Segment segment = SegmentAt(elf, i);
    if (!Within(segment.offset, segment.fileSize, file.Size()))
      return "it is cut short: a segment lies beyond the end of the file";
  }
  return {};
}

// The PE file's COFF header and section table, or the reason they cannot be had.
struct PeHeaders {
  Bytes coff;      // the signature and the file header: 24 bytes
  Bytes optional;  // the optional header
  Bytes sections;  // 40 bytes a section
  std::string problem;
};

PeHeaders ReadPeHeaders(const Reader& file) {
  PeHeaders pe;
  const Bytes at = file.At(0x3C, 4);
  const std::uint64_t header = at.size() == 4 ? Read(at, 0, 4) : 0;
  pe.coff = file.At(header, 24);
  if (at.size() != 4 || pe.coff.size() != 24 || std::memcmp(pe.coff.data(), "PE\0\0", 4) != 0) {
    pe.problem = "not a PE file";
    return pe;
  }
  const std::uint64_t optionalSize = Read(pe.coff, 20, 2), count = Read(pe.coff, 6, 2);
  const std::uint64_t table = header + 24 + optionalSize;
  if (!Within(table, count * 40, file.Size())) {
    pe.problem = "its section table lies beyond the end of the file";
    return pe;
  }
  pe.optional = file.At(header + 24, optionalSize);
  pe.sections = file.At(table, count * 40);
  if (pe.sections.size() != count * 40) pe.problem = "its section table cannot be read";
  return pe;
}

// One section: its address in memory (relative to the image's), its file offset and size in the file.
struct Section {
  std::uint64_t address, offset, fileSize;
};

Section SectionAt(const PeHeaders& pe, std::uint64_t i) {
  const std::uint64_t at = i * 40;
  return {Read(pe.sections, at + 12, 4), Read(pe.sections, at + 20, 4), Read(pe.sections, at + 16, 4)};
}

std::string CheckPe(const Reader& file) {
  const PeHeaders pe = ReadPeHeaders(file);
  if (!pe.problem.empty()) return pe.problem;
  for (std::uint64_t i = 0; i < pe.sections.size() / 40; ++i) {
    const Section section = SectionAt(pe, i);
    if (!Within(section.offset, section.fileSize, file.Size()))
      return "it is cut short: a section lies beyond the end of the file";
  }
  return {};
}

#if defined(_WIN32)
// The names of the DLLs that the PE file's import directory names, in order; the first 1024 at most.
std::vector<std::string> ImportsOf(const Reader& file) {
  std::vector<std::string> names;
  const PeHeaders pe = ReadPeHeaders(file);
  if (!pe.problem.empty() || pe.optional.size() < 2) return names;
  // The data directories, after the optional header's count of them (PE32+ has wider fields).
  const std::uint64_t directories = Read(pe.optional, 0, 2) == 0x20B ? 112 : 96;
  if (pe.optional.size() < directories + 16 || Read(pe.optional, directories - 4, 4) < 2) return names;
  // The file's bytes at an address relative to the image, at most `length` and no further than the
  // section that holds the address.
  auto bytesAt = [&](std::uint64_t address, std::uint64_t length) -> Bytes {
    for (std::uint64_t i = 0; i < pe.sections.size() / 40; ++i) {
      const Section section = SectionAt(pe, i);
      if (address >= section.address && address - section.address < section.fileSize) {
        const std::uint64_t into = address - section.address;
        return file.At(section.offset + into, std::min(length, section.fileSize - into));
      }
    }
    return {};
  };
  // The import directory is the second data directory: 20 bytes a DLL, the name's address at 12,
  // ended by a descriptor without a name.
  const Bytes descriptors = bytesAt(Read(pe.optional, directories + 8, 4), 1024 * 20);
  for (std::uint64_t at = 0; at + 20 <= descriptors.size(); at += 20) {
    const std::uint64_t name = Read(descriptors, at + 12, 4);
    if (name == 0) break;
    const Bytes text = bytesAt(name, 256);
    const auto end = std::find(text.begin(), text.end(), 0);
    if (end != text.begin() && end != text.end()) names.emplace_back(text.begin(), end);
  }
  return names;
}
#endif

std::string CheckContent(const Reader& file) {
  const Bytes magic = file.At(0, 4);
  if (magic.size() == 4 && std::memcmp(magic.data(),
                                       "\x7f"
                                       "ELF",
                                       4) == 0)
    return CheckElf(file);
  if (magic.size() == 4 && magic[0] == 'M' && magic[1] == 'Z') return CheckPe(file);
  return "not a shared library";
}

}  // namespace

namespace {

// The file at `path` opened and checked by `check` (given its handle): open, or kNoFile and the
// problem of either.
template <class CheckFn>
OpenFile OpenAndCheckWith(const std::string& path, CheckFn check) {
  OpenFile file = Open(path);
  if (file.handle == kNoFile) return file;
  file.problem = check(file.handle);
  if (!file.problem.empty()) {
    Close(file.handle);
    file.handle = kNoFile;
  }
  return file;
}

}  // namespace

OpenFile OpenAndCheck(const std::string& path) {
  return OpenAndCheckWith(path, [](Handle handle) { return Check(handle); });
}

#if !defined(_WIN32)
OpenFile OpenAndCheck(const std::string& path, File& checked) {
  return OpenAndCheckWith(path, [&](Handle handle) {
    checked = File(handle);
    return Check(checked);
  });
}
#endif

#if defined(_WIN32)

OpenFile Open(const std::string& path) {
  OpenFile file;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    file.problem = "not a regular file";
    return file;
  }
  // Others may read it while it is open, but not write, rename or delete it.
  file.handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file.handle != kNoFile) return file;
  switch (const DWORD error = GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      file.problem = "no such file";
      break;
    case ERROR_ACCESS_DENIED:
      file.problem = "permission denied";
      break;
    case ERROR_SHARING_VIOLATION:
      file.problem = "it is open for writing elsewhere";
      break;
    default:
      file.problem = "it cannot be opened: " + SystemError(error, path);
  }
  return file;
}

void Close(Handle handle) {
  if (handle != kNoFile) CloseHandle(handle);
}

std::string Check(Handle handle) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return "not a regular file";
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return "it cannot be read";
  return CheckContent(Reader(handle, static_cast<std::uint64_t>(size.QuadPart)));
}

std::vector<std::string> ReadImports(Handle handle) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return {};
  return ImportsOf(Reader(handle, static_cast<std::uint64_t>(size.QuadPart)));
}

std::string SystemError(unsigned long error, const std::string& file) {
  char text[512];
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      error, 0, text, sizeof text, nullptr);
  std::string said;
  for (DWORD i = 0; i < length; ++i) {
    if (text[i] == '%' && i + 1 < length && text[i + 1] >= '1' && text[i + 1] <= '9') {
      // An insert: the text names the file there ("%1 is not a valid Win32 application").
      said += file;
      while (i + 1 < length && text[i + 1] >= '0' && text[i + 1] <= '9') ++i;
    } else if (text[i] == '\r' || text[i] == '\n') {
      if (!said.empty() && said.back() != ' ') said += ' ';
    } else {
      said += text[i];
    }
  }
  while (!said.empty() && (said.back() == ' ' || said.back() == '.')) said.pop_back();
  return "error " + std::to_string(error) + (said.empty() ? "" : " (" + said + ")");
}

#else

OpenFile Open(const std::string& path) {
  OpenFile file;
  file.handle = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file.handle >= 0) return file;
  switch (errno) {
    case ENOENT:
      file.problem = "no such file";
      break;
    case ELOOP:
      file.problem = "its path is a loop of symbolic links";
      break;
    case ENOTDIR:
      file.problem = "a folder of its path is not a folder";
      break;
    case EACCES:
    case EPERM:
      file.problem = "permission denied";
      break;
    case ENAMETOOLONG:
      file.problem = "its path is too long";
      break;
    default:
      file.problem = std::string("it cannot be opened: ") + std::strerror(errno);
  }
  return file;
}

void Close(Handle handle) {
  if (handle >= 0) close(handle);
}

// What a File has read of its file, read on first use.
struct FileReads {
  // Whether the file's status can be had.
  static bool Status(File& file) {
    if (file.status_ == 0) {
      struct stat status;
      file.status_ = fstat(file.handle_, &status) == 0 ? 1 : -1;
      if (file.status_ == 1) {
        file.regular_ = S_ISREG(status.st_mode);
        file.size_ = static_cast<std::uint64_t>(status.st_size);
        file.device_ = static_cast<std::uint64_t>(status.st_dev);
        file.inode_ = static_cast<std::uint64_t>(status.st_ino);
      }
    }
    return file.status_ == 1;
  }
  static bool Regular(const File& file) { return file.regular_; }
  static bool Same(const File& file, const struct stat& other) {
    return static_cast<std::uint64_t>(other.st_dev) == file.device_ &&
           static_cast<std::uint64_t>(other.st_ino) == file.inode_;
  }
  // A reader of the file whose first bytes stay with the File; its status must have been had.
  static Reader ReaderOf(File& file) { return Reader(file.handle_, file.size_, file.headRead_, file.head_); }
  static Dynamic* DynamicRead(File& file) { return file.dynamicRead_ ? &file.dynamic_ : nullptr; }
  static const Dynamic& KeepDynamic(File& file, Dynamic dynamic) {
    file.dynamic_ = std::move(dynamic);
    file.dynamicRead_ = true;
    return file.dynamic_;
  }
};

std::string Check(File& file) {
  if (!FileReads::Status(file)) return "it cannot be read";
  if (!FileReads::Regular(file)) return "not a regular file";
  return CheckContent(FileReads::ReaderOf(file));
}

std::string Check(Handle handle) {
  File file(handle);
  return Check(file);
}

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

void* Load(Handle handle, int mode, std::string& error) {
  File file(handle);
  return Load(file, mode, error);
}

void* Load(File& file, int mode, std::string& error) {
  const Handle handle = file.handle();
  const Locked locked;
  ForgetUnloaded();
  // A file loaded already is taken by the name it was loaded by. The loader remembers every name a
  // library was asked for by, and takes a name it knows for that library without opening anything:
  // a descriptor's name, whose number a later file may get, must never be added to one.
  if (const std::string loadedName = LoadedNameOf(file); !loadedName.empty()) {
    if (void* loaded = dlopen(loadedName.c_str(), mode | RTLD_NOLOAD)) {
      Close(handle);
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
  // Should anything throw from here on (no memory), the descriptor is open still, the caller's.
  if (kept == nullptr) {
    // Loaded without its descriptor kept, its name could come to stand for another file.
    error = "too many libraries are loaded from their files";
    Close(handle);
    return nullptr;
  }
  if (error = DescriptorSearchProblem(file); !error.empty()) {
    Close(handle);
    return nullptr;
  }
  const std::string name = DescriptorName(handle);
  // Taken before the loader runs the library's constructors, which may load libraries themselves.
  *kept = {nullptr, handle, 1, nullptr};
  void* library = OpenLibrary(name.c_str(), mode);
  if (library == nullptr) {
    *kept = {};
    const char* said = dlerror();
    error = said != nullptr ? said : "the loader refused it";
    // The loader's message names the descriptor, which says nothing to the reader.
    if (error.rfind(name + ": ", 0) == 0) error.erase(0, name.size() + 2);
    Close(handle);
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

namespace {

Dynamic DynamicOf(const Reader& file) {
  Dynamic dynamic;
  const ElfHeaders elf = ReadElfHeaders(file);
  if (!elf.problem.empty()) return dynamic;
  std::vector<Segment> loads;
  Bytes entries;
  for (std::uint64_t i = 0; i < elf.entries; ++i) {
    const Segment segment = SegmentAt(elf, i);
    if (segment.type == 1) loads.push_back(segment);                             // PT_LOAD
    if (segment.type == 2) entries = file.At(segment.offset, segment.fileSize);  // PT_DYNAMIC
  }
  const int word = elf.wide ? 8 : 4;
  std::uint64_t strings = 0, stringsSize = 0, rpath = 0, runpath = 0;
  bool hasStrings = false, hasRpath = false, hasRunpath = false;
  std::vector<std::uint64_t> needed;
  for (std::uint64_t at = 0; at + 2u * word <= entries.size(); at += 2u * word) {
    const std::uint64_t tag = Read(entries, at, word), value = Read(entries, at + word, word);
    if (tag == 0) break;  // DT_NULL
    if (tag == 1) needed.push_back(value);
    if (tag == 5) strings = value, hasStrings = true;
    if (tag == 10) stringsSize = value;
    if (tag == 15) rpath = value, hasRpath = true;
    if (tag == 29) runpath = value, hasRunpath = true;
  }
  if (!hasStrings) return dynamic;
  // The string table is named by its address: find the file bytes loaded there.
  Bytes table;
  for (const Segment& load : loads) {
    if (strings >= load.address && strings - load.address < load.fileSize) {
      const std::uint64_t offset = load.offset + (strings - load.address);
      table = file.At(offset, std::min(stringsSize, load.fileSize - (strings - load.address)));
    }
  }
  auto text = [&](std::uint64_t at) -> std::string {
    if (at >= table.size()) return {};
    const auto begin = table.begin() + static_cast<std::ptrdiff_t>(at);
    return std::string(begin, std::find(begin, table.end(), 0));
  };
  for (std::uint64_t at : needed) {
    if (const std::string name = text(at); !name.empty()) dynamic.needed.push_back(name);
  }
  const std::string path = hasRunpath ? text(runpath) : hasRpath ? text(rpath) : std::string();
  dynamic.runPathAfterEnvironment = hasRunpath;
  for (std::size_t start = 0; !path.empty() && start <= path.size();) {
    const std::size_t colon = std::min(path.find(':', start), path.size());
    if (colon > start) dynamic.runPath.push_back(path.substr(start, colon - start));
    start = colon + 1;
  }
  return dynamic;
}

}  // namespace

const Dynamic& ReadDynamic(File& file) {
  if (const Dynamic* read = FileReads::DynamicRead(file)) return *read;
  return FileReads::KeepDynamic(file,
                                FileReads::Status(file) ? DynamicOf(FileReads::ReaderOf(file)) : Dynamic{});
}

Dynamic ReadDynamic(Handle handle) {
  File file(handle);
  return ReadDynamic(file);
}

#endif

}  // namespace library_file
