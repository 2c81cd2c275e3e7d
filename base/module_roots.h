// CVELRAKPXISwitch and CVELRAKMERLSwitch: the roots of the PXI and the MERL switch modules. They
// declare no members and give every module the measurement-device values all switch modules
// share: the driver's initializer and client types, the device flag, the panel program and its two
// templates. They do the same over different host parents.
#pragma once

#include "base/instance_protocol.h"
#include "base/persistent_class.h"
#include "zorvindd.h"

namespace velrak {

// The values both roots write.
void WriteSwitchModuleDefaults(CZORVINHWDBMeasurementDevice& module);

template <class Self, class HostParent, ClassIndex Index>
class SwitchModuleRoot : public PersistentClass<Self, HostParent, Index> {
 public:
  static std::int32_t InitializeInstance(CNeoPersist* object, std::int32_t flag, std::int32_t count,
                                         const std::uint32_t* tags) {
    HostParent::InitializeInstance(object, flag, count, tags);
    WriteSwitchModuleDefaults(*static_cast<CZORVINHWDBMeasurementDevice*>(object));
    WriteClassGuidPair(object, Self::ID, HostParent::ID);
    return 0;
  }
};

class CVELRAKPXISwitch
    : public SwitchModuleRoot<CVELRAKPXISwitch, CZORVINHWDBMeasurementDevice, ClassIndex::CVELRAKPXISwitch> {
 public:
  static constexpr const char* kDisplayName = "PXISwitch";
};

class CVELRAKMERLSwitch
    : public SwitchModuleRoot<CVELRAKMERLSwitch, CZORVINMERLModule, ClassIndex::CVELRAKMERLSwitch> {
 public:
  static constexpr const char* kDisplayName = "MERLSwitch";
};

}  // namespace velrak
