// The load-time registration of every class of the identity table, declared under the class's own
// name in velrak::registrations. The file that makes a class defines its registration, once
// (VELRAK_DEFINE_REGISTRATION, through base/family_registrations.inc for a family's table); the
// registration unit takes them in dictionary order from the identity table. So a class with an
// identity but without a row is an undefined reference, and a class in two rows a multiple
// definition: the library does not link.
#pragma once

#include "base/class_identity.h"
#include "base/persistent_class.h"

#if defined(_WIN32)
#define VELRAK_REGISTRATION_VISIBILITY
#else
// Hidden, so that the link of the shared library refuses a registration that nobody defines; an
// undefined symbol of default visibility would be left to the loader.
#define VELRAK_REGISTRATION_VISIBILITY [[gnu::visibility("hidden")]]
#endif

namespace velrak::registrations {
#define VELRAK_IDENTITY(index, cls, ...) VELRAK_REGISTRATION_VISIBILITY extern const ClassRegistration cls;
#include "class_identity.inc"
#undef VELRAK_IDENTITY
}  // namespace velrak::registrations

// The registration of velrak::Class, at global scope in the file that makes the class.
#define VELRAK_DEFINE_REGISTRATION(Class)                                   \
  static_assert(::velrak::Class::kIndex == ::velrak::ClassIndex::Class,     \
                "a class is made with the identity of its own name");       \
  namespace velrak::registrations {                                         \
  constinit const ClassRegistration Class = ::velrak::Class::kRegistration; \
  }
