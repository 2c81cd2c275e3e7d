// The load-time registration table: one row per class in dictionary order, run by the library's
// one dynamic initialiser, so that nothing depends on the order in which the language initialises
// statics of different files. Unload runs the routines registered here in reverse.
#include <algorithm>
#include <array>

#include "component/all_classes.h"
#include "component/class_table.h"
#include "component/component_identity.h"
#include "component/win.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace velrak {

namespace {

struct ClassRoutines {
  ClassIndex index;
  _tqvDictionaryClass* entry;
  void (*prepareMetaClassHolder)();
  void (*prepareMetaSwizzler)();
  void (*buildMetadataAtLoad)();
  void (*registerClassData)();
  bool importedParent;  // RegisterClassData runs only where the parent is a host class
};

template <class C>
constexpr ClassRoutines RoutinesOf() {
  return {C::kIndex,
          &C::ClassData,
          &C::PrepareMetaClassHolder,
          &C::PrepareMetaSwizzler,
          &C::BuildMetadataAtLoad,
          &C::RegisterClassData,
          C::kImportedParent};
}

constexpr ClassRoutines kUnordered[] = {
#define VELRAK_CLASS(Class) RoutinesOf<Class>(),
#include "component/class_list.inc"
#undef VELRAK_CLASS
};
constexpr std::size_t kDefined = std::size(kUnordered);

constexpr std::array<ClassRoutines, kDefined> kOrdered = [] {
  std::array<ClassRoutines, kDefined> ordered{};
  std::copy(std::begin(kUnordered), std::end(kUnordered), ordered.begin());
  std::sort(ordered.begin(), ordered.end(),
            [](const ClassRoutines& a, const ClassRoutines& b) { return a.index < b.index; });
  return ordered;
}();
static_assert(std::adjacent_find(kOrdered.begin(), kOrdered.end(),
                                 [](const ClassRoutines& a, const ClassRoutines& b) {
                                   return a.index == b.index;
                                 }) == kOrdered.end(),
              "a class is listed twice");

using Routine = void (*)();
constexpr std::size_t kImported =
    std::count_if(kOrdered.begin(), kOrdered.end(), [](const ClassRoutines& c) { return c.importedParent; });

// Three routines per class, and RegisterClassData for each class with a host parent.
constexpr std::array<Routine, 3 * kDefined + kImported> kRegistrationTable = [] {
  std::array<Routine, 3 * kDefined + kImported> table{};
  std::size_t n = 0;
  for (const ClassRoutines& c : kOrdered) {
    table[n++] = c.prepareMetaClassHolder;
    table[n++] = c.prepareMetaSwizzler;
    table[n++] = c.buildMetadataAtLoad;
    if (c.importedParent) table[n++] = c.registerClassData;
  }
  return table;
}();

struct LoadTime {
  LoadTime() {
    for (Routine routine : kRegistrationTable) routine();
#if !defined(_WIN32)
    // Where no system loader calls the entry point, the library calls it itself, in the same order.
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&DllMain), &self);
    DllMain(self, DLL_PROCESS_ATTACH, nullptr);
#endif
  }
  ~LoadTime() {
#if !defined(_WIN32)
    DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
#endif
    RunUnloadRoutines();
  }
};

LoadTime gLoadTime;

// The class table and the dictionary record: constant data, complete once load has run.
constexpr std::array<const _tqvDictionaryClass*, kDefined + 1> kClassTable = [] {
  std::array<const _tqvDictionaryClass*, kDefined + 1> table{};
  for (std::size_t i = 0; i < kDefined; ++i) table[i] = kOrdered[i].entry;
  table[kDefined] = nullptr;
  return table;
}();

}  // namespace

extern const DictionaryRecord kDictionaryRecord = {&kComponentGuid, kClassTable.data()};

}  // namespace velrak
