/*
 * Loads a component library, reads the class dictionary it exports, creates objects from it and
 * renders classes and objects as text or JSON. The Library constructor checks the file before
 * loading it and then binds the exports; Classes builds on Entries, which builds on Dictionary,
 * and each layer throws on malformed data so that the formatting code can rely on it. Creation
 * runs through a fresh database whose objects CreationText and CreationJson later walk. The global
 * gStep records what the host is doing around loading, unloading and the dictionary call.
 * Dictionary entries are pointers handed out by the library, so use them only while the Library
 * object lives.
 */
#include "tools/ddhost/host_session.h"

#include <atomic>
#include <cstdio>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "library_file.h"
#include "tqvdd.h"

namespace ddhost {

namespace {

#if defined(_WIN32)
constexpr const char* kLibraryFile = "VELRAKDD.dll";
#else
constexpr const char* kLibraryFile = "VELRAKDD.so";
#endif

// A path without a folder names the file in the current folder, never a library found on the
// loader's search path.
std::string AsPath(const std::string& path) {
#if defined(_WIN32)
  // The colon counts as well because a name such as "C:x.dll" already carries a drive and can't
  // take a prefix.
  if (path.find_first_of("\\/:") == std::string::npos) return ".\\" + path;
#else
  if (path.find('/') == std::string::npos) return "./" + path;
#endif
  return path;
}

// Returns null when the library has no such export; Bind turns that into an error.
void* Symbol(void* handle, const char* name) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
  return dlsym(handle, name);
#endif
}

// Off Windows the handle came from library_file::Load, so it has to go back through
// library_file::Free.
void CloseLibrary(void* handle) {
#if defined(_WIN32)
  FreeLibrary(static_cast<HMODULE>(handle));
#else
  library_file::Free(handle);
#endif
}

// Holds a bare pointer, so whatever is stored must outlive its use; the steps here pass string
// literals. It is atomic so that another thread can read it while a Step changes it.
std::atomic<const char*> gStep{"before the library loaded"};

// Names what the host does from here until the end of the scope.
class Step {
 public:
  explicit Step(const char* what, const char* after = "while the library was in use") : after_(after) {
    gStep = what;
  }
  // A copy would write its closing text a second time, at a moment unrelated to the real end of
  // the step.
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;
  // Writes the fixed closing text, not the one that was there before, so steps must not be nested:
  // the end of an inner one would hide the outer. It runs on exceptions too.
  ~Step() { gStep = after_; }

 private:
  const char* after_;
};

// The cast is unchecked: Fn must match the real signature of the export, since only the name is
// looked up.
template <class Fn>
Fn Bind(void* handle, const char* name, const std::string& path) {
  void* address = Symbol(handle, name);
  if (address == nullptr) throw std::runtime_error(path + " does not export " + name);
  return reinterpret_cast<Fn>(address);
}

}  // namespace

const char* CurrentStep() { return gStep; }

// Falls back to the current folder when the system can't tell where the program is.
std::string ProgramFolder() {
  char path[4096];
#if defined(_WIN32)
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  // On truncation the call returns the buffer size, so a length that large counts as a failure
  // too.
  if (length == 0 || length >= sizeof path) return ".";
  std::string text(path, length);
  const std::size_t cut = text.find_last_of("\\/");
#else
  // readlink writes no terminating NUL, which is why the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  std::string text(path, static_cast<std::size_t>(length));
  const std::size_t cut = text.find_last_of('/');
#endif
  return cut == std::string::npos ? "." : text.substr(0, cut);
}

// A given folder wins over the program's own. For a program in the root folder ProgramFolder
// returns an empty string, and the slash added here still makes a correct absolute path.
std::string DefaultLibraryPath(const std::string& folder) {
  return (folder.empty() ? ProgramFolder() : folder) + "/" + kLibraryFile;
}

#if defined(_WIN32)

Library::Library(const std::string& path) {
  const std::string file = AsPath(path);
  // Held open while it loads, so that it can be neither written nor replaced in between.
  const library_file::OpenFile opened = library_file::Open(file);
  if (opened.handle == library_file::kNoFile)
    throw std::runtime_error("cannot load " + path + ": " + opened.problem);
  std::string problem = library_file::Check(opened.handle);
  // Loading runs code from the library, so it happens only if Check reported nothing. An empty
  // problem means the file passed.
  if (problem.empty()) {
    Step loading("while the library loaded");
    handle_ = LoadLibraryExA(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (handle_ == nullptr) problem = "error " + std::to_string(GetLastError());
  }
  library_file::Close(opened.handle);
  // One test covers both a failed check and a failed load; it relies on handle_ being null until a
  // load succeeds. The file is closed first, so neither outcome leaves it open.
  if (handle_ == nullptr) throw std::runtime_error("cannot load " + path + ": " + problem);
  BindExports(path);
}

#else

namespace {

// For a file directly under the root this is an empty string, which still works because the caller
// adds a slash before the name.
std::string Folder(const std::string& file) {
  const std::size_t cut = file.find_last_of('/');
  return cut == std::string::npos ? "." : file.substr(0, cut);
}

}  // namespace

// The libraries that the file needs and that the loader would take from the file's own folder (its
// run path names the folder as $ORIGIN) are checked as the file is, and loaded from there first,
// each from the one open file that was checked; the others are found as the loader finds them.
void Library::LoadNeighbours(const std::string& path, const std::string& file, int handle,
                             std::set<std::string>& visited) {
  const library_file::Dynamic dynamic = library_file::ReadDynamic(handle);
  bool fromFolder = false;
  // Only an entry that is exactly the origin marker counts; "$ORIGIN/lib" doesn't select the
  // file's own folder.
  for (const std::string& entry : dynamic.runPath)
    fromFolder = fromFolder || entry == "$ORIGIN" || entry == "${ORIGIN}";
  if (!fromFolder) return;
  for (const std::string& name : dynamic.needed) {
    const std::string neighbour = Folder(file) + "/" + name;
    struct stat status;
    // The order of the tests matters: a name without a slash is entered in the visited set before
    // the later tests run, so it is considered once in the whole recursion and libraries that need
    // each other can't recurse forever. A name with no entry in the folder is skipped here and
    // left to the loader.
    if (name.find('/') != std::string::npos || !visited.insert(name).second ||
        library_file::IsLoadedByFileName(name) || lstat(neighbour.c_str(), &status) != 0)
      continue;
    const library_file::OpenFile opened = library_file::Open(neighbour);
    std::string problem = opened.problem;
    if (problem.empty()) problem = library_file::Check(opened.handle);
    if (!problem.empty()) {
      library_file::Close(opened.handle);
      throw std::runtime_error("cannot load " + path + ": the library " + name + " beside it: " + problem);
    }
    try {
      // Recursing before loading puts dependencies first: if the main file needs B and B needs C,
      // the order is C, B, main file. The handle is still owned here, so it must be closed if the
      // recursion throws.
      LoadNeighbours(path, neighbour, opened.handle, visited);
    } catch (...) {
      library_file::Close(opened.handle);
      throw;
    }
    std::string error;
    // Once Load has returned, this code no longer closes the handle, whether or not it succeeded.
    // RTLD_NOW makes unresolved functions fail here and not at a later call; RTLD_LOCAL keeps the
    // library's symbols from being offered to libraries loaded afterwards.
    void* loaded = library_file::Load(opened.handle, RTLD_NOW | RTLD_LOCAL, error);
    if (loaded == nullptr)
      throw std::runtime_error("cannot load " + path + ": the library " + name + " beside it: " + error);
    // Recorded as soon as it is loaded, so that the constructor can release it if a later
    // neighbour fails.
    neighbours_.push_back(loaded);
  }
}

Library::Library(const std::string& path) {
  const std::string file = AsPath(path);
  const library_file::OpenFile opened = library_file::Open(file);
  if (opened.handle == library_file::kNoFile)
    throw std::runtime_error("cannot load " + path + ": " + opened.problem);
  if (const std::string problem = library_file::Check(opened.handle); !problem.empty()) {
    library_file::Close(opened.handle);
    throw std::runtime_error("cannot load " + path + ": " + problem);
  }
  std::string error;
  try {
    // Covers the neighbours as well as the main file, since loading either can run its
    // initialisers.
    Step loading("while the library loaded");
    std::set<std::string> visited;
    LoadNeighbours(path, file, opened.handle, visited);
    handle_ = library_file::Load(opened.handle, RTLD_NOW | RTLD_LOCAL, error);
  } catch (...) {
    // The destructor doesn't run for a constructor that throws, so the open file and the
    // neighbours loaded so far have to be released by hand before rethrowing.
    library_file::Close(opened.handle);
    FreeNeighbours();
    throw;
  }
  if (handle_ == nullptr) {
    FreeNeighbours();
    throw std::runtime_error("cannot load " + path + ": " + error);
  }
  BindExports(path);
}

// Releases in reverse order of loading, so a library goes before the ones it needs. Clearing the
// list keeps a handle from being freed twice.
void Library::FreeNeighbours() {
  for (auto at = neighbours_.rbegin(); at != neighbours_.rend(); ++at) library_file::Free(*at);
  neighbours_.clear();
}

#endif

// Finds the four entry points by name; a missing one fails the whole construction, so a finished
// Library has them all.
void Library::BindExports(const std::string& path) {
  try {
    getComponentInfoCount = Bind<TqvGetComponentInfoCountFn>(handle_, "tqvGetComponentInfoCount", path);
    getComponentInfo = Bind<TqvGetComponentInfoFn>(handle_, "tqvGetComponentInfo", path);
    getAsComponent = Bind<TqvGetAsComponentFn>(handle_, "tqvGetAsComponent", path);
    getDictionary = Bind<TqvGetDictionaryFn>(handle_, "tqvGetDictionary", path);
  } catch (...) {
    // Both constructors call this last, and when it throws the destructor won't run, so the
    // cleanup that the destructor would do is repeated here, main library first.
    CloseLibrary(handle_);
#if !defined(_WIN32)
    FreeNeighbours();
#endif
    throw;
  }
}

Library::~Library() {
  // Declared first, so it is destroyed last: the closing text appears only after the neighbours
  // have been freed too.
  Step unloading("while the library unloaded", "after the library was unloaded");
  CloseLibrary(handle_);
#if !defined(_WIN32)
  FreeNeighbours();
#endif
}

// Asks the library anew on each call and checks the result code before the pointer, then the two
// fields that later code follows without testing.
const DictionaryRecord& Library::Dictionary() const {
  const DictionaryRecord* record = nullptr;
  std::int32_t result;
  {
    // The inner block ends the step right after the call, so the checks below aren't reported as
    // time spent inside the library.
    Step asking("in tqvGetDictionary");
    result = getDictionary(&record);
  }
  if (result != 0)
    throw std::runtime_error("tqvGetDictionary failed with " + Hex32(static_cast<std::uint32_t>(result)));
  if (record == nullptr) throw std::runtime_error("tqvGetDictionary handed out no dictionary");
  if (record->componentGuid == nullptr) throw std::runtime_error("the dictionary has no component GUID");
  if (record->classTable == nullptr) throw std::runtime_error("the dictionary has no class table");
  return *record;
}

// Walks the class table up to its null terminator and returns the entries in table order. One bad
// entry rejects the whole table, so a caller never gets a partial list.
std::vector<const _tqvDictionaryClass*> Library::Entries() const {
  std::vector<const _tqvDictionaryClass*> entries;
  std::set<const _tqvDictionaryClass*> seen;
  for (const _tqvDictionaryClass* const* at = Dictionary().classTable; *at != nullptr; ++at) {
    const _tqvDictionaryClass& entry = **at;
    // Each entry is either appended or ends the walk by throwing, so the size so far is also the
    // index of the current one.
    const std::string position = "dictionary entry " + std::to_string(entries.size());
    if (entry.classGuid == nullptr || entry.initMetadata == nullptr || entry.initializeInstance == nullptr)
      throw std::runtime_error(position + " is incomplete");
    // Compares addresses, so this catches one entry listed twice; two separate entries with equal
    // ids or GUIDs are left to Classes.
    if (!seen.insert(*at).second) throw std::runtime_error(position + " stands in the class table twice");
    entries.push_back(*at);
  }
  return entries;
}

// Joins each dictionary entry with its metaclass and proves that ids, GUIDs and names are unique,
// which lets FindEntry stop at its first match. The index stored with a class is its position in
// the table.
std::vector<DictionaryClass> Library::Classes() const {
  std::vector<DictionaryClass> classes;
  std::set<std::string> names;
  std::set<std::int32_t> ids;
  std::set<std::string> guids;
  for (const _tqvDictionaryClass* entry : Entries()) {
    const std::string position = "dictionary entry " + std::to_string(classes.size());
    const CNeoMetaClassBase* meta = MetaClassOf(entry->classId);
    // A class the name might have meant cannot be told from one it did not: the dictionary is wrong.
    if (meta == nullptr) throw std::runtime_error("no metaclass for class id " + Hex32(entry->classId));
    if (meta->getClassName() == nullptr)
      throw std::runtime_error(position + " (class id " + Hex32(entry->classId) +
                               ") has a class without a name");
    DictionaryClass found{classes.size(), entry, meta, meta->getClassName()};
    // Two classes under one name, id or GUID: which one the host would take is the dictionary's
    // mistake, not a choice.
    if (!ids.insert(entry->classId).second)
      throw std::runtime_error(position + ": two classes have the class id " + Hex32(entry->classId));
    // The GUIDs are compared as text because a set needs an ordering; the text has a digit for
    // every half byte, so different GUIDs never collide.
    if (!guids.insert(GuidText(*entry->classGuid)).second)
      throw std::runtime_error(position + ": two classes have the class GUID " + GuidText(*entry->classGuid));
    if (!names.insert(found.name).second)
      throw std::runtime_error(position + ": two classes are named " + found.name);
    classes.push_back(std::move(found));
  }
  return classes;
}

// Goes through Classes, so even a lookup of a good class throws if another entry is faulty. The
// match is exact, including case, and null means that no class has the name. The list is
// temporary, but the returned entry belongs to the library and outlasts it.
const _tqvDictionaryClass* Library::FindEntry(std::string_view className) const {
  for (const DictionaryClass& found : Classes()) {
    if (found.name == className) return found.entry;
  }
  return nullptr;
}

std::string Library::ResourceString(unsigned id) const {
#if defined(_WIN32)
  wchar_t* text = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource itself instead of
  // copying. That text need not end in a NUL, so only the returned length bounds it.
  const int length = LoadStringW(static_cast<HMODULE>(handle_), id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return {};
  std::string out;
  // Units outside ASCII become a question mark each, so a character made of a surrogate pair gives
  // two.
  for (int i = 0; i < length; ++i) out.push_back(static_cast<char>(text[i] < 0x80 ? text[i] : '?'));
  return out;
#else
  (void)id;
  return {};
#endif
}

const CNeoMetaClassBase* MetaClassOf(std::int32_t classId) {
  return CNeoMetaClassBase::FindByClassID(classId);
}

// An unknown id and a class without a name both give an empty string, so this can be used inside
// error messages without failing.
std::string ClassNameOf(std::int32_t classId) {
  const CNeoMetaClassBase* meta = MetaClassOf(classId);
  return meta != nullptr && meta->getClassName() != nullptr ? meta->getClassName() : std::string();
}

// Runs the class's own initializer on a freshly made object. Any answer but 0 is a failure, and
// the throw then discards the new database along with the creation. The flag is used twice: as the
// object's boolean and as an argument to the initializer.
Creation CreateAndInitialize(const _tqvDictionaryClass& entry, std::int32_t flag, std::int32_t count,
                             const std::uint32_t* tags) {
  Creation creation = CreateUninitialized(entry, flag);
  const std::int32_t answer = entry.initializeInstance(creation.root, flag, count, tags);
  if (answer != 0)
    throw std::runtime_error("InitializeInstance of " + ClassNameOf(entry.classId) + " answered " +
                             Hex32(static_cast<std::uint32_t>(answer)));
  return creation;
}

Creation CreateUninitialized(const _tqvDictionaryClass& entry, std::int32_t flag) {
  Creation creation;
  creation.database = std::make_unique<CNeoDatabase>();
  {
    CNeoSwizzler reference;
    CNeoPersistBase::GetByClassID(reference, entry.classId, creation.database.get());
    creation.root = reference.getObject();
    if (creation.root == nullptr)
      throw std::runtime_error("the database gave no object for " + Hex32(entry.classId));
    creation.root->setBool2(flag != 0);
    // Done inside the block so that the object is already in the database when the local reference
    // is destroyed.
    creation.database->addObject(creation.root, 1, 0);
  }
  return creation;
}

// Returns the first member with exactly this name, passing over members without one. Null stands
// for both a missing list and a missing name.
const CNeoMember* FindMember(const CNeoPersist& object, std::string_view name) {
  CNeoRecordMember* record = NeoLoadMemberList(const_cast<CNeoPersist&>(object).getMemberList());
  if (record == nullptr) return nullptr;
  for (const CNeoMember* member : record->members()) {
    if (member->getName() != nullptr && name == member->getName()) return member;
  }
  return nullptr;
}

// Throws std::out_of_range for an unknown name, so a caller can tell it from the runtime_error
// used for faults of the library.
NeoValue ReadMember(const CNeoPersist& object, std::string_view name) {
  const CNeoMember* member = FindMember(object, name);
  if (member == nullptr) throw std::out_of_range("no member " + std::string(name));
  return NeoReadMember(object, *member);
}

namespace {

// UTF-16 code units of little-endian bytes, or nullopt for an odd length.
std::optional<std::u16string> Units(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::u16string units;
  // The low byte comes first whatever the host's byte order: AC 20 becomes the unit 0x20AC.
  for (std::size_t i = 0; i < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return units;
}

// UTF-8 of UTF-16 code units without NULs, or nullopt for a broken surrogate pair.
std::optional<std::string> Utf8(std::u16string_view units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t code = units[i];
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
      // The high half gives the upper ten bits and the low half the lower ten: D83D DE00 is
      // 0x10000 + 0xF400 + 0x200 = 0x1F600. The increment consumes the second unit, so the loop
      // doesn't meet it again.
      code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      // A low half reached here has no high half before it.
      return std::nullopt;
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      // Spreads 16 bits over three bytes as 4, 6 and 6: 0x20AC becomes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

}  // namespace

// No bytes at all is a failure, because the terminator is required; two zero bytes are a valid
// empty string. ValueJson handles the first case before calling.
std::optional<std::string> DecodeWideString(const std::vector<std::uint8_t>& bytes) {
  auto units = Units(bytes);
  // One terminating NUL, and none inside.
  if (!units || units->empty() || units->back() != u'\0') return std::nullopt;
  units->pop_back();
  if (units->find(u'\0') != std::u16string::npos) return std::nullopt;
  return Utf8(*units);
}

std::optional<std::vector<std::string>> DecodeNameList(const std::vector<std::uint8_t>& bytes) {
  auto units = Units(bytes);
  if (!units) return std::nullopt;
  std::vector<std::string> names;
  if (units->empty()) return names;
  // This guarantees that the search in the loop below finds a NUL, so end is never npos.
  if (units->back() != u'\0') return std::nullopt;
  std::size_t start = 0;
  while (start < units->size()) {
    const std::size_t end = units->find(u'\0', start);
    auto name = Utf8(std::u16string_view(*units).substr(start, end - start));
    if (!name) return std::nullopt;
    names.push_back(std::move(*name));
    // Steps over the NUL. The units a, 0, b, c, 0 give "a" and "bc", with start going 0, 2, 5; a
    // lone NUL gives one empty name.
    start = end + 1;
  }
  return names;
}

std::optional<std::vector<std::int32_t>> DecodeInt32List(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() % 4 != 0) return std::nullopt;
  std::vector<std::int32_t> values(bytes.size() / 4);
  // Copying avoids reading integers through a possibly misaligned pointer. The values take the
  // host's byte order, unlike the text decoders. The test keeps memcpy from getting the null
  // pointer that an empty vector may hold.
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), bytes.size());
  return values;
}

// Works like DecodeInt32List with eight bytes an item: a length that isn't a multiple of 8 is
// refused, and no bytes give an empty list, not a failure.
std::optional<std::vector<double>> DecodeDoubleList(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() % 8 != 0) return std::nullopt;
  std::vector<double> values(bytes.size() / 8);
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), bytes.size());
  return values;
}

std::string GuidText(const GUID& guid) {
  char text[40];
  // The result is 36 characters and a NUL, which fits the buffer. The first three fields are
  // printed as numbers, the last eight bytes in memory order.
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

std::string GuidText(const std::vector<std::uint8_t>& sixteenBytes) {
  GUID guid{};
  // The bytes are taken as the structure's memory image, so on a little-endian host 01 02 03 04 at
  // the start prints as 04030201. Any other length gives the text of an all-zero GUID instead of
  // an error.
  if (sixteenBytes.size() == sizeof guid) std::memcpy(&guid, sixteenBytes.data(), sizeof guid);
  return GuidText(guid);
}

// Signed ids passed here convert modulo 2^32, so -1 prints as 0xFFFFFFFF.
std::string Hex32(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

// --- JSON --------------------------------------------------------------------------------------

std::string Quote(std::string_view text) {
  std::string out = "\"";
  // Reading as unsigned char matters: as a signed char, a UTF-8 byte above 0x7F would be negative
  // and be escaped as a control character. Such bytes are copied unchanged, so the text must
  // already be UTF-8.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out + "\"";
}

namespace {

std::string Number(double value) {
  // JSON has no number for infinity or NaN, so these are written as strings.
  if (!std::isfinite(value)) return Quote(std::to_string(value));
  char text[32];
  // Without a format or precision, to_chars gives the shortest text that reads back as the same
  // double, so 0.1 stays 0.1, and it ignores the locale. Such text never exceeds 24 characters, so
  // the error can be dropped.
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  (void)error;
  return std::string(text, end);
}

// Keeps the raw bytes as hex inside an object, so a reader can tell a value that could not be
// decoded from an ordinary string.
std::string Undecodable(const std::vector<std::uint8_t>& bytes) {
  std::string hex;
  char pair[3];
  for (std::uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", b);
    hex += pair;
  }
  return "{\"undecodable\": " + Quote(hex) + "}";
}

// The callback must return a std::string holding finished JSON, since items are joined without
// further quoting. An empty vector gives [].
template <class T, class F>
std::string Array(const std::vector<T>& values, F each) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + each(values[i]);
  return out + "]";
}

}  // namespace

// The value's kind settles the simple cases. Raw bytes need the member as well: its data type
// marks a wide string, and otherwise its tag says which list layout to decode.
std::string ValueJson(const CNeoMember& member, const NeoValue& value) {
  switch (value.kind) {
    case NeoValue::Kind::kInt32:
      return std::to_string(value.integer);
    case NeoValue::Kind::kDouble:
      return Number(value.real);
    case NeoValue::Kind::kGuid:
      return Quote(GuidText(value.bytes));
    case NeoValue::Kind::kReference:
      return value.integer == 0 ? "null" : std::to_string(value.integer);
    case NeoValue::Kind::kBytes:
      break;
  }
  if (member.getDataType() == neo_type::kWideString) {
    // No bytes means no value and prints null, while a lone terminator prints as an empty string.
    if (value.bytes.empty()) return "null";
    auto text = DecodeWideString(value.bytes);
    return text ? Quote(*text) : Undecodable(value.bytes);
  }
  // Only the kind bits of the tag choose the layout. Object ids and integers share one decoder, as
  // both are four-byte items.
  switch (member.getTag() & neo_list::kKindMask) {
    case neo_list::kNames: {
      auto names = DecodeNameList(value.bytes);
      return names ? Array(*names, Quote) : Undecodable(value.bytes);
    }
    case neo_list::kObjectIds:
    case neo_list::kIntegers: {
      auto values = DecodeInt32List(value.bytes);
      return values ? Array(*values, [](std::int32_t v) { return std::to_string(v); })
                    : Undecodable(value.bytes);
    }
    case neo_list::kDoubles: {
      auto values = DecodeDoubleList(value.bytes);
      return values ? Array(*values, Number) : Undecodable(value.bytes);
    }
    default:
      return Undecodable(value.bytes);
  }
}

namespace {

// The members of a list the host is about to print; a list that is missing, or a member without a
// name, is the library's fault.
const std::vector<CNeoMember*>& CheckedMembers(const CNeoRecordMember* list, const std::string& owner) {
  if (list == nullptr) throw std::runtime_error(owner + " has no member list");
  for (const CNeoMember* member : list->members()) {
    if (member == nullptr || member->getName() == nullptr)
      throw std::runtime_error(
          owner + " has a member without a name" +
          (member != nullptr ? " (tag " + Hex32(member->getTag()) + ")" : std::string()));
  }
  // Refers to the list's own vector, so the result is valid only as long as the list is.
  return list->members();
}

// Names the object by id and class in the error, so a fault can be traced to one object among
// several.
const std::vector<CNeoMember*>& ObjectMembers(CNeoPersist& object) {
  return CheckedMembers(
      NeoLoadMemberList(object.getMemberList()),
      "object " + std::to_string(object.getID()) + " (" + ClassNameOf(object.getClassID()) + ")");
}

std::string TypeName(std::uint16_t dataType, std::uint32_t tag) {
  switch (dataType) {
    case neo_type::kInt32:
      return "int32";
    case neo_type::kSigned32:
      return "signed32";
    case neo_type::kDouble:
      return "double";
    case neo_type::kWideString:
      return "wide string";
    case neo_type::kInlineGuid:
      return "guid";
    case neo_type::kReference:
      return "reference";
    case neo_type::kList:
      // The list type alone doesn't say what the items are, so the tag's kind bits do. Values not
      // known here get a general name instead of an error, which lets a listing carry on.
      switch (tag & neo_list::kKindMask) {
        case neo_list::kNames:
          return "NameList";
        case neo_list::kObjectIds:
          return "ObjectIDList";
        case neo_list::kDoubles:
          return "DoubleList";
        case neo_list::kIntegers:
          return "IntegerList";
        default:
          return "list";
      }
    default:
      return "unknown";
  }
}

// What a class's line names besides its members.
struct ClassIdentity {
  std::string display;
  std::string guid;
  std::string parent;
  // 0 stands for a class without a parent.
  std::int32_t parentId = 0;
  // Borrowed from the metaclass's member list, not owned.
  const std::vector<CNeoMember*>* members = nullptr;
};

ClassIdentity IdentityOf(const DictionaryClass& dictionaryClass) {
  const CNeoRecordMember* list = dictionaryClass.meta->getMemberList();
  ClassIdentity identity;
  // Must come before the display text is read: this is the call that throws if the list is null.
  identity.members = &CheckedMembers(list, "class " + dictionaryClass.name);
  identity.display = list->getDisplayText() != nullptr ? list->getDisplayText() : "";
  identity.guid = GuidText(*dictionaryClass.entry->classGuid);
  identity.parentId = dictionaryClass.entry->parent != nullptr ? dictionaryClass.entry->parent->classId : 0;
  // Left empty if there is no parent or no named metaclass for its id; the id is printed beside it
  // either way.
  identity.parent = ClassNameOf(identity.parentId);
  return identity;
}

// A negative version means that none is set and gives an empty string; 0 is a real version and
// prints as "0". ClassText then leaves the phrase out, while ClassJson writes null.
std::string FormatVersion(const CNeoMember& member) {
  const std::int32_t version = member.getFormatVersion();
  return version < 0 ? std::string() : std::to_string(version);
}

}  // namespace

std::string ClassText(const DictionaryClass& dictionaryClass) {
  const ClassIdentity identity = IdentityOf(dictionaryClass);
  std::string out = std::to_string(dictionaryClass.index) + ' ' + dictionaryClass.name + " \"" +
                    identity.display + "\" " + identity.guid + ' ' + Hex32(dictionaryClass.entry->classId) +
                    " parent " + identity.parent + ' ' + Hex32(identity.parentId) + '\n';
  for (const CNeoMember* member : *identity.members) {
    out += "    " + Hex32(member->getTag()) + ' ' + TypeName(member->getDataType(), member->getTag()) + ' ' +
           member->getName() + " flag " + std::to_string(member->fFlag);
    if (const std::string version = FormatVersion(*member); !version.empty())
      out += " from format " + version;
    out += '\n';
  }
  return out;
}

// Ids and tags are written as quoted hex strings, matching the text form. The result has no final
// newline, unlike that of CreationJson.
std::string ClassJson(const DictionaryClass& dictionaryClass) {
  const ClassIdentity identity = IdentityOf(dictionaryClass);
  std::string out = "{\"index\": " + std::to_string(dictionaryClass.index) +
                    ", \"name\": " + Quote(dictionaryClass.name) +
                    ", \"display_name\": " + Quote(identity.display) + ", \"guid\": " + Quote(identity.guid) +
                    ", \"class_id\": " + Quote(Hex32(dictionaryClass.entry->classId)) +
                    ", \"parent\": " + Quote(identity.parent) +
                    ", \"parent_class_id\": " + Quote(Hex32(identity.parentId)) + ", \"members\": [";
  bool first = true;
  for (const CNeoMember* member : *identity.members) {
    const std::string version = FormatVersion(*member);
    out += (first ? "" : ", ");
    out += "{\"name\": " + Quote(member->getName()) + ", \"tag\": " + Quote(Hex32(member->getTag())) +
           ", \"type\": " + Quote(TypeName(member->getDataType(), member->getTag())) +
           ", \"flag\": " + std::to_string(member->fFlag) +
           ", \"format_version\": " + (version.empty() ? std::string("null") : version) + "}";
    first = false;
  }
  return out + "]}";
}

// Text with a broken surrogate pair falls back to hex with the low byte first, the order that
// Units reads: a lone D800 becomes "00d8".
std::string WideTextJson(std::u16string_view units) {
  if (const std::optional<std::string> text = Utf8(units)) return Quote(*text);
  std::vector<std::uint8_t> bytes;
  for (const char16_t unit : units) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return Undecodable(bytes);
}

std::string CreationText(const Creation& creation) {
  std::string out;
  for (CNeoPersist* object : creation.database->objects()) {
    // The cast is unchecked, so every object in the database must really be a CTqConfigured;
    // CreationJson relies on the same.
    const auto& configured = *static_cast<const CTqConfigured*>(object);
    const std::vector<CNeoMember*>& members = ObjectMembers(*object);
    out += "object " + std::to_string(object->getID()) + ": " + ClassNameOf(object->getClassID()) +
           "\n  class GUID " + GuidText(configured.ClassGuid) + ", parent class GUID " +
           GuidText(configured.ParentClassGuid) + ", object GUID " + GuidText(configured.ObjectGuid) + '\n';
    for (const CNeoMember* member : members)
      out += std::string("  ") + member->getName() + " = " +
             ValueJson(*member, NeoReadMember(*object, *member)) + '\n';
  }
  return out;
}

std::string CreationJson(const Creation& creation) {
  // The root's id comes first so that a reader can pick it out of the list, which holds every
  // object in the database.
  std::string out = "{\"root\": " + std::to_string(creation.root->getID()) + ", \"objects\": [";
  bool firstObject = true;
  for (CNeoPersist* object : creation.database->objects()) {
    const auto& configured = *static_cast<const CTqConfigured*>(object);
    // Puts each object on a line of its own, with the comma at the end of the line before.
    out += firstObject ? "\n " : ",\n ";
    out += "{\"id\": " + std::to_string(object->getID()) +
           ", \"class\": " + Quote(ClassNameOf(object->getClassID())) +
           ", \"class_guid\": " + Quote(GuidText(configured.ClassGuid)) +
           ", \"parent_class_guid\": " + Quote(GuidText(configured.ParentClassGuid)) +
           ", \"object_guid\": " + Quote(GuidText(configured.ObjectGuid)) + ", \"members\": {";
    firstObject = false;
    bool firstMember = true;
    // ObjectMembers throws on a nameless member before any is visited, so Quote never gets a null
    // name. The output is local until it is returned, so a failure here yields no half-written
    // JSON.
    for (const CNeoMember* member : ObjectMembers(*object)) {
      out += firstMember ? "" : ", ";
      out += Quote(member->getName()) + ": " + ValueJson(*member, NeoReadMember(*object, *member));
      firstMember = false;
    }
    out += "}}";
  }
  return out + "\n]}\n";
}

}  // namespace ddhost
