// The dictionary library as the host loads it: checked, loaded and reached through its four exports.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "component/velrakdd.h"
#include "library_file.h"
#include "tools/hostkit/neighbours.h"

namespace hostkit {

struct DictionaryClass;

// What the host is doing with the library now ("while the library loaded", "in tqvGetDictionary",
// ...): where an exception that nothing could catch came from.
const char* CurrentStep();

// Names what the host does from here until the end of the scope.
class Step {
 public:
  explicit Step(const char* what, const char* after = "while the library was in use");
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;
  ~Step();

 private:
  const char* after_;
};

// The library's file beside the running program (or beside `folder` when given).
std::string DefaultLibraryPath(const std::string& folder = {});
// The folder the running program was started from; throws std::runtime_error where it cannot be
// found (its path is longer than the system reports, say).
std::string ProgramFolder();

// The library's component as its exports describe it: the count of components, and the GUID,
// version and name (without its terminating NUL) of component 0 and the ComponentRecord words.
struct ComponentInfo {
  std::int32_t count = 0;
  GUID guid{};
  std::uint32_t version = 0;
  std::u16string name;
  std::uint32_t record[17] = {};
};

class Library {
 public:
  // Loads the library and binds its four exports; throws std::runtime_error saying what failed. A
  // path without a folder names a file in the current folder (on Windows a relative path is made
  // absolute first, and a name without an extension names the file the loader takes for it, with
  // ".dll"). Only a regular file that holds every segment its headers name is loaded,
  // checked and loaded as one open file; the same holds for the libraries it needs that the loader
  // would take from its folder (on Windows: checked and held open while it loads).
  explicit Library(const std::string& path);
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library();

  TqvGetComponentInfoCountFn getComponentInfoCount = nullptr;
  TqvGetComponentInfoFn getComponentInfo = nullptr;
  TqvGetAsComponentFn getAsComponent = nullptr;
  TqvGetDictionaryFn getDictionary = nullptr;

  // The first component, read through tqvGetComponentInfoCount, tqvGetComponentInfo and
  // tqvGetAsComponent (dictionary.cpp); throws std::runtime_error where one of them answers a
  // failure or the library counts no component.
  ComponentInfo FirstComponent() const;
  // The dictionary and its class table, checked (dictionary.cpp).
  const DictionaryRecord& Dictionary() const;
  // The class table's entries, up to its terminating null; throws std::runtime_error for an entry
  // that is incomplete or stands in the table more than once.
  std::vector<const _tqvDictionaryClass*> Entries() const;
  // Every class of the class table in order, with its metaclass and name; throws std::runtime_error
  // where the dictionary answers wrongly: an entry as Entries() refuses it, a class whose metaclass
  // ConfiguredClass refuses or has no factory, an entry whose parent entry's class id is not its
  // metaclass's parent class id, or two classes that share a name, a class id or a class GUID.
  std::vector<DictionaryClass> Classes() const;
  // The entry of the class with that name, or null when no class has it; throws as Classes() does
  // (the library's fault, not the name's).
  const _tqvDictionaryClass* FindEntry(std::string_view className) const;
  // A string of the library's string table as UTF-8 (Windows only; empty elsewhere or when missing).
  std::string ResourceString(unsigned id) const;

 private:
  // The file checked and loaded (load_linux.cpp, load_windows.cpp).
  void Load(const std::string& path);
  // A path without a folder names the file in the current folder, never a library found on the
  // loader's search path.
  static std::string AsPath(const std::string& path);
  // The file `opened` by OpenAndCheck (as `path` names it); throws "cannot load PATH: why" where it
  // could not be opened or was refused.
  static library_file::Handle Checked(const std::string& path, const library_file::OpenFile& opened);
  void BindExports(const std::string& path);
  void Unload();
#if !defined(_WIN32)
  Neighbours neighbours_;
#endif
  void* handle_ = nullptr;
};

}  // namespace hostkit
