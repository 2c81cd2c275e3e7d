// The check of a library file before it is loaded, and the load of one loaded already, as the host
// and the loader stand-in use them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <dlfcn.h>
#include <fcntl.h>

#include "base/win.h"
#endif

#include "library_file.h"
#include "platform/loader/reader.h"
#include "tests/pe_image.h"
#include "tools/hostkit/hostkit.h"

namespace {

// A folder of its own for the files a test writes, removed with everything in it.
class Scratch {
 public:
  Scratch() : folder_(std::filesystem::temp_directory_path() / ("library_file_test_" + Unique())) {
    std::filesystem::create_directories(folder_);
  }
  ~Scratch() { std::filesystem::remove_all(folder_); }
  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

 private:
  // Tests run in processes of their own at the same time: the clock and a random number tell their
  // folders apart.
  static std::string Unique() {
    return std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" +
           std::to_string(std::random_device()());
  }
  std::filesystem::path folder_;
};

void Put(std::vector<unsigned char>& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

// A 64-bit ELF file of `size` bytes whose three program headers stand at `tableAt`, each naming a
// segment of 16 bytes at 128, the last one at `lastAt` instead.
std::vector<unsigned char> ElfFile(std::size_t size, std::uint64_t tableAt, std::uint64_t lastAt) {
  std::vector<unsigned char> bytes(size, 0);
  const unsigned char ident[] = {0x7f, 'E', 'L', 'F', 2, 1, 1};
  std::copy(std::begin(ident), std::end(ident), bytes.begin());
  Put(bytes, 0x20, tableAt, 8);
  Put(bytes, 0x36, 0x38, 2);
  Put(bytes, 0x38, 3, 2);
  for (std::uint64_t i = 0; i < 3; ++i) {
    const std::uint64_t at = tableAt + i * 0x38;
    if (at + 0x38 > size) break;
    Put(bytes, at, 1, 4);
    Put(bytes, at + 8, i == 2 ? lastAt : 128, 8);
    Put(bytes, at + 0x20, 16, 8);
  }
  return bytes;
}

// The check reads the headers wherever they stand: in the file's first bytes, across their end or
// past them, and refuses a file whose table or segment ends a byte beyond the end of the file.
TEST(LibraryFile, CheckReadsTheHeadersWhereverTheyStand) {
  struct Case {
    const char* what;
    std::size_t size;
    std::uint64_t tableAt;
    std::uint64_t lastAt;
    const char* problem;
  };
  const Case cases[] = {
      {"table at the start", 8192, 64, 8000, ""},
      {"table across the first 4 KB", 8192, 4000, 8176, ""},
      {"table past the first 4 KB", 12288, 8192, 12272, ""},
      {"a file smaller than 4 KB", 1024, 64, 1008, ""},
      {"table across the first 4 KB, segment a byte too far", 8192, 4000, 8177,
       "it is cut short: a segment lies beyond the end of the file"},
      {"a small file, segment a byte too far", 1024, 64, 1009,
       "it is cut short: a segment lies beyond the end of the file"},
      {"table a byte beyond the end", 4000 + 3 * 0x38 - 1, 4000, 128,
       "its program headers lie beyond the end of the file"},
      {"header cut short", 63, 64, 128, "not an ELF file"},
  };
  const Scratch scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const library_file::OpenFile opened =
        library_file::Open(scratch.Write("file.so", ElfFile(c.size, c.tableAt, c.lastAt)));
    ASSERT_EQ(opened.problem, "");
#if defined(_WIN32)
    EXPECT_EQ(library_file::Check(opened.handle), c.problem);
#else
    library_file::File file(opened.handle);
    EXPECT_EQ(library_file::Check(file), c.problem);
#endif
    library_file::Close(opened.handle);
  }
}

// The import reader reads the names the loader reads: every descriptor up to the null one, at
// addresses in the headers or in a section, whose bytes past its data in the file are zeros up to
// its size in memory; a directory or name it cannot read is a problem, never skipped.
TEST(LibraryFile, ImportReaderReadsTheNamesTheLoaderReads) {
  using pe_image::Image;
  std::vector<std::string> many;
  for (int i = 0; i < 1024; ++i) many.push_back("none" + std::to_string(i) + ".dll");
  many.push_back("bad.dll");
  // Names in the headers (at 0x300) and, from 0x400 of the file, a section of 0x200 bytes of
  // descriptors that all name them, the last one cut by the end of the section's data.
  auto filledSection = [](std::uint32_t memorySize) {
    Image image(0x600, 0x400, 1);
    image.Section(0, 0x1000, memorySize, 0x400, 0x200).Directory(0x1000).Text(0x300, "x.dll");
    for (std::size_t at = 0x400; at + 20 <= 0x600; at += 20) image.Descriptor(at, 0x300);
    return image;
  };
  struct Case {
    const char* what;
    Image image;
    std::vector<std::string> names;
    const char* problem;
  };
  const Case cases[] = {
      {"two names, one without an extension", pe_image::Importing({"a.dll", "bad"}), {"a.dll", "bad"}, ""},
      {"no import directory", Image(0x400, 0x400, 0), {}, ""},
      {"1025 descriptors", pe_image::Importing(many), many, ""},
      {"no sections: the directory and the names in the headers",
       pe_image::WithoutSections(),
       {"bad.dll"},
       ""},
      {"a name in the header area", pe_image::NameInTheHeaders(), {"bad.dll"}, ""},
      {"a name ended by the section's zeros past its data",
       pe_image::NameAtTheEndOfTheData(0x1000),
       {"bad.dll"},
       ""},
      {"a name that the section ends",
       pe_image::NameAtTheEndOfTheData(0x200),
       {},
       "an import name runs past the end of the headers or section that hold it"},
      {"a name past data that does not end on a 512-byte boundary",
       pe_image::NameAtTheEndOfTheData(0x1000, 0x1F0),
       {},
       "an import name runs past its section's data, which does not end on a 512-byte boundary: the loader "
       "reads the file's bytes up to it, not zeros"},
      {"a section whose data does not start on a 512-byte boundary",
       pe_image::Importing({"a.dll"}).Put(pe_image::kSections + 20, 0x410, 4),
       {},
       "its import directory lies in a section whose data does not start on a 512-byte boundary, from which "
       "the loader reads it"},
      {"descriptors ended by the section's zeros past its data", filledSection(0x1000),
       std::vector<std::string>(25, "x.dll"), ""},
      {"descriptors that the section ends", filledSection(0x200), std::vector<std::string>(25, "x.dll"),
       "its import directory runs past the end of the headers or section that hold it"},
      {"sections that overlap",
       Image(0x800, 0x400, 2)
           .Section(0, 0x1000, 0x200, 0x400, 0x200)
           .Section(1, 0x1000, 0x200, 0x600, 0x200)
           .Directory(0x1000),
       {},
       "its import directory lies where two sections overlap, whose bytes the loader may take from either"},
      {"a name that runs into a section over its own",
       Image(0xE00, 0x400, 2)
           .Section(0, 0x1000, 0x1000, 0x400, 0x800)
           .Section(1, 0x1800, 0x200, 0xC00, 0x200)
           .Directory(0x1000)
           .Descriptor(0x400, 0x1800 - 3)
           .Text(0xC00 - 3, "bad")
           .Text(0xC00, ".dll"),
       {},
       "an import name lies where two sections overlap, whose bytes the loader may take from either"},
      {"a directory in no section",
       pe_image::Importing({"a.dll"}).Directory(0x5000),
       {},
       "its import directory lies outside its headers and sections"},
      {"a name in no section",
       pe_image::Importing({"a.dll"}).Put(0x400 + 12, 0x5000, 4),
       {},
       "an import name lies outside its headers and sections"},
      {"headers beyond the end of the file",
       Image(0x200, 0x400, 0).Directory(0x300),
       {},
       "its import directory lies outside its headers and sections"},
      {"an optional header too short for the directories",
       Image(0x400, 0x400, 0).Put(pe_image::kCoff + 20, 90, 2),
       {},
       "its optional header is cut short"},
  };
  const Scratch scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const library_file::OpenFile opened = library_file::Open(scratch.Write("file.dll", c.image.Bytes()));
    ASSERT_EQ(opened.problem, "");
    std::vector<std::string> names;
    EXPECT_EQ(library_file::ImportsOf(library_file::Reader(opened.handle, c.image.Bytes().size()), names),
              c.problem);
    EXPECT_EQ(names, c.names);
    library_file::Close(opened.handle);
  }
}

#if !defined(_WIN32)
// A library loaded already is taken by the name it was loaded by: its open file's descriptor is
// closed at once, and the loader knows the library by no descriptor's name, which a later file could
// get.
TEST(LibraryFile, ALibraryLoadedAlreadyIsTakenByTheNameItWasLoadedBy) {
  // The test program needs the database's library: it is loaded.
  const std::string path = hostkit::ProgramFolder() + "/tqvdb.so";
  void* loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(loaded, nullptr);
  const library_file::OpenFile opened = library_file::Open(path);
  ASSERT_EQ(opened.problem, "");
  std::string error;
  library_file::File file(opened.handle);
  void* library = library_file::Load(file, RTLD_NOW | RTLD_LOCAL, error);
  EXPECT_EQ(library, loaded) << error;
  EXPECT_EQ(fcntl(opened.handle, F_GETFD), -1) << "the descriptor stays open";
  const std::string descriptorName = "/proc/self/fd/" + std::to_string(opened.handle);
  EXPECT_EQ(dlopen(descriptorName.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr)
      << "the loader knows the library by its descriptor's name";
  library_file::Free(library);
  dlclose(loaded);
}

std::uint64_t Get(const std::vector<unsigned char>& bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// The names a library's dynamic section gives are read as the loader reads them, whatever DT_STRSZ
// says; one that cannot be read whole refuses the library, for the host and the stand-in alike.
// Copies of a library that needs 0 under a run path of $ORIGIN, without 0 beside them: the loader
// would look for it among the descriptors, so each copy is refused, for one reason or the other.
TEST(LibraryFile, NeededNamesAreReadAsTheLoaderReadsThemOrTheLibraryIsRefused) {
  const std::string fixture = hostkit::ProgramFolder() + "/../fixtures/zero/needs_zero.so";
  std::ifstream in(fixture, std::ios::binary);
  const std::vector<unsigned char> built((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(built.size(), 64u) << fixture;
  // Where the first entry of each tag of the 64-bit file's dynamic section stands, and the end of
  // its last loaded segment in memory.
  std::vector<std::size_t> entryOf(32, 0);
  std::uint64_t loadedEnd = 0;
  for (std::uint64_t i = 0, table = Get(built, 0x20, 8); i < Get(built, 0x38, 2); ++i) {
    const std::size_t header = table + i * Get(built, 0x36, 2);
    const std::uint64_t type = Get(built, header, 4), offset = Get(built, header + 8, 8);
    if (type == 1) loadedEnd = std::max(loadedEnd, Get(built, header + 16, 8) + Get(built, header + 40, 8));
    if (type != 2) continue;
    for (std::size_t at = offset; Get(built, at, 8) != 0; at += 16) {
      if (const std::uint64_t tag = Get(built, at, 8); tag < entryOf.size() && entryOf[tag] == 0) entryOf[tag] = at;
    }
  }
  const std::size_t needed = entryOf[1], strtab = entryOf[5], strsz = entryOf[10];
  ASSERT_TRUE(needed != 0 && strtab != 0 && strsz != 0);
  const std::string beyond = "lies beyond the loaded segment that holds its string table";
  const std::string needs0 = "it needs 0, which the loader would look for among the host's own descriptors";
  struct Case {
    const char* what;
    std::size_t at;  // where the patch stands: an entry's tag, or its value 8 bytes on
    std::uint64_t value;
    bool namesAsBuilt;  // or none
    std::string problem;
  };
  const Case cases[] = {
      {"as built", 0, 0, true, needs0},
      {"DT_STRSZ made DT_DEBUG", strsz, 21, true, needs0},
      {"a DT_STRSZ of 1", strsz + 8, 1, true, needs0},
      {"a DT_NEEDED beyond the table's segment", needed + 8, std::uint64_t{1} << 32, false,
       "the name of a library it needs " + beyond},
      {"DT_STRTAB outside every loaded segment", strtab + 8, loadedEnd + 0x100000, false,
       "its string table lies outside every loaded segment"},
  };
  std::vector<std::string> asBuilt;
  const Scratch scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> bytes = built;
    if (c.at != 0) Put(bytes, c.at, c.value, 8);
    const std::string path = scratch.Write(std::string(c.what) + ".so", bytes);
    const library_file::OpenFile opened = library_file::Open(path);
    ASSERT_EQ(opened.problem, "");
    library_file::File file(opened.handle);
    const library_file::Dynamic& dynamic = library_file::ReadDynamic(file);
    if (c.at == 0) {
      asBuilt = dynamic.needed;
      EXPECT_NE(std::find(asBuilt.begin(), asBuilt.end(), "0"), asBuilt.end());
    }
    EXPECT_EQ(dynamic.needed, c.namesAsBuilt ? asBuilt : std::vector<std::string>{});
    EXPECT_EQ(dynamic.runPath, c.namesAsBuilt ? std::vector<std::string>{"$ORIGIN"} : std::vector<std::string>{});
    EXPECT_EQ(library_file::DescriptorSearchProblem(file).rfind(c.problem, 0), 0u)
        << library_file::DescriptorSearchProblem(file);
    library_file::Close(opened.handle);
    EXPECT_EQ(LoadLibraryExA(path.c_str(), nullptr, 0), nullptr) << "the stand-in loaded it";
  }
}
#endif

}  // namespace
