// What the host does with a dictionary library: load it, reach it through its four exports, find
// classes through their entries and metaclasses, create and initialise objects, and read their
// members. Shared by the host program and the tests, which use the library the same way.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "component/velrakdd.h"
#include "neodb.h"

namespace ddhost {

// What the host is doing with the library now ("while the library loaded", "in tqvGetDictionary",
// ...): where an exception that nothing could catch came from.
const char* CurrentStep();

// The library's file beside the running program (or beside `folder` when given).
std::string DefaultLibraryPath(const std::string& folder = {});
// The folder the running program was started from.
std::string ProgramFolder();

class Library {
 public:
  // Loads the library and binds its four exports; throws std::runtime_error saying what failed. A
  // path without a folder names a file in the current folder. Only a regular file that holds every
  // segment its headers name is loaded, checked and loaded as one open file; on Linux the same holds
  // for the libraries it needs that the loader would take from its folder.
  explicit Library(const std::string& path);
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library();

  TqvGetComponentInfoCountFn getComponentInfoCount = nullptr;
  TqvGetComponentInfoFn getComponentInfo = nullptr;
  TqvGetAsComponentFn getAsComponent = nullptr;
  TqvGetDictionaryFn getDictionary = nullptr;

  const DictionaryRecord& Dictionary() const;
  // The class table's entries, up to its terminating null; throws std::runtime_error for an entry
  // that is incomplete or stands in the table more than once.
  std::vector<const _tqvDictionaryClass*> Entries() const;
  // Every class of the class table in order, with its metaclass and name; throws std::runtime_error
  // where the dictionary answers wrongly: an entry as Entries() refuses it, a class without a
  // metaclass or without a name, or two classes that share a name, a class id or a class GUID.
  std::vector<struct DictionaryClass> Classes() const;
  // The entry of the class with that name, or null when no class has it; throws as Classes() does
  // (the library's fault, not the name's).
  const _tqvDictionaryClass* FindEntry(std::string_view className) const;
  // A string of the library's string table (Windows only; empty elsewhere or when missing).
  std::string ResourceString(unsigned id) const;

 private:
  void BindExports(const std::string& path);
#if !defined(_WIN32)
  void LoadNeighbours(const std::string& path, const std::string& file, int handle,
                      std::set<std::string>& visited);
  void FreeNeighbours();
  std::vector<void*> neighbours_;
#endif
  void* handle_ = nullptr;
};

// A class of the dictionary, as Library::Classes() found it.
struct DictionaryClass {
  std::size_t index = 0;
  const _tqvDictionaryClass* entry = nullptr;
  const CNeoMetaClassBase* meta = nullptr;
  std::string name;
};

// A class as the host program prints it: its identity and member list, as text (`classes`) or as
// one element of `classes --json`. Throws std::runtime_error for a class without a member list or
// with a member that has no name.
std::string ClassText(const DictionaryClass& dictionaryClass);
std::string ClassJson(const DictionaryClass& dictionaryClass);

// A class's metaclass, found through the database by class id; null when there is none.
const CNeoMetaClassBase* MetaClassOf(std::int32_t classId);
std::string ClassNameOf(std::int32_t classId);

// One object created by class id in a fresh database, added, and initialised through its entry.
// Objects of the library's classes run the library's code: a creation is destroyed before the
// library is unloaded.
struct Creation {
  std::unique_ptr<CNeoDatabase> database;
  CNeoPersist* root = nullptr;
};
// InitializeInstance answers 0; any other answer throws std::runtime_error naming the class and the
// value.
Creation CreateAndInitialize(const _tqvDictionaryClass& entry, std::int32_t flag, std::int32_t count,
                             const std::uint32_t* tags);
// The same object, created and added but not initialised.
Creation CreateUninitialized(const _tqvDictionaryClass& entry, std::int32_t flag);

// The description of the member with that name in the object's member list, or null.
const CNeoMember* FindMember(const CNeoPersist& object, std::string_view name);
// Reads a member by name; throws std::out_of_range when the object has none of that name.
NeoValue ReadMember(const CNeoPersist& object, std::string_view name);

// Decoders of stored bytes; nullopt where the bytes do not decode for the kind.
std::optional<std::string> DecodeWideString(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::string>> DecodeNameList(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::int32_t>> DecodeInt32List(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<double>> DecodeDoubleList(const std::vector<std::uint8_t>& bytes);

// A member's value as JSON, as the host program prints it: integers and doubles as numbers, a wide
// string as a string (null for the empty value), lists as arrays, a reference as its target's id or
// null; bytes that do not decode for their kind as {"undecodable": "<hex>"}.
std::string ValueJson(const CNeoMember& member, const NeoValue& value);
// Text of UTF-16 units (no terminating NUL) as JSON, as wide strings are printed: a UTF-8 string, or
// {"undecodable": "<hex>"} of its little-endian bytes where a surrogate stands alone.
std::string WideTextJson(std::u16string_view units);

// Every object of the creation's database in creation order, as the host program prints it with
// --json: {"root": id, "objects": [{"id", "class", "class_guid", "parent_class_guid", "object_guid",
// "members": {name: value}}]}, ending in a newline. Throws std::runtime_error for an object without
// a member list or with a member that has no name.
std::string CreationJson(const Creation& creation);
// The same as text: a line for each object with its identity, then one line a member.
std::string CreationText(const Creation& creation);

// A JSON string of the text.
std::string Quote(std::string_view text);

std::string GuidText(const GUID& guid);
std::string GuidText(const std::vector<std::uint8_t>& sixteenBytes);
std::string Hex32(std::uint32_t value);

}  // namespace ddhost
