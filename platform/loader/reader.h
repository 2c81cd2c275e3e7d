// What the files of the loader check share: reading an open file's bytes where they stand, and the
// portable readers of ELF and PE headers. Not part of the check's interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "library_file.h"

namespace library_file {

using Bytes = std::vector<unsigned char>;

// A number of `width` bytes, little-endian, at `at` of `bytes` (which holds it).
std::uint64_t Read(const Bytes& bytes, std::uint64_t at, int width);

// Whether [offset, offset + length) lies within a file of `size` bytes, without overflowing.
bool Within(std::uint64_t offset, std::uint64_t length, std::uint64_t size);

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
  Bytes At(std::uint64_t offset, std::uint64_t length) const;

 private:
  static constexpr std::uint64_t kHead = 4096;

  // Read by each system's own calls (file_linux.cpp, file_windows.cpp).
  Bytes ReadAt(std::uint64_t offset, std::uint64_t length) const;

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
ElfHeaders ReadElfHeaders(const Reader& file);

// One program header: type, file offset and size, address in memory.
struct Segment {
  std::uint64_t type, offset, fileSize, address;
};
Segment SegmentAt(const ElfHeaders& elf, std::uint64_t i);

// The PE file's COFF header and section table, or the reason they cannot be had.
struct PeHeaders {
  Bytes coff;      // the signature and the file header: 24 bytes
  Bytes optional;  // the optional header
  Bytes sections;  // 40 bytes a section
  std::string problem;
};
PeHeaders ReadPeHeaders(const Reader& file);

// One section: its address in memory (relative to the image's), its file offset and size in the
// file, and its size in memory.
struct Section {
  std::uint64_t address, offset, fileSize, memorySize;
};
Section SectionAt(const PeHeaders& pe, std::uint64_t i);

// The names of the DLLs that the PE file's import directory names, in order, into `names`, read as
// the loader reads them: every descriptor up to the one without a name, at addresses in the headers
// or in a section, whose bytes past its data in the file are zeros. Returns why the directory or a
// name cannot be read (names then holds those read before), or empty; no directory names nothing.
std::string ImportsOf(const Reader& file, std::vector<std::string>& names);

// Why the file's content cannot be loaded without harm (an ELF or PE file that does not hold every
// segment or section its headers name, or neither), or empty.
std::string CheckContent(const Reader& file);

// The file at `path` opened and checked by `check` (given its handle): open, or kNoFile and the
// problem of either.
template <class CheckFn>
OpenFile OpenAndCheckWith(const std::string& path, CheckFn check) {
  OpenFile file = Open(path);
  if (file.handle == kNoFile) return file;
  try {
    file.problem = check(file.handle);
  } catch (...) {
    // A check that throws (no memory) leaves no descriptor open: the caller never had it.
    Close(file.handle);
    throw;
  }
  if (!file.problem.empty()) {
    Close(file.handle);
    file.handle = kNoFile;
  }
  return file;
}

#if !defined(_WIN32)
// What a File has read of its file, read on first use.
struct FileReads {
  // Whether the file's status can be had.
  static bool Status(File& file);
  static bool Regular(const File& file) { return file.regular_; }
  static bool Same(const File& file, const struct stat& other);
  // A reader of the file whose first bytes stay with the File; its status must have been had.
  static Reader ReaderOf(File& file) { return Reader(file.handle_, file.size_, file.headRead_, file.head_); }
  static Dynamic* DynamicRead(File& file) { return file.dynamicRead_ ? &file.dynamic_ : nullptr; }
  static const Dynamic& KeepDynamic(File& file, Dynamic dynamic);
};
#endif

}  // namespace library_file
