// What the host refuses of a dictionary that answers wrongly, on both builds: each fixture library
// answers one way wrongly, and the host kit, which the host program prints through, names the fault
// instead of crashing or taking one class for another.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "tools/hostkit/hostkit.h"

#if defined(_WIN32)
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "tests/pe_image.h"
#endif

namespace {

std::string Fixture(const std::string& variant) {
#if defined(_WIN32)
  return hostkit::ProgramFolder() + "/../fixtures/broken_" + variant + ".dll";
#else
  return hostkit::ProgramFolder() + "/../fixtures/broken_" + variant + ".so";
#endif
}

// The message of what `call` throws, or "" when it throws nothing.
std::string Refusal(const std::function<void()>& call) {
  // Any other kind of exception passes through and fails the test, so a fault reported with the
  // wrong type is not mistaken for a refusal.
  try {
    call();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

TEST(HostKit, RefusesClassesItCannotTellApartOrDescribe) {
  struct Case {
    const char* variant;
    const char* reason;
  };
  const Case cases[] = {
      {"null_class_name", "dictionary entry 0 (class id 0x40000002) has a class without a name"},
      {"shared_name", "dictionary entry 1: two classes are named CBrokenThing"},
      {"shared_class_id", "dictionary entry 1: two classes have the class id 0x40000002"},
      {"shared_guid",
       "dictionary entry 1: two classes have the class GUID 12345678-1234-3234-0102-030405060708"},
      {"empty_class_name", "dictionary entry 0 (class id 0x40000002) has a class without a name"},
      {"null_factory", "dictionary entry 0 (CBrokenThing) has a metaclass without a factory"},
      {"bare_object",
       "dictionary entry 0 (CBrokenThing) has a class that does not derive from CTqConfigured"},
      {"self_parent",
       "dictionary entry 0 (CBrokenThing) names a parent entry of class id 0x40000002, but its "
       "metaclass's parent class id is 0x00000014"},
      {"null_parent",
       "dictionary entry 0 (CBrokenThing) names no parent entry, but its metaclass's parent class id is "
       "0x00000014"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    hostkit::Library library(Fixture(c.variant));
    EXPECT_EQ(Refusal([&] { library.Classes(); }), c.reason);
    EXPECT_EQ(Refusal([&] { library.FindEntry("CBrokenThing"); }), c.reason)
        << "no class is taken for another";
  }
}

TEST(HostKit, RefusesClassesAndObjectsItCannotPrint) {
  struct Case {
    const char* variant;
    const char* classReason;  // "": the class prints
    const char* objectReason;
    bool rootHasMembers;
  };
  const Case cases[] = {
      {"null_member_list", "class CBrokenThing has no member list",
       "object 1 (CBrokenThing) has no member list", false},
      {"null_list_pointer", "", "object 1 (CBrokenThing) has no member list", false},
      {"null_member_name", "class CBrokenThing has a member without a name (tag 0x58C00001)",
       "object 1 (CBrokenThing) has a member without a name (tag 0x58C00001)", true},
      {"shared_member_name", "class CBrokenThing has two members named Twice",
       "object 1 (CBrokenThing) has two members named Twice", true},
      {"child_without_metaclass", "", "object 2 (class id 0x40000003) has no metaclass", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    hostkit::Library library(Fixture(c.variant));
    const auto classes = library.Classes();
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(Refusal([&] { hostkit::ClassText(classes[0]); }), c.classReason);
    EXPECT_EQ(Refusal([&] { hostkit::ClassJson(classes[0]); }), c.classReason);
    const hostkit::Creation creation = hostkit::CreateAndInitialize(*classes[0].entry, 0, 0, nullptr);
    EXPECT_EQ(Refusal([&] { hostkit::CreationText(creation); }), c.objectReason);
    EXPECT_EQ(Refusal([&] { hostkit::CreationJson(creation); }), c.objectReason);
    EXPECT_EQ(hostkit::FindMember(*creation.root, "ObjectGuid") != nullptr, c.rootHasMembers);
  }
}

// Created through its entry, bypassing the class checks of Classes(): what the factory makes is
// checked before it is initialised, and what is not a configured object is never read as one.
TEST(HostKit, RefusesObjectsItCannotCreateOrRead) {
  struct Case {
    const char* variant;
    const char* creationReason;
    const char* printReason;
  };
  const Case cases[] = {
      {"null_factory", "class id 0x40000002 has no metaclass with a factory to create its objects", ""},
      {"other_class_made",
       "the factory of CBrokenThing (class id 0x40000002) made an object of class id 0x00000014", ""},
      {"bare_object", "", "object 1 (CBrokenThing) has a class that does not derive from CTqConfigured"},
      // a child of a class outside the dictionary, which the checks of its classes never see
      {"child_without_factory",
       "the metaclass of class id 0x40000005 has no factory to create its objects", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    hostkit::Library library(Fixture(c.variant));
    const _tqvDictionaryClass& entry = *library.Entries().at(0);
    EXPECT_EQ(Refusal([&] { hostkit::CreateAndInitialize(entry, 0, 0, nullptr); }), c.creationReason);
    if (*c.printReason == '\0') continue;
    const hostkit::Creation creation = hostkit::CreateAndInitialize(entry, 0, 0, nullptr);
    EXPECT_EQ(Refusal([&] { hostkit::CreationText(creation); }), c.printReason);
    EXPECT_EQ(Refusal([&] { hostkit::CreationJson(creation); }), c.printReason);
  }
}

TEST(HostKit, RefusesAComponentCountOfNoComponent) {
  struct Case {
    const char* variant;
    const char* reason;
  };
  const Case cases[] = {
      {"no_component", "tqvGetComponentInfoCount answered 0 components"},
      {"negative_components", "tqvGetComponentInfoCount answered -5 components"},
      {"component_count_fails", "tqvGetComponentInfoCount failed with 0x80004005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    hostkit::Library library(Fixture(c.variant));
    EXPECT_EQ(Refusal([&] { library.FirstComponent(); }), c.reason);
  }
  hostkit::Library library(Fixture("non_ascii_name"));
  EXPECT_EQ(library.FirstComponent().count, 1);
}

// Names and texts that hold control characters, quotes, backslashes and bytes that are not UTF-8:
// text output escapes them as the error line does (and \" and \\ inside the quoted display name);
// JSON carries the control characters as \u escapes and each byte that is not UTF-8 as the text
// \xNN. Either way each item keeps its line and nothing reaches the terminal raw.
TEST(HostKit, PrintsNamesAndTextsEscaped) {
  hostkit::Library library(Fixture("raw_names"));
  const auto classes = library.Classes();
  ASSERT_EQ(classes.size(), 1u);
  const std::string member = "Raw\\tname\\x7f\\xc0\\xaf\\xc2\\x9b";
  EXPECT_EQ(hostkit::ClassText(classes[0]),
            "0 CBroken\\nThing\\x1b[2J\\xff \"say \\\"hi\\\" \\\\ \\x1b]0;x\\x07\\n\\xed\\xa0\\x80\" "
            "12345678-1234-3234-0102-030405060708 0x40000002 parent CTqConfigured 0x00000014\n"
            "    0xE0C10001 guid ObjectGuid flag 1\n    0xE0C10002 guid ClassGuid flag 1\n"
            "    0xE0C10003 guid ParentClassGuid flag 1\n    0x58C00001 int32 " +
                member + " flag 0\n");
  const std::string json = hostkit::ClassJson(classes[0]);
  EXPECT_NE(json.find("\"name\": \"CBroken\\nThing\\u001b[2J\\\\xff\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"display_name\": \"say \\\"hi\\\" \\\\ \\u001b]0;x\\u0007\\n\\\\xed\\\\xa0\\\\x80\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"name\": \"Raw\\tname\\u007f\\\\xc0\\\\xaf\\u009b\", \"tag\": \"0x58C00001\""),
            std::string::npos)
      << json;

  const hostkit::Creation creation = hostkit::CreateAndInitialize(*classes[0].entry, 0, 0, nullptr);
  const std::string text = hostkit::CreationText(creation);
  EXPECT_EQ(text.substr(0, text.find('\n')), "object 1: CBroken\\nThing\\x1b[2J\\xff");
  EXPECT_NE(text.find("\n  " + member + " = 7\n"), std::string::npos) << text;
  EXPECT_NE(hostkit::CreationJson(creation).find("\"Raw\\tname\\u007f\\\\xc0\\\\xaf\\u009b\": 7}"),
            std::string::npos);

  EXPECT_EQ(hostkit::WideTextJson(library.FirstComponent().name), "\"Raw\\n\\u001b[2J\\u007f\\u009b\"");
}

TEST(HostKit, WideTextIsUtf8OrItsBytes) {
  hostkit::Library library(Fixture("non_ascii_name"));
  GUID guid{};
  std::uint32_t version = 0;
  char16_t name[64] = {};
  ASSERT_EQ(library.getComponentInfo(0, &guid, &version, name), 0);
  EXPECT_EQ(hostkit::WideTextJson(name), "\"Schaltw\xc3\xb6rterbuch \xe2\x9c\x93\"");
  EXPECT_EQ(hostkit::WideTextJson(u"a\xd800"), "{\"undecodable\": \"610000d8\"}") << "a lone surrogate";
}

#if defined(_WIN32)
// --- loading on Windows: the file checked is the file loaded, and a refusal says why ------------

namespace fs = std::filesystem;

// A folder of its own under the temporary folder, removed with what it holds.
class TempFolder {
 public:
  TempFolder() {
    static int made = 0;
    path_ = fs::temp_directory_path() /
            ("hostkit-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made));
    fs::create_directories(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  std::string Path() const { return path_.string(); }

 private:
  fs::path path_;
};

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::uint32_t Le(const std::string& bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

// Where the PE image's COFF header starts (its "PE\0\0").
std::size_t PeHeader(const std::string& image) { return Le(image, 0x3C, 4); }

// The end of the section that reaches furthest into the file.
std::size_t SectionsEnd(const std::string& image) {
  const std::size_t header = PeHeader(image), table = header + 24 + Le(image, header + 20, 2);
  std::size_t end = 0;
  for (std::size_t i = 0; i < Le(image, header + 6, 2); ++i)
    end = std::max<std::size_t>(end, Le(image, table + i * 40 + 20, 4) + Le(image, table + i * 40 + 16, 4));
  return end;
}

// The system's text for `error`, its inserts filled in by the system with `file`, without the
// final period and line break.
std::string SystemText(DWORD error, const std::string& file) {
  DWORD_PTR inserts[] = {reinterpret_cast<DWORD_PTR>(file.c_str())};
  char text[1024];
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr,
                                      error, 0, text, sizeof text, reinterpret_cast<va_list*>(inserts));
  std::string said(text, length);
  while (!said.empty() && (said.back() == '.' || said.back() == '\r' || said.back() == '\n')) said.pop_back();
  return said;
}

TEST(HostKitWindows, RefusesADllThatCannotLoadWithTheReason) {
  const std::string fixture = FileBytes(Fixture("null_member_list"));
  ASSERT_GT(SectionsEnd(fixture), 1024u);
  const TempFolder folder;
  const std::string path = folder / "spoilt.dll";
  struct Case {
    const char* what;
    std::function<std::string(std::string)> spoil;
    std::string reason;
  };
  const Case cases[] = {
      {"one byte short of its last section",
       [](std::string image) { return image.substr(0, SectionsEnd(image) - 1); },
       "it is cut short: a section lies beyond the end of the file"},
      {"its section table cut off",
       [](std::string image) {
         return image.substr(0, PeHeader(image) + 24 + Le(image, PeHeader(image) + 20, 2));
       },
       "its section table lies beyond the end of the file"},
      {"made for another machine (x64)",
       [](std::string image) {
         image[PeHeader(image) + 4] = '\x64', image[PeHeader(image) + 5] = '\x86';
         return image;
       },
       "error 193 (" + SystemText(ERROR_BAD_EXE_FORMAT, path) + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, c.spoil(fixture));
    EXPECT_EQ(Refusal([&] { hostkit::Library library(path); }), "cannot load " + path + ": " + c.reason);
  }
}

// The strings of the string table are UTF-16, printed as UTF-8 as every wide string is; a surrogate
// that stands alone keeps the three bytes its value would take, which the printing escapes.
TEST(HostKitWindows, StringTableTextIsUtf8) {
  hostkit::Library library(Fixture("non_ascii_name"));
  EXPECT_EQ(library.ResourceString(1776), "Schaltw\xc3\xb6rterbuch \xe2\x9c\x93");
  EXPECT_EQ(library.ResourceString(2776), "\xf0\x9f\x98\x80") << "a surrogate pair";
  const std::string lone = library.ResourceString(3776);
  EXPECT_EQ(lone, "a\xed\xa0\x80z");
  EXPECT_EQ(hostkit::Printable(lone), "a\\xed\\xa0\\x80z");
  EXPECT_EQ(hostkit::Quote(lone), "\"a\\\\xed\\\\xa0\\\\x80z\"");
  EXPECT_EQ(library.ResourceString(1777), "") << "a string the table does not hold";
}

// The process's current folder for as long as it lives.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) : before_(GetCurrentDirectoryA(0, nullptr), '\0') {
    before_.resize(GetCurrentDirectoryA(static_cast<DWORD>(before_.size()), before_.data()));
    EXPECT_TRUE(SetCurrentDirectoryA(folder.c_str())) << folder;
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
  ~InFolder() { SetCurrentDirectoryA(before_.c_str()); }

 private:
  std::string before_;
};

// A relative path names a file of the current folder, and what loads is that file: the loader
// itself would take the program folder's VELRAKDD.dll for "./VELRAKDD.dll".
TEST(HostKitWindows, ARelativePathLoadsTheCurrentFoldersFile) {
  const TempFolder folder;
  fs::create_directories(folder / "sub");
  fs::copy_file(Fixture("null_member_list"), folder / "VELRAKDD.dll");
  {
    const InFolder here(folder.Path());
    for (const char* path : {"VELRAKDD.dll", "./VELRAKDD.dll", ".\\VELRAKDD.dll", "sub/../VELRAKDD.dll"}) {
      SCOPED_TRACE(path);
      try {
        hostkit::Library library(path);
        EXPECT_EQ(library.Entries().size(), 1u) << "the fixture, not the program folder's library";
      } catch (const std::runtime_error& error) {
        ADD_FAILURE() << error.what();
      }
    }
  }
  const InFolder below(folder / "sub");
  // A bare name is never looked for on the loader's search path, which holds the program's folder.
  EXPECT_EQ(Refusal([] { hostkit::Library library("VELRAKDD.dll"); }),
            "cannot load VELRAKDD.dll: no such file");
  // A path the system cannot make absolute (too long for it) is refused with its reason.
  const std::string tooLong = std::string(300, 'a') + "\\VELRAKDD.dll";
  EXPECT_EQ(Refusal([&] { hostkit::Library library(tooLong); }),
            "cannot load " + tooLong + ": its path cannot be made absolute: error 206 (" +
                SystemText(ERROR_FILENAME_EXCED_RANGE, tooLong) + ")");
}

// The file checked is the one the loader takes for the path: as the loader does, a name whose last
// part has no '.' is given ".dll" (after its trailing spaces are dropped), and one that ends with a
// '.' names the file without it.
TEST(HostKitWindows, ANameWithoutAnExtensionIsTheFileTheLoaderTakes) {
  const std::string complete = FileBytes(Fixture("null_member_list"));
  const std::string cutShort = complete.substr(0, SectionsEnd(complete) - 1);
  const std::string cut = "it is cut short: a section lies beyond the end of the file";
  struct Case {
    std::vector<std::pair<const char*, const std::string*>> files;
    const char* path;
    std::string reason;  // "": it loads
  };
  const Case cases[] = {
      {{{"noext", &complete}, {"noext.dll", &cutShort}},
       "noext",
       "the loader takes noext.dll for it: " + cut},
      {{{"noext", &complete}, {"noext.dll", &cutShort}}, "noext.", ""},
      {{{"noext", &complete}}, "noext", "the loader takes noext.dll for it: no such file"},
      {{{"rev.dll", &complete}, {"rev", &cutShort}}, "rev", ""},
      {{{"rev.dll", &complete}, {"rev", &cutShort}}, "rev ", ""},
      {{{"rev.dll", &complete}, {"rev", &cutShort}}, "rev.", cut},
      {{{"rev.dll", &complete}, {"rev", &cutShort}}, "rev..", cut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const TempFolder folder;
    for (const auto& [name, bytes] : c.files) WriteBytes(folder / name, *bytes);
    const std::string path = folder / c.path;
    const std::string refusal = Refusal([&] {
      hostkit::Library library(path);
      EXPECT_EQ(library.Entries().size(), 1u);
    });
    EXPECT_EQ(refusal, c.reason.empty() ? "" : "cannot load " + path + ": " + c.reason);
  }
}

// Each DLL that the loader would take from the library's folder for an import is checked first, or
// the load is refused: imports named as the loader reads them wherever the import directory puts
// them, and the imports of those in turn. The libraries are made byte by byte: the check refuses
// them before the loader sees them.
TEST(HostKitWindows, EachImportTheLoaderWouldTakeIsCheckedFirst) {
  using pe_image::Importing;
  const std::string cutShort = pe_image::CutShort();
  const std::string cut =
      "the library bad.dll beside it: it is cut short: a section lies beyond the end of the file";
  std::vector<std::string> many;
  for (int i = 0; i < 1024; ++i) many.push_back("none" + std::to_string(i) + ".dll");
  many.push_back("bad.dll");
  struct Case {
    const char* what;
    std::string library;
    std::vector<std::pair<std::string, std::string>> beside;
    std::string reason;
  };
  const Case cases[] = {
      {"an import without an extension", Importing({"bad"}).String(), {{"bad.dll", cutShort}}, cut},
      {"an import ending with a dot",
       Importing({"bad."}).String(),
       {{"bad", cutShort}, {"bad.dll", Importing({}).String()}},
       "the library bad. beside it: it is cut short: a section lies beyond the end of the file"},
      {"the 1025th descriptor", Importing(many).String(), {{"bad.dll", cutShort}}, cut},
      {"the directory in the headers of an image without sections",
       pe_image::WithoutSections().String(),
       {{"bad.dll", cutShort}},
       cut},
      {"a name in the header area", pe_image::NameInTheHeaders().String(), {{"bad.dll", cutShort}}, cut},
      {"a name ended by its section's zeros past its data",
       pe_image::NameAtTheEndOfTheData(0x1000).String(),
       {{"bad.dll", cutShort}},
       cut},
      {"a name past data that does not end on a 512-byte boundary",
       pe_image::NameAtTheEndOfTheData(0x1000, 0x1F0).String(),
       {{"bad.dll", cutShort}, {"bad.dllx", cutShort}},
       "an import name runs past its section's data, which does not end on a 512-byte boundary: the loader "
       "reads the file's bytes up to it, not zeros"},
      {"an import of an import",
       Importing({"mid.dll"}).String(),
       {{"mid.dll", Importing({"other.dll", "bad"}).String()}, {"bad.dll", cutShort}},
       cut},
      {"a directory that cannot be read",
       Importing({"bad.dll"}).Directory(0x5000).String(),
       {},
       "its import directory lies outside its headers and sections"},
      {"a directory of an import that cannot be read",
       Importing({"mid.dll"}).String(),
       {{"mid.dll", Importing({"bad.dll"}).Put(0x400 + 12, 0x5000, 4).String()}},
       "the library mid.dll beside it: an import name lies outside its headers and sections"},
      {"a parent folder",
       Importing({"..\\bad.dll"}).String(),
       {{"bad.dll", cutShort}},
       "it imports ..\\bad.dll, which names a folder or a drive"},
      {"a folder",
       Importing({"sub\\bad.dll"}).String(),
       {{"bad.dll", cutShort}},
       "it imports sub\\bad.dll, which names a folder or a drive"},
      {"a folder with '/'",
       Importing({"sub/bad.dll"}).String(),
       {{"bad.dll", cutShort}},
       "it imports sub/bad.dll, which names a folder or a drive"},
      {"a drive",
       Importing({"C:\\evil.dll"}).String(),
       {},
       "it imports C:\\evil.dll, which names a folder or a drive"},
      {"a folder named by an import",
       Importing({"mid.dll"}).String(),
       {{"mid.dll", Importing({"..\\bad.dll"}).String()}},
       "the library mid.dll beside it imports ..\\bad.dll, which names a folder or a drive"},
      {"a byte beyond ASCII",
       Importing({"\x80x.dll"}).String(),
       {{"\x80x.dll", cutShort}},
       "it imports \x80x.dll, whose name is not ASCII"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder folder;
    fs::create_directories(folder / "sub");
    for (const auto& [name, bytes] : c.beside) {
      WriteBytes(folder / name, bytes);
      WriteBytes(folder / ("sub\\" + name), bytes);
    }
    const std::string path = folder / "library.dll";
    WriteBytes(path, c.library);
    EXPECT_EQ(Refusal([&] { hostkit::Library library(path); }), "cannot load " + path + ": " + c.reason);
  }
}

// The imports are walked without recursion: a chain of thousands of DLLs, each importing the next,
// ends in the one cut short at its end, refused with one line.
TEST(HostKitWindows, ALongChainOfImportsIsRefusedInOneLine) {
  constexpr int kChain = 8000;
  const TempFolder folder;
  auto name = [](int i) { return "c" + std::to_string(i) + ".dll"; };
  for (int i = 0; i < kChain; ++i) WriteBytes(folder / name(i), pe_image::Importing({name(i + 1)}).String());
  WriteBytes(folder / name(kChain), pe_image::CutShort());
  const std::string path = folder / name(0);
  EXPECT_EQ(Refusal([&] { hostkit::Library library(path); }),
            "cannot load " + path + ": the library " + name(kChain) +
                " beside it: it is cut short: a section lies beyond the end of the file");
}

// What the host program did: its status and what it wrote on stderr.
struct ProgramRun {
  DWORD status = 0;
  std::string errors;
};
// Runs the host program of `folder` there, with `arguments`.
ProgramRun RunHostProgram(const TempFolder& folder, const std::string& arguments) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const std::string errorsFile = folder / "stderr.txt";
  HANDLE errors = CreateFileA(errorsFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE nothing = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherited, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = nothing, start.hStdOutput = nothing, start.hStdError = errors;
  PROCESS_INFORMATION process{};
  std::string command = "\"" + (folder / "ddhost.exe") + "\" " + arguments;
  ProgramRun run;
  run.status = ~DWORD{0};
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.Path().c_str(),
                     &start, &process)) {
    if (WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0)
      TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, &run.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(errors);
  CloseHandle(nothing);
  run.errors = FileBytes(errorsFile);
  return run;
}

// The DLLs that the library imports from its folder are checked before the loader takes them, and a
// load that fails gives the system's reason. The test program has ZORVINDD.dll loaded, so the host
// program, which does not, is run.
TEST(HostKitWindows, TheHostProgramNamesTheLibraryBesideItThatFails) {
  struct Case {
    const char* what;
    std::function<void(const std::string& zorvin)> spoil;
    std::string reason;
  };
  const Case cases[] = {
      {"cut short", [](const std::string& zorvin) { WriteBytes(zorvin, FileBytes(zorvin).substr(0, 4096)); },
       "the library ZORVINDD.dll beside it: it is cut short: a section lies beyond the end of the file"},
      {"not a library", [](const std::string& zorvin) { WriteBytes(zorvin, "MZ not a library"); },
       "the library ZORVINDD.dll beside it: not a PE file"},
      {"missing", [](const std::string& zorvin) { fs::remove(zorvin); },
       "error 126 (" + SystemText(ERROR_MOD_NOT_FOUND, "") + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    for (const auto& file : fs::directory_iterator(hostkit::ProgramFolder())) {
      const std::string name = file.path().filename().string();
      if (name == "ddhost.exe" || file.path().extension() == ".dll")
        fs::copy_file(file.path(), folder / name);
    }
    c.spoil(folder / "ZORVINDD.dll");
    const ProgramRun run = RunHostProgram(folder, "info");
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.errors,
              "ddhost: " + hostkit::Printable("cannot load " + (folder / "VELRAKDD.dll") + ": " + c.reason) +
                  "\r\n");
  }
}
#endif

}  // namespace
