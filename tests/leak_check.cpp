// Loads and unloads the library again and again, using its dictionary in between. Run under a leak
// checker (LeakSanitizer in the sanitizer build, valgrind otherwise): once the library and the host
// libraries it pulled in are unloaded, anything they made and did not free (metaclasses, member
// descriptions) has nothing left pointing at it and shows as lost.
//
// With --keep-database the object database stays loaded across the cycles, as in a host that keeps
// it: the member descriptions of every load are the database's memory and stay with it. The program
// then loads and unloads only, and reports what the heap grows by per cycle.
//
//   leak_check LIBRARY [CYCLES] [--keep-database]
#include <dlfcn.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "component/velrakdd.h"

namespace {

bool Cycle(const char* path, bool rebuild) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
    return false;
  }
  auto getDictionary = reinterpret_cast<TqvGetDictionaryFn>(dlsym(handle, "tqvGetDictionary"));
  const DictionaryRecord* record = nullptr;
  if (getDictionary == nullptr || getDictionary(&record) != 0 || record == nullptr) {
    std::fprintf(stderr, "no dictionary\n");
    return false;
  }
  // Rebuilding every member list makes descriptions the library never frees itself.
  if (rebuild) {
    for (const _tqvDictionaryClass* const* entry = record->classTable; *entry != nullptr; ++entry)
      (*entry)->initMetadata();
  }
  return dlclose(handle) == 0;
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s LIBRARY [CYCLES] [--keep-database]\n", argv[0]);
    return 2;
  }
  int cycles = 3;
  bool keepDatabase = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--keep-database") == 0) {
      keepDatabase = true;
    } else {
      cycles = std::atoi(argv[i]);
      if (cycles <= 0) {
        std::fprintf(stderr, "bad cycle count '%s'\n", argv[i]);
        return 2;
      }
    }
  }
  void* database = nullptr;
  if (keepDatabase) {
    std::string folder = argv[1];
    folder.resize(folder.find_last_of('/') + 1);
    database = dlopen((folder + "tqvdb.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (database == nullptr) {
      std::fprintf(stderr, "cannot load the database: %s\n", dlerror());
      return 1;
    }
  }
  // The first cycle settles what loading leaves for good (the loader's own records).
  if (!Cycle(argv[1], !keepDatabase)) return 1;
  const std::size_t before = HeapInUse();
  for (int i = 1; i < cycles; ++i) {
    if (!Cycle(argv[1], !keepDatabase)) return 1;
  }
  if (keepDatabase && cycles > 1) {
    const double perCycle = (static_cast<double>(HeapInUse()) - static_cast<double>(before)) / (cycles - 1);
    std::printf("heap growth per load and unload with the database kept loaded: %.0f bytes\n", perCycle);
  }
  if (database != nullptr) dlclose(database);
  return 0;
}
