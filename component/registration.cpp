// The load-time registration: every class in dictionary order, run by the library's one
// dynamic initialiser, so that nothing depends on the order in which the language initialises
// statics of different files. Unload runs the routines registered here in reverse.
#include <new>

#include "base/class_registrations.h"
#include "base/instance_protocol.h"
#include "base/result_codes.h"
#include "base/win.h"
#include "component/class_table.h"
#include "component/component_identity.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace velrak {

namespace {

// The class table: every class of the library in dictionary order, then a null; filled at load.
constinit const _tqvDictionaryClass* gClassTable[kClassCount + 1] = {};
constinit std::int32_t gLoadResult = kSOk;

// Every class's registration in dictionary order, as the identity table gives it: the build
// guarantees each one (base/class_registrations.h), so none is missing here.
constexpr const ClassRegistration* kRegistrations[kClassCount] = {
#define VELRAK_IDENTITY(index, cls, ...) &registrations::cls,
#include "class_identity.inc"
#undef VELRAK_IDENTITY
};

void RegisterEveryClass() {
  for (int index = 0; index < kClassCount; ++index) {
    const ClassRegistration& row = *kRegistrations[index];
    gClassTable[index] = row.entry;
    SetEntry(row.index, row.entry);
    RegisterAtLoad(row);
  }
}

// A failure while the classes register must not leave the loader by an exception: what was
// registered is unregistered again, in reverse, and the library stays loaded but empty.
void RegisterOrUndo() {
  try {
    RegisterEveryClass();
    return;
  } catch (const std::bad_alloc&) {
    gLoadResult = kEOutOfMemory;
  } catch (...) {
    gLoadResult = kEFail;
  }
  RunUnloadRoutines();
  for (const _tqvDictionaryClass*& entry : gClassTable) entry = nullptr;
  for (int index = 0; index < kClassCount; ++index) SetEntry(static_cast<ClassIndex>(index), nullptr);
}

struct LoadTime {
  LoadTime() {
    RegisterOrUndo();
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

}  // namespace

extern const DictionaryRecord kDictionaryRecord = {&kComponentGuid, gClassTable};

std::int32_t LoadResult() { return gLoadResult; }

}  // namespace velrak
