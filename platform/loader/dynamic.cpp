// What an ELF library's dynamic section names: the libraries it needs and its run path (Linux).
#if !defined(_WIN32)

#include <elf.h>

#include <algorithm>

#include "reader.h"

namespace library_file {

namespace {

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
  if (hasRpath) dynamic.rpath = split(text(rpath));
  dynamic.runPathAfterEnvironment = hasRunpath;
  dynamic.runPath = hasRunpath ? split(text(runpath)) : dynamic.rpath;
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
