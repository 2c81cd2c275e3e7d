#include "tqvdd.h"

#include "host_class_impl.h"

// Offsets of members in classes with virtual operations: well defined for this single-inheritance
// layout, which is all the database relies on.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

template <>
struct hostdd::Members<CTqConfigured> {
  static std::span<const HostMember> List() {
    static const HostMember list[] = {
        {neo_type::kInlineGuid, offsetof(CTqConfigured, ObjectGuid), 0xE0C10001, "ObjectGuid"},
        {neo_type::kInlineGuid, offsetof(CTqConfigured, ClassGuid), 0xE0C10002, "ClassGuid"},
        {neo_type::kInlineGuid, offsetof(CTqConfigured, ParentClassGuid), 0xE0C10003, "ParentClassGuid"},
    };
    return list;
  }
};

TQV_DEFINE_HOST_CLASS(CTqConfigured, hostdd::PersistRoot,
                      {0x00000014, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x74, 0x71, 0x76, 0x64, 0x64, 0x00}})

namespace {
hostdd::HostMetaClasses gMetaClasses = [] {
  hostdd::HostMetaClasses metas;
  metas.Add<CTqConfigured>();
  return metas;
}();
}  // namespace
