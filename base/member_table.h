// Writing a class's member table: the member's place in the object comes from its field.
#pragma once

#include <cstddef>

#include "base/persistent_class.h"

// A member's place in an object of a class with virtual operations and single inheritance: the
// compiler's offsetof gives it exactly, which is all the database relies on.
#define VELRAK_MEMBER_NAMED(Class, field, persistentName, dataType, tag, flag, formatVersion) \
  ::velrak::MemberSpec { dataType, VELRAK_OFFSET_OF(Class, field), tag, persistentName, flag, formatVersion }
#define VELRAK_MEMBER(Class, field, dataType, tag, flag, formatVersion) \
  VELRAK_MEMBER_NAMED(Class, field, #field, dataType, tag, flag, formatVersion)
#define VELRAK_OFFSET_OF(Class, field)                                                               \
  ([] {                                                                                              \
    _Pragma("GCC diagnostic push")                                                                   \
        _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") return static_cast<std::ptrdiff_t>( \
            offsetof(Class, field));                                                                 \
    _Pragma("GCC diagnostic pop")                                                                    \
  }())
