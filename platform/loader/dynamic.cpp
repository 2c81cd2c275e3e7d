// What an ELF library's dynamic section names: the libraries it needs and its run path (Linux).
#if !defined(_WIN32)

#include <elf.h>

#include <algorithm>
#include <string>
#include <utility>

#include "reader.h"

namespace library_file {

namespace {

// The string table as the loader reads it: from the table's address to the end of the file bytes of
// the loaded segment that holds it. The loader does not read DT_STRSZ, so neither is a name bounded
// by it: it only says how much of the table is read at once, as most names lie within it.
class Strings {
 public:
  Strings(const Reader& file, std::uint64_t offset, std::uint64_t size, std::uint64_t stated)
      : file_(file), offset_(offset), size_(size), first_(file.At(offset, std::min(stated, size))) {}

  // The text `at` bytes into the table, up to its terminating zero, in `text`; or why it cannot be
  // read whole.
  std::string TextAt(std::uint64_t at, std::string& text) const {
    if (at >= size_) return "lies beyond the loaded segment that holds its string table";
    if (at < first_.size()) {
      const auto begin = first_.begin() + static_cast<std::ptrdiff_t>(at);
      if (const auto end = std::find(begin, first_.end(), 0); end != first_.end()) {
        text.assign(begin, end);
        return {};
      }
    }
    // Past what was read at once: read on in growing pieces, to the end of the segment at most.
    for (std::uint64_t length = 256;; length *= 2) {
      length = std::min(length, size_ - at);
      const Bytes piece = file_.At(offset_ + at, length);
      if (piece.size() != length) return "cannot be read";
      if (const auto end = std::find(piece.begin(), piece.end(), 0); end != piece.end()) {
        text.assign(piece.begin(), end);
        return {};
      }
      if (length == size_ - at) return "does not end within the loaded segment that holds its string table";
    }
  }

 private:
  const Reader& file_;
  std::uint64_t offset_, size_;
  Bytes first_;
};

Dynamic DynamicOf(const Reader& file) {
  Dynamic dynamic;
  const ElfHeaders elf = ReadElfHeaders(file);
  if (!elf.problem.empty()) return dynamic;
  std::vector<Segment> loads;
  Bytes entries;
  for (std::uint64_t i = 0; i < elf.entries; ++i) {
    const Segment segment = SegmentAt(elf, i);
    if (segment.type == PT_LOAD) loads.push_back(segment);
    if (segment.type == PT_DYNAMIC) entries = file.At(segment.offset, segment.fileSize);
  }
  const int word = elf.wide ? 8 : 4;
  std::uint64_t strings = 0, stringsSize = 0, rpath = 0, runpath = 0;
  bool hasStrings = false, hasRpath = false, hasRunpath = false;
  std::vector<std::uint64_t> needed;
  for (std::uint64_t at = 0; at + 2u * word <= entries.size(); at += 2u * word) {
    const std::uint64_t tag = Read(entries, at, word), value = Read(entries, at + word, word);
    if (tag == DT_NULL) break;
    if (tag == DT_NEEDED) needed.push_back(value);
    if (tag == DT_STRTAB) strings = value, hasStrings = true;
    if (tag == DT_STRSZ) stringsSize = value;
    if (tag == DT_RPATH) rpath = value, hasRpath = true;
    if (tag == DT_RUNPATH) runpath = value, hasRunpath = true;
  }
  if (needed.empty() && !hasRpath && !hasRunpath) return dynamic;
  // A name that cannot be read whole is a reason to refuse the file, never a name it lacks: the
  // loader would read on beyond it. Nothing else of the section is then given.
  auto refuse = [](std::string problem) {
    Dynamic refused;
    refused.problem = std::move(problem);
    return refused;
  };
  if (!hasStrings) return refuse("its dynamic section names libraries or a run path without a string table");
  // The string table is named by its address: find the file bytes loaded there.
  const auto load = std::find_if(loads.begin(), loads.end(), [&](const Segment& segment) {
    return strings >= segment.address && strings - segment.address < segment.fileSize;
  });
  if (load == loads.end()) return refuse("its string table lies outside every loaded segment");
  const std::uint64_t into = strings - load->address;
  const Strings table(file, load->offset + into, load->fileSize - into, stringsSize);
  for (std::uint64_t at : needed) {
    std::string name;
    if (std::string why = table.TextAt(at, name); !why.empty())
      return refuse("the name of a library it needs " + why);
    if (!name.empty()) dynamic.needed.push_back(name);
  }
  // Every entry is kept, empty ones too: the loader takes those for the current folder.
  auto split = [](const std::string& path) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; !path.empty() && start <= path.size();) {
      const std::size_t colon = std::min(path.find(':', start), path.size());
      parts.push_back(path.substr(start, colon - start));
      start = colon + 1;
    }
    return parts;
  };
  std::string path;
  if (hasRpath) {
    if (std::string why = table.TextAt(rpath, path); !why.empty()) return refuse("its run path " + why);
    dynamic.rpath = split(path);
  }
  if (hasRunpath) {
    if (std::string why = table.TextAt(runpath, path); !why.empty()) return refuse("its run path " + why);
  }
  dynamic.runPathAfterEnvironment = hasRunpath;
  dynamic.runPath = hasRunpath ? split(path) : dynamic.rpath;
  return dynamic;
}

}  // namespace

const Dynamic& ReadDynamic(File& file) {
  if (const Dynamic* read = FileReads::DynamicRead(file)) return *read;
  return FileReads::KeepDynamic(file,
                                FileReads::Status(file) ? DynamicOf(FileReads::ReaderOf(file)) : Dynamic{});
}

}  // namespace library_file

#endif
