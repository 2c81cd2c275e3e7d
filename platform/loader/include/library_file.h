// Library files checked before they are loaded, the way the Windows loader checks them: a file that
// is not a regular file (a FIFO, a device, a folder), or one that does not hold every segment
// (section) its headers name, is refused instead of blocking the loader or ending the process with
// SIGBUS when a page beyond its end is touched. The file is checked and loaded as one open file, so
// that a file put in its place in between is never what gets loaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace library_file {

#if defined(_WIN32)
using Handle = void*;  // a file HANDLE
inline const Handle kNoFile = reinterpret_cast<Handle>(static_cast<long long>(-1));
#else
using Handle = int;  // a file descriptor
inline constexpr Handle kNoFile = -1;
#endif

// A file open for checking: `handle`, or kNoFile and the problem in words ("no such file", ...).
// It is opened without waiting on it (a FIFO does not block the opener) and, on Windows, so that it
// cannot be written, renamed or deleted while it is open.
struct OpenFile {
  Handle handle = kNoFile;
  std::string problem;
};
OpenFile Open(const std::string& path);
void Close(Handle handle);

#if defined(_WIN32)
// Why the open file cannot be loaded as a library without harm, or empty.
std::string Check(Handle handle);

// The file opened (Open) and checked (Check): open, or kNoFile and the problem of either.
OpenFile OpenAndCheck(const std::string& path);

// The names of the DLLs that the open PE file imports, in order, into `names`, as the loader reads
// its import directory. Returns why they cannot all be read ("its import directory lies outside its
// headers and sections", ...), or empty; a file without an import directory imports nothing.
std::string ReadImports(Handle handle, std::vector<std::string>& names);

// "error N (the system's text)" for a system error code: the text without its final period and line
// break, on one line, with `file` where it names the file the failed call was given ("%1").
std::string SystemError(unsigned long error, const std::string& file);
#else
// What the open ELF file's dynamic section names: the libraries it needs, in order, and its run
// path (DT_RUNPATH, or DT_RPATH without one) split at colons, empty entries kept (the loader takes
// them for the current folder). Empty where there is none or the headers cannot be read. The loader
// searches a DT_RUNPATH after the folders of LD_LIBRARY_PATH, a DT_RPATH before them. A DT_RPATH
// (`rpath`, split the same way) also serves the libraries that this one has the loader load, and
// theirs in turn, where they have no DT_RUNPATH of their own, whether or not this one has one.
// The names are read as the loader reads them, up to their terminating zero within the loaded
// segment that holds the string table, whatever DT_STRSZ says; where one of them cannot be read
// whole (its string table lies outside every loaded segment, or it starts beyond that segment's end
// or does not end within it), `problem` says so and nothing else is given: such a file is refused,
// never taken to need less than it does.
struct Dynamic {
  std::vector<std::string> needed;
  std::vector<std::string> runPath;
  bool runPathAfterEnvironment = false;
  std::vector<std::string> rpath;
  std::string problem;
};

// An open file and what has been read of it, each read once: its status, its first bytes (where its
// headers stand) and its dynamic section. Check, ReadDynamic, DescriptorSearchProblem and Load given
// one File read of the file only what none of them read before. It does not own the descriptor.
class File {
 public:
  explicit File(Handle handle) : handle_(handle) {}
  Handle handle() const { return handle_; }

 private:
  friend struct FileReads;
  Handle handle_;
  int status_ = 0;  // 0: not read yet; 1: read; -1: cannot be read
  bool regular_ = false;
  std::uint64_t size_ = 0, device_ = 0, inode_ = 0;
  bool headRead_ = false;
  std::vector<unsigned char> head_;
  bool dynamicRead_ = false;
  Dynamic dynamic_;
};

// Why the open file cannot be loaded as a library without harm, or empty.
std::string Check(File& file);

// The file at `path` opened (Open) and checked (Check): open, or kNoFile and the problem of either;
// what the check read is kept in `checked` (a File of the open file) for what follows.
OpenFile OpenAndCheck(const std::string& path, File& checked);

// The open file loaded by the system loader (dlopen with `mode`), or null with the loader's message
// in `error`. The loader opens it again by its descriptor's name, so it loads that very file; the
// descriptor stays open while the library is loaded and is taken over, whatever the outcome (an
// exception, no memory say, included): the caller never closes it. A file that
// DescriptorSearchProblem() refuses is not loaded, nor one while 64 files are loaded by their
// descriptors.
void* Load(File& file, int mode, std::string& error);
// Unloads a library that Load() gave, and closes its descriptor once the loader has let it go.
void Free(void* library);

// What the symbolic link at `link` holds, however long; empty, with errno set, where it cannot be
// read.
std::string LinkTarget(const char* link);

// The file name of a loaded library whose loader name is `name`: the file's path where the loader
// knows it by its descriptor's name (empty when that path cannot be read), `name` itself otherwise.
std::string LoadedFileName(const char* name);

// Whether the loader takes a loaded library for one that needs `name` (it then opens nothing): a
// library whose SONAME, or whose loader name, is `name`.
bool IsKnownToLoader(const std::string& name);

// Whether `text` (an entry of a run path, or a needed name) holds $ORIGIN or ${ORIGIN} as the loader
// reads them, and the text with each of them replaced by `origin`, as the loader replaces them by the
// folder of the path the library was loaded by.
bool NamesOrigin(const std::string& text);
std::string WithOrigin(const std::string& text, const std::string& origin);

// Whether `text` holds $LIB or $PLATFORM (or ${LIB}, ${PLATFORM}), which the loader replaces by
// folder names of its own build and of the processor.
bool NamesOtherToken(const std::string& text);

// What the open ELF file's dynamic section names (see Dynamic).
const Dynamic& ReadDynamic(File& file);

// Why the loader, loading the open file by its descriptor's name, could take a library it needs
// from among the process's own descriptors, or empty. Its $ORIGIN is then the folder of the
// descriptors: a needed name that holds $ORIGIN, or one that is not known to the loader yet and
// that a folder its run path names by $ORIGIN may hold there (a descriptor's number, say), is
// refused, and so is a file whose names cannot be read whole (Dynamic's `problem`). Load() refuses
// such a file.
std::string DescriptorSearchProblem(File& file);

// Why the loader, looking for `name` in the folder that the run-path entry `entry` names, could take
// it from among the process's own descriptors where the entry's library was loaded by its
// descriptor's name, or empty: the check of DescriptorSearchProblem for one entry, for the entries
// of a DT_RPATH that serves the libraries the loader loads for that library.
std::string DescriptorEntryProblem(const std::string& entry, const std::string& name);
#endif

}  // namespace library_file
