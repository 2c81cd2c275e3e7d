// The portable readers of ELF and PE headers: what a library file's headers name, and whether the
// file holds every segment (section) they name.
#include <algorithm>
#include <cstring>

#include "reader.h"

namespace library_file {

std::uint64_t Read(const Bytes& bytes, std::uint64_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::uint64_t>(i)];
  return value;
}

bool Within(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

Bytes Reader::At(std::uint64_t offset, std::uint64_t length) const {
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

Segment SegmentAt(const ElfHeaders& elf, std::uint64_t i) {
  const std::uint64_t at = i * elf.entrySize;
  const int word = elf.wide ? 8 : 4;
  return {Read(elf.table, at, 4), Read(elf.table, at + (elf.wide ? 8 : 4), word),
          Read(elf.table, at + (elf.wide ? 0x20 : 0x10), word),
          Read(elf.table, at + (elf.wide ? 0x10 : 8), word)};
}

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

Section SectionAt(const PeHeaders& pe, std::uint64_t i) {
  const std::uint64_t at = i * 40;
  return {Read(pe.sections, at + 12, 4), Read(pe.sections, at + 20, 4), Read(pe.sections, at + 16, 4),
          Read(pe.sections, at + 8, 4)};
}

namespace {

// The image as the loader maps it, read at addresses relative to it: its headers (the file's first
// SizeOfHeaders bytes) at 0, each section's data at its address, followed by zeros up to the
// section's size in memory (its size in the file where that is 0). The loader reads a section's
// data in blocks of 512 bytes of the file: from the block its data starts in, and on to the end of
// the block it ends in. Where that is not where the section's data starts or ends, the bytes it
// would read there are not told: such bytes are never read.
class MappedImage {
 public:
  static constexpr std::uint64_t kBlock = 512;

  MappedImage(const Reader& file, const PeHeaders& pe) : file_(file), pe_(pe) {
    headerSize_ = pe.optional.size() >= 64 ? Read(pe.optional, 60, 4) : 0;
  }
  // The image's bytes at `address`, at most `length`, no further than the section (or the
  // headers) that holds the address, nor than bytes the loader may read otherwise (Untold() then
  // says why); empty where none holds it or its bytes cannot be read.
  Bytes At(std::uint64_t address, std::uint64_t length) const {
    untold_ = nullptr;
    const std::uint64_t count = pe_.sections.size() / 40;
    std::uint64_t holder = count;
    for (std::uint64_t i = 0; i < count; ++i) {
      const Section section = SectionAt(pe_, i);
      if (address >= section.address && address - section.address < Mapped(section)) {
        if (holder != count) {
          untold_ = "lies where two sections overlap, whose bytes the loader may take from either";
          return {};
        }
        holder = i;
      } else if (Mapped(section) != 0 && section.address > address && section.address - address < length) {
        length = section.address - address;  // where another section starts, its bytes are mapped
      }
    }
    if (holder != count) {
      const Section section = SectionAt(pe_, holder);
      const std::uint64_t mapped = Mapped(section);
      const std::uint64_t into = address - section.address;
      std::uint64_t want = std::min(length, mapped - into);
      const std::uint64_t data = std::min(section.fileSize, mapped);
      if (data != 0 && section.offset % kBlock != 0) {
        untold_ =
            "lies in a section whose data does not start on a 512-byte boundary, from which the loader reads "
            "it";
        return {};
      }
      if (into + want > data && (section.offset + data) % kBlock != 0) {
        untold_ =
            "runs past its section's data, which does not end on a 512-byte boundary: the loader reads the "
            "file's bytes up to it, not zeros";
        if (into >= data) return {};
        want = data - into;
      }
      if (into >= data) return Bytes(want, 0);
      Bytes bytes = file_.At(section.offset + into, std::min(want, data - into));
      if (bytes.empty()) return bytes;
      bytes.resize(want, 0);
      return bytes;
    }
    // The headers are mapped as the file holds them, never beyond its end.
    const std::uint64_t headers = std::min(headerSize_, file_.Size());
    if (address < headers) return file_.At(address, std::min(length, headers - address));
    return {};
  }
  // A section's size in memory; its size in the file where that is 0.
  static std::uint64_t Mapped(const Section& section) {
    return section.memorySize != 0 ? section.memorySize : section.fileSize;
  }
  // Why the last At() stopped short of bytes the loader may read otherwise, or null.
  const char* Untold() const { return untold_; }

 private:
  const Reader& file_;
  const PeHeaders& pe_;
  std::uint64_t headerSize_ = 0;
  mutable const char* untold_ = nullptr;
};

}  // namespace

std::string ImportsOf(const Reader& file, std::vector<std::string>& names) {
  names.clear();
  const PeHeaders pe = ReadPeHeaders(file);
  if (!pe.problem.empty()) return pe.problem;
  if (pe.optional.size() < 2) return "its optional header is cut short";
  // The data directories, after the optional header's count of them (PE32+ has wider fields).
  const std::uint64_t directories = Read(pe.optional, 0, 2) == 0x20B ? 112 : 96;
  if (pe.optional.size() < directories) return "its optional header is cut short";
  if (Read(pe.optional, directories - 4, 4) < 2) return {};
  if (pe.optional.size() < directories + 16) return "its optional header is cut short";
  // The import directory is the second data directory: 20 bytes a DLL, the name's address at 12,
  // ended by a descriptor without a name. The loader reads every descriptor up to that one.
  const std::uint64_t directory = Read(pe.optional, directories + 8, 4);
  if (directory == 0) return {};
  const MappedImage image(file, pe);
  constexpr std::uint64_t kChunk = 20 * 200;
  for (std::uint64_t address = directory;;) {
    const Bytes descriptors = image.At(address, kChunk);
    if (descriptors.size() < 20 && image.Untold())
      return std::string("its import directory ") + image.Untold();
    if (descriptors.size() < 20)
      return descriptors.empty() && address == directory
                 ? "its import directory lies outside its headers and sections"
                 : "its import directory runs past the end of the headers or section that hold it";
    for (std::uint64_t at = 0; at + 20 <= descriptors.size(); at += 20) {
      const std::uint64_t name = Read(descriptors, at + 12, 4);
      if (name == 0) return {};
      std::string text;
      for (std::uint64_t from = name;;) {
        const Bytes part = image.At(from, 256);
        if (part.empty() && image.Untold()) return std::string("an import name ") + image.Untold();
        if (part.empty())
          return text.empty() ? "an import name lies outside its headers and sections"
                              : "an import name runs past the end of the headers or section that hold it";
        const auto end = std::find(part.begin(), part.end(), 0);
        text.append(part.begin(), end);
        if (end != part.end()) break;
        from += part.size();
      }
      names.push_back(std::move(text));
    }
    address += descriptors.size() - descriptors.size() % 20;
  }
}

namespace {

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

}  // namespace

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

}  // namespace library_file
