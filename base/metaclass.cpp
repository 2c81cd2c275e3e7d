#include "base/metaclass.h"

#include <cstdlib>

#include "base/class_identity.h"

namespace velrak {

void ReleaseMetaClassHolder(CNeoMetaClass2*& holder) {
  if (holder != nullptr && holder->getRefCount() >= 2) delete holder;
  holder = nullptr;
}

namespace {
// Two unload routines per class.
constexpr int kMaxUnloadRoutines = 2 * kClassCount;
constinit UnloadRoutine gUnloadRoutines[kMaxUnloadRoutines] = {};
constinit int gUnloadRoutineCount = 0;
}  // namespace

void RegisterUnloadRoutine(UnloadRoutine routine) {
  // The registration table registers exactly two per class; more is a fault of the table.
  if (gUnloadRoutineCount == kMaxUnloadRoutines) std::abort();
  gUnloadRoutines[gUnloadRoutineCount++] = routine;
}

void RunUnloadRoutines() {
  while (gUnloadRoutineCount > 0) gUnloadRoutines[--gUnloadRoutineCount]();
}

}  // namespace velrak
