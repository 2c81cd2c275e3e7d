// Small PE images made byte by byte for the tests of the import reader and of the check that reads
// them: a 32-bit DLL's headers, its section table and an import directory, put where a case wants
// them. The check reads headers only, so they need not be loadable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pe_image {

constexpr std::size_t kCoff = 0x40;                 // "PE\0\0" and the file header
constexpr std::size_t kOptional = kCoff + 24;       // the optional header, PE32
constexpr std::size_t kOptionalSize = 96 + 16 * 8;  // with its 16 data directories
constexpr std::size_t kSections = kOptional + kOptionalSize;

class Image {
 public:
  // An image of `size` bytes whose headers take `headerSize` of them, with `sections` entries in
  // its section table (each to be described by Section()).
  Image(std::size_t size, std::size_t headerSize, std::size_t sections) : bytes_(size, 0) {
    bytes_[0] = 'M', bytes_[1] = 'Z';
    Put(0x3C, kCoff, 4);
    Text(kCoff, std::string("PE\0\0", 4));
    Put(kCoff + 4, 0x14C, 2);
    Put(kCoff + 6, sections, 2);
    Put(kCoff + 20, kOptionalSize, 2);
    Put(kCoff + 22, 0x2102, 2);  // an executable DLL for a 32-bit machine
    Put(kOptional, 0x10B, 2);
    Put(kOptional + 60, headerSize, 4);
    Put(kOptional + 92, 16, 4);
  }
  // Section `i`: at `address` in memory, `memorySize` bytes there, its data the `fileSize` bytes at
  // `offset` of the file.
  Image& Section(std::size_t i, std::uint32_t address, std::uint32_t memorySize, std::uint32_t offset,
                 std::uint32_t fileSize) {
    const std::size_t at = kSections + i * 40;
    Text(at, ".idata");
    Put(at + 8, memorySize, 4);
    Put(at + 12, address, 4);
    Put(at + 16, fileSize, 4);
    Put(at + 20, offset, 4);
    return *this;
  }
  // The import directory at `address` in memory.
  Image& Directory(std::uint32_t address) {
    Put(kOptional + 96 + 8, address, 4);
    return *this;
  }
  // An import descriptor at `at` of the file whose name lies at `name` in memory.
  Image& Descriptor(std::size_t at, std::uint32_t name) {
    Put(at + 12, name, 4);
    Put(at + 16, 0x10, 4);  // its address table, which the loader needs and the check does not read
    return *this;
  }
  Image& Put(std::size_t at, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
      bytes_.at(at + static_cast<std::size_t>(i)) = static_cast<unsigned char>(value >> (8 * i));
    return *this;
  }
  Image& Text(std::size_t at, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) bytes_.at(at + i) = static_cast<unsigned char>(text[i]);
    return *this;
  }
  Image& Resize(std::size_t size) {
    bytes_.resize(size, 0);
    return *this;
  }
  const std::vector<unsigned char>& Bytes() const { return bytes_; }
  std::string String() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  std::vector<unsigned char> bytes_;
};

// An image that imports `names`, in order: headers of 0x400 bytes, then one section at 0x1000 in
// memory whose data (at 0x400 of the file) holds the descriptors, the null one and the names.
inline Image Importing(const std::vector<std::string>& names) {
  std::size_t size = 20 * (names.size() + 1);
  for (const std::string& name : names) size += name.size() + 1;
  size = (size + 0x1FF) & ~std::size_t{0x1FF};
  Image image(0x400 + size, 0x400, 1);
  image.Section(0, 0x1000, static_cast<std::uint32_t>(size), 0x400, static_cast<std::uint32_t>(size))
      .Directory(0x1000);
  std::size_t name = 20 * (names.size() + 1);
  for (std::size_t i = 0; i < names.size(); ++i) {
    image.Descriptor(0x400 + 20 * i, static_cast<std::uint32_t>(0x1000 + name)).Text(0x400 + name, names[i]);
    name += names[i].size() + 1;
  }
  return image;
}

// An image without sections that imports bad.dll: its import directory and the name in its headers.
inline Image WithoutSections() {
  return Image(0x200, 0x200, 0).Directory(0x100).Descriptor(0x100, 0x180).Text(0x180, "bad.dll");
}

// An image that imports bad.dll by a name in its header area (at 0x300), from a descriptor in its
// section.
inline Image NameInTheHeaders() {
  return Image(0x600, 0x400, 1)
      .Section(0, 0x1000, 0x200, 0x400, 0x200)
      .Directory(0x1000)
      .Descriptor(0x400, 0x300)
      .Text(0x300, "bad.dll");
}

// An image that imports bad.dll by a name in the last bytes of its section's `dataSize` bytes of
// data (at 0x400 of a file of 0x600 bytes), which its terminating zero does not follow within
// them: an 'x' follows in the file where they end before it does. `memorySize` is the section's
// size in memory.
inline Image NameAtTheEndOfTheData(std::uint32_t memorySize, std::uint32_t dataSize = 0x200) {
  Image image(0x600, 0x400, 1);
  image.Section(0, 0x1000, memorySize, 0x400, dataSize)
      .Directory(0x1000)
      .Descriptor(0x400, 0x1000 + dataSize - 7)
      .Text(0x400 + dataSize - 7, "bad.dll");
  if (dataSize < 0x200) image.Text(0x400 + dataSize, "x");
  return image;
}

// A DLL cut short: its one section ends a byte beyond the end of the file.
inline std::string CutShort() { return Importing({}).Resize(0x5FF).String(); }

}  // namespace pe_image
