/*
 * Describes the base capabilities' members to the database and gives a new object its default
 * values. List supplies the table of stored names, types, places and tags, while the
 * InitializeInstance functions fill the same fields. Initialisation runs from parent to child:
 * each function calls its parent's first, then writes its own values over the result and ends with
 * its class GUID pair. A value set lower in the chain therefore replaces one set higher up.
 */
#include "base/capabilities_roots.h"

#include "base/instance_protocol.h"
#include "base/member_table.h"
#include "base/value_encoding.h"

namespace velrak {

CVELRAKSwitchBaseCapabilities::CVELRAKSwitchBaseCapabilities() = default;
CVELRAKSwitchBaseCapabilities::~CVELRAKSwitchBaseCapabilities() = default;

namespace {
// Open settling times are stored from this format on: the component version one build below the
// current one.
constexpr std::int32_t kOpenSettlingTimeFormat = 0x01D0C001;
}  // namespace

// The table is a function-local static, built on the first call and kept for the life of the
// program, so the returned span stays valid after the call.
std::span<const MemberSpec> SwitchBaseCapabilitiesMembers::List() {
  using C = CVELRAKSwitchBaseCapabilities;
  // VELRAK_MEMBER turns the field's own name into the stored name, so renaming a field also
  // changes the name in the database. VELRAK_MEMBER_NAMED keeps the two apart, which the two names
  // with spaces need. The place is computed from the field, so moving a field within the class
  // needs no edit here.
  static const MemberSpec members[] = {
      // member, data type, tag, flag, format version
      VELRAK_MEMBER(C, ProductDescription, neo_type::kWideString, 0xB8C003FC, 1, 0),
      VELRAK_MEMBER_NAMED(C, iCommandClassName, "iCommand Class Name", neo_type::kWideString, 0xB8C003FD, 0,
                          0),
      VELRAK_MEMBER_NAMED(C, iCommandTimingClassName, "iCommandTiming Class Name", neo_type::kWideString,
                          0xB8C003FE, 0, 0),
      VELRAK_MEMBER(C, DefaultTopoFilePossibilityIndex, neo_type::kInt32, 0x58C003FF, 1, 0),
      VELRAK_MEMBER(C, TopoFilePossibilitiesArray, neo_type::kList, 0xE2C0C401, 1, 0),
      VELRAK_MEMBER(C, TopoSwitchDevice, neo_type::kWideString, 0xB8C00400, 1, 0),
      VELRAK_MEMBER(C, TQVDeviceID, neo_type::kSigned32, 0x5AC00006, 1, 0),
      VELRAK_MEMBER(C, BandwidthInHZ, neo_type::kDouble, 0x68C00405, 1, 0),
      VELRAK_MEMBER(C, CharacteristicImpedance, neo_type::kDouble, 0x68C00406, 1, 0),
      VELRAK_MEMBER(C, MaxACCarryCurrent, neo_type::kDouble, 0x68C00407, 1, 0),
      VELRAK_MEMBER(C, MaxACCarryPower, neo_type::kDouble, 0x68C00408, 1, 0),
      VELRAK_MEMBER(C, MaxACSwitchingCurrent, neo_type::kDouble, 0x68C00409, 1, 0),
      VELRAK_MEMBER(C, MaxACSwitchingPower, neo_type::kDouble, 0x68C0040A, 1, 0),
      VELRAK_MEMBER(C, MaxACVoltage, neo_type::kDouble, 0x68C0040B, 1, 0),
      VELRAK_MEMBER(C, MaxDCCarryCurrent, neo_type::kDouble, 0x68C0040C, 1, 0),
      VELRAK_MEMBER(C, MaxDCCarryPower, neo_type::kDouble, 0x68C0040D, 1, 0),
      VELRAK_MEMBER(C, MaxDCSwitchingCurrent, neo_type::kDouble, 0x68C0040E, 1, 0),
      VELRAK_MEMBER(C, MaxDCSwitchingPower, neo_type::kDouble, 0x68C0040F, 1, 0),
      VELRAK_MEMBER(C, MaxDCVoltage, neo_type::kDouble, 0x68C00410, 1, 0),
      VELRAK_MEMBER(C, DefaultSettlingTime, neo_type::kDouble, 0x68C00411, 1, 0),
      VELRAK_MEMBER(C, SettlingTimeRangeValidationType, neo_type::kSigned32, 0x5AC00412, 1, 0),
      VELRAK_MEMBER(C, SettlingTimeMinimumInSeconds, neo_type::kDouble, 0x68C00413, 1, 0),
      VELRAK_MEMBER(C, SettlingTimeMaximumInSeconds, neo_type::kDouble, 0x68C00414, 1, 0),
      VELRAK_MEMBER(C, SettlingTimeIntervalInSeconds, neo_type::kDouble, 0x68C00415, 1, 0),
      VELRAK_MEMBER(C, SettlingTimeRangeArray, neo_type::kList, 0xE2C06416, 1, 0),
      VELRAK_MEMBER(C, HasFrontTriggerLines, neo_type::kInt32, 0x58C00417, 1, 7),
      VELRAK_MEMBER(C, PerformHardFPGAResetOnCreateRegisters, neo_type::kInt32, 0x58C00418, 1, 7),
      VELRAK_MEMBER(C, RelayNames, neo_type::kList, 0xE2C08419, 1, 9),
      VELRAK_MEMBER(C, HasOverTempSensor, neo_type::kInt32, 0x58C00430, 1, 9),
      VELRAK_MEMBER(C, CurrentTopoFilePossibilityIndex, neo_type::kInt32, 0x58C00431, 1, 9),
      VELRAK_MEMBER(C, DefaultOpenSettlingTimeInSeconds, neo_type::kDouble, 0x68C00432, 0,
                    kOpenSettlingTimeFormat),
  };
  return members;
}

// The object must already be of this class or one derived from it, because the cast below is
// unchecked. The parent's return value is not looked at, and the answer is 0 whenever no exception
// passes through.
std::int32_t CVELRAKSwitchBaseCapabilities::InitializeInstance(CNeoPersist* object, std::int32_t flag,
                                                               std::int32_t count,
                                                               const std::uint32_t* tags) {
  // Has to come first: run later, the parent would write its own values and GUID pair over the
  // ones set here.
  CZORVINHighLevelCapabilities::InitializeInstance(object, flag, count, tags);
  auto& self = *static_cast<CVELRAKSwitchBaseCapabilities*>(object);
  WriteEmpty(self.ProductDescription);
  WriteEmpty(self.iCommandClassName);
  WriteEmpty(self.iCommandTimingClassName);
  self.DefaultTopoFilePossibilityIndex = 0;
  // TopoFilePossibilitiesArray is left as it is: only the module's own class fills it.
  WriteEmpty(self.TopoSwitchDevice);
  // Differs from the 0 that the constructor leaves, so an object that has been constructed but not
  // initialised holds another value here.
  self.TQVDeviceID = -1;
  // The loop goes over the addresses of the twelve double limits, so one assignment clears them
  // all. A limit added to the class must be added to this list too, or initialisation leaves it
  // untouched.
  for (double* limit :
       {&self.BandwidthInHZ, &self.CharacteristicImpedance, &self.MaxACCarryCurrent, &self.MaxACCarryPower,
        &self.MaxACSwitchingCurrent, &self.MaxACSwitchingPower, &self.MaxACVoltage, &self.MaxDCCarryCurrent,
        &self.MaxDCCarryPower, &self.MaxDCSwitchingCurrent, &self.MaxDCSwitchingPower, &self.MaxDCVoltage}) {
    *limit = 0.0;
  }
  self.DefaultSettlingTime = 0.0;
  self.SettlingTimeRangeValidationType = 0;
  self.SettlingTimeMinimumInSeconds = 0.0;
  self.SettlingTimeMaximumInSeconds = 0.0;
  self.SettlingTimeIntervalInSeconds = 0.0;
  WriteEmpty(self.SettlingTimeRangeArray);
  // The one on/off member that starts as 1; a module without these lines has to write 0 itself.
  self.HasFrontTriggerLines = 1;
  self.PerformHardFPGAResetOnCreateRegisters = 0;
  WriteEmpty(self.RelayNames);
  self.HasOverTempSensor = 0;
  self.CurrentTopoFilePossibilityIndex = 0;
  self.DefaultOpenSettlingTimeInSeconds = -1.0;  // the module gives no open settling time
  // For an object of a derived class this pair is only temporary. With
  // CVELRAKPXIA1SwitchBaseCapabilities, the root's ID and its parent's are written here, then
  // replaced by the derived ID and the root's when control returns to the derived function.
  WriteClassGuidPair(object, ID, CZORVINHighLevelCapabilities::ID);
  return 0;
}

// Runs the whole root initialisation and then replaces five of its values; everything else keeps
// the root's default.
std::int32_t CVELRAKPXIA1SwitchBaseCapabilities::InitializeInstance(CNeoPersist* object, std::int32_t flag,
                                                                    std::int32_t count,
                                                                    const std::uint32_t* tags) {
  CVELRAKSwitchBaseCapabilities::InitializeInstance(object, flag, count, tags);
  // The root type is enough for the cast, since the derived class declares no members and the
  // fields written below all belong to the root.
  auto& self = *static_cast<CVELRAKSwitchBaseCapabilities*>(object);
  WriteWideString(self.iCommandClassName, u"nKARVO100::tPXIA1Command");
  WriteWideString(self.iCommandTimingClassName, u"nKARVO100::tPXIA1CommandTiming");
  // In seconds, the range runs from 128 nanoseconds to 1.05 seconds with an interval of 1
  // microsecond. The minimum is smaller than one interval, so it is not a multiple of it.
  // DefaultSettlingTime and SettlingTimeRangeValidationType stay 0 from the root, and
  // SettlingTimeRangeArray stays empty.
  self.SettlingTimeMinimumInSeconds = 1.28e-07;
  self.SettlingTimeMaximumInSeconds = 1.05;
  self.SettlingTimeIntervalInSeconds = 1e-06;
  WriteClassGuidPair(object, ID, CVELRAKSwitchBaseCapabilities::ID);
  return 0;
}

}  // namespace velrak
