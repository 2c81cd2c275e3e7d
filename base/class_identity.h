// The identity of every class of the dictionary (GUID, class id, name, parent name), in
// dictionary order, generated from component/class_identity.tsv.
#pragma once

#include <cstdint>
#include <string_view>

#include "neodb.h"

namespace velrak {

enum class ClassIndex : int {
#define VELRAK_IDENTITY(index, cls, parent, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7, id) cls = index,
#include "class_identity.inc"
#undef VELRAK_IDENTITY
};

struct ClassIdentity {
  const char* name;
  const char* parent;
  GUID guid;
  std::int32_t classId;
};

inline constexpr ClassIdentity kClassIdentities[] = {
#define VELRAK_IDENTITY(index, cls, parent, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7, id) \
  {#cls, #parent, {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}}, static_cast<std::int32_t>(id)},
#include "class_identity.inc"
#undef VELRAK_IDENTITY
};

inline constexpr int kClassCount = static_cast<int>(sizeof kClassIdentities / sizeof kClassIdentities[0]);

constexpr const ClassIdentity& IdentityOf(ClassIndex index) {
  return kClassIdentities[static_cast<int>(index)];
}

}  // namespace velrak
