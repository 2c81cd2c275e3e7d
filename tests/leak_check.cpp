// Loads and unloads the library a few times, using its dictionary in between. Run under a leak
// checker (LeakSanitizer in the sanitizer build, valgrind otherwise): once the library and the host
// libraries it pulled in are unloaded, anything they made and did not free (metaclasses, member
// descriptions) has nothing left pointing at it and shows as lost.
#include <dlfcn.h>

#include <cstdio>

#include "component/velrakdd.h"

namespace {

bool Cycle(const char* path) {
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
  for (const _tqvDictionaryClass* const* entry = record->classTable; *entry != nullptr; ++entry)
    (*entry)->initMetadata();
  return dlclose(handle) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
    return 2;
  }
  for (int i = 0; i < 3; ++i) {
    if (!Cycle(argv[1])) return 1;
  }
  return 0;
}
