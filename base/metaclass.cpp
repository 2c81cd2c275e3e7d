/*
 * Clears a metaclass holder; an object counted below two is not deleted.
 */
#include "base/metaclass.h"

namespace velrak {

void ReleaseMetaClassHolder(CNeoMetaClass2*& holder) {
  if (holder != nullptr && holder->getRefCount() >= 2) delete holder;
  holder = nullptr;
}

}  // namespace velrak
