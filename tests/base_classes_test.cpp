// The base classes of the capabilities, modules and terminal blocks, and the shared capability
// records: where each stands, the members it declares, and the values it starts an object with.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "base/class_identity.h"
#include "tests/test_support.h"
#include "zorvindd.h"

namespace velrak_test {
namespace {

using velrak::ClassIndex;
using velrak::IdentityOf;

// --- what a member holds after initialisation --------------------------------------------------

struct Value {
  // The kind decides which fields below hold anything: kInt uses `integer`, kReal uses `real`,
  // kText and kNames use `names` with `bytes`, and the other three need no field, since
  // ExpectValue compares them with a constant.
  enum class Kind { kInt, kReal, kText, kNames, kEmpty, kZeroGuid, kKept };
  explicit Value(Kind k) : kind(k) {}
  Kind kind;
  std::int32_t integer = 0;
  double real = 0;
  // kText is read back with at(0), so a kText value needs exactly one entry here. W is the helper
  // that sets it up that way.
  std::vector<std::string> names;  // kText: the one text
  std::size_t bytes = 0;           // kText, kNames: the stored length
};
// The one-letter helpers I, D, W and N keep the tables below to one line a member. The type of the
// table entry follows from the helper chosen, so an integer member given as D(0.0) would be read
// as a real by ExpectValue.
Value I(std::int32_t v) {
  Value x(Value::Kind::kInt);
  x.integer = v;
  return x;
}
Value D(double v) {
  Value x(Value::Kind::kReal);
  x.real = v;
  return x;
}
// `bytes` is the stored length, two bytes a character with a terminator.
// "nKARVO100::tDriverClient" has 24 characters, so it is stored in (24 + 1) * 2 = 50 bytes. When a
// text in a table changes, its length has to change with it.
Value W(std::string text, std::size_t bytes) {
  Value x(Value::Kind::kText);
  x.names = {std::move(text)};
  x.bytes = bytes;
  return x;
}
// Each name carries its own terminator and nothing follows the last one. For
// "TerminalBlockandTopology.pgt" and "Channels.pgt" that gives (28 + 1 + 12 + 1) * 2 = 84 bytes.
Value N(std::vector<std::string> names, std::size_t bytes) {
  Value x(Value::Kind::kNames);
  x.names = std::move(names);
  x.bytes = bytes;
  return x;
}
// An empty member is a checked result and not a missing expectation: Scribble leaves four bytes in
// text and list members, so a length of zero shows that some class cleared them.
const Value kEmpty(Value::Kind::kEmpty);
const Value kZeroGuid(Value::Kind::kZeroGuid);
// What the member held before initialisation: nothing wrote it.
const Value kKept(Value::Kind::kKept);

struct Expect {
  std::string member;
  Value value;
};
using Expectations = std::vector<Expect>;

// `base` with the members of `changes` replaced: what a class inherits and what it writes itself.
Expectations Overriding(Expectations base, const Expectations& changes) {
  // `base` is a copy, so the table it came from stays as it was and can serve several classes. The
  // entries keep their order and number. For the PXIA1 base capabilities five of the 31 inherited
  // values are replaced, SettlingTimeMinimumInSeconds going from 0.0 to 1.28e-07, and the other 26
  // stand.
  for (const Expect& change : changes) {
    auto at =
        std::find_if(base.begin(), base.end(), [&](const Expect& e) { return e.member == change.member; });
    // A misspelt member name in `changes` ends here instead of adding an entry that no inherited
    // member backs. A member that the inherited table lacks therefore has to be added to that
    // table first.
    if (at == base.end()) throw std::logic_error("no inherited value of " + change.member);
    at->value = change.value;
  }
  return base;
}

// Every member is scribbled over before initialisation, so that each expected value shows that
// some class wrote it, and each kept one that none did.
const std::vector<std::uint8_t> kScribbledBytes = {0xDE, 0xAD, 0xBE, 0xEF};
// The scribbled values must differ from every expected one, or a member that nobody wrote would
// pass. The tables hold small integers such as -1, 0, 1, 2 and 9 and reals up to 16.777615, far
// from 0x5A5A5A5A and 12345.5. A new expected value has to keep clear of them too.
constexpr std::int32_t kScribbledInt = 0x5A5A5A5A;
constexpr double kScribbledReal = 12345.5;
constexpr std::uint8_t kScribbledGuidByte = 0xAB;

// The location is a byte offset counted from the CNeoPersist part of the object, so the address
// has to be taken from a CNeoPersist reference and not from a derived one. The offset is asked of
// the member's target, which lets plain and format-versioned members go through the same code.
char* At(CNeoPersist& object, const CNeoMember& member) {
  return reinterpret_cast<char*>(&object) + member.getTarget()->getLocation();
}

// Works from the object's own member list, which begins with the inherited members, so the host's
// members are overwritten as well as the library's. It has to run after construction and before
// initializeInstance; run later, it would wipe out the values under test.
void Scribble(CNeoPersist& object) {
  for (const CNeoMember* member : (*object.getMemberList())->members()) {
    char* at = At(object, *member);
    switch (member->getDataType()) {
      case neo_type::kInt32:
      case neo_type::kSigned32:
        // memcpy writes the bytes through a plain char address, with no need for a typed pointer
        // to the member. The size comes from the constant, four bytes here and eight for the
        // double below.
        std::memcpy(at, &kScribbledInt, sizeof kScribbledInt);
        break;
      case neo_type::kDouble:
        std::memcpy(at, &kScribbledReal, sizeof kScribbledReal);
        break;
      case neo_type::kWideString:
      case neo_type::kList:
        // Text and lists are blobs that manage their own storage, so the four bytes go in through
        // createBlob. Writing over the member itself would destroy the blob's state, which
        // initialisation still has to work with when it replaces or clears the content.
        reinterpret_cast<ENeoBlob*>(at)->createBlob(kScribbledBytes.data(), kScribbledBytes.size(), 0);
        break;
      case neo_type::kInlineGuid:
        std::memset(at, kScribbledGuidByte, sizeof(GUID));
        break;
      // Members of other types keep what construction gave them. An expected value for such a
      // member would show what it holds but not that initialisation wrote it, so a new data type
      // in the tables needs its own case above.
      default:
        break;  // references are the host's to set
    }
  }
}

void ExpectValue(const CNeoPersist& object, const Expect& e) {
  SCOPED_TRACE(e.member);
  const Value& v = e.value;
  switch (v.kind) {
    case Value::Kind::kInt:
      EXPECT_EQ(Int(object, e.member), v.integer);
      break;
    case Value::Kind::kReal:
      EXPECT_EQ(Real(object, e.member), v.real);
      break;
    case Value::Kind::kText:
      EXPECT_EQ(Bytes(object, e.member).size(), v.bytes);
      EXPECT_EQ(Text(object, e.member), v.names.at(0));
      break;
    case Value::Kind::kNames:
      EXPECT_EQ(Bytes(object, e.member).size(), v.bytes);
      EXPECT_EQ(Names(object, e.member), v.names);
      break;
    case Value::Kind::kEmpty:
      EXPECT_TRUE(Bytes(object, e.member).empty());
      break;
    case Value::Kind::kZeroGuid:
      EXPECT_EQ(hostkit::ReadMember(object, e.member).bytes, std::vector<std::uint8_t>(16, 0));
      break;
    case Value::Kind::kKept:
      EXPECT_EQ(Bytes(object, e.member), kScribbledBytes);
      break;
  }
}

// --- the catalogue values, from the classes' tables ---------------------------------------------

Expectations SwitchBaseCapabilitiesDefaults() {
  // One entry for each of the 31 members the class declares. Most start at zero or empty; the ones
  // to watch are TQVDeviceID at -1, HasFrontTriggerLines at 1 and DefaultOpenSettlingTimeInSeconds
  // at -1.0. The PXIA1 class builds on this table through Overriding, so a change here changes
  // what is expected of it as well.
  return {
      {"ProductDescription", kEmpty},
      {"iCommand Class Name", kEmpty},
      {"iCommandTiming Class Name", kEmpty},
      {"DefaultTopoFilePossibilityIndex", I(0)},
      {"TopoFilePossibilitiesArray", kKept},  // only a module's own base capabilities write it
      {"TopoSwitchDevice", kEmpty},
      {"TQVDeviceID", I(-1)},
      {"BandwidthInHZ", D(0.0)},
      {"CharacteristicImpedance", D(0.0)},
      {"MaxACCarryCurrent", D(0.0)},
      {"MaxACCarryPower", D(0.0)},
      {"MaxACSwitchingCurrent", D(0.0)},
      {"MaxACSwitchingPower", D(0.0)},
      {"MaxACVoltage", D(0.0)},
      {"MaxDCCarryCurrent", D(0.0)},
      {"MaxDCCarryPower", D(0.0)},
      {"MaxDCSwitchingCurrent", D(0.0)},
      {"MaxDCSwitchingPower", D(0.0)},
      {"MaxDCVoltage", D(0.0)},
      {"DefaultSettlingTime", D(0.0)},
      {"SettlingTimeRangeValidationType", I(0)},
      {"SettlingTimeMinimumInSeconds", D(0.0)},
      {"SettlingTimeMaximumInSeconds", D(0.0)},
      {"SettlingTimeIntervalInSeconds", D(0.0)},
      {"SettlingTimeRangeArray", kEmpty},
      {"HasFrontTriggerLines", I(1)},
      {"PerformHardFPGAResetOnCreateRegisters", I(0)},
      {"RelayNames", kEmpty},
      {"HasOverTempSensor", I(0)},
      {"CurrentTopoFilePossibilityIndex", I(0)},
      {"DefaultOpenSettlingTimeInSeconds", D(-1.0)},
  };
}

// One entry for each of the 16 members the class declares. The two scanning classes in the table
// below start from these values, so a default they do not override is expected of them unchanged.
Expectations SwitchScanningBaseDefaults() {
  return {
      {"StandaloneScanningIDeviceExpertClassName", W("nKARVU100::tStandaloneDeviceExpert", 70)},
      {"AdvanceCompletePulseWidthMinimumInSeconds", D(0.0)},
      {"AdvanceCompletePulseWidthMaximumInSeconds", D(0.0)},
      {"AdvanceCompletePulseWidthIntervalInSeconds", D(0.0)},
      {"AdvanceCompleteDelayWidthMinimumInSeconds", D(0.0)},
      {"AdvanceCompleteDelayWidthMaximumInSeconds", D(0.0)},
      {"AdvanceCompleteDelayWidthIntervalInSeconds", D(0.0)},
      {"HWDelayTimerRangeValidationType", I(0)},
      {"HWDelayTimerMinimumInSeconds", D(0.0)},
      {"HWDelayTimerMaximumInSeconds", D(0.0)},
      {"HWDelayTimerIntervalInSeconds", D(0.0)},
      {"HWDelayTimerRangeArray", kEmpty},
      {"MaxBusReleaseTime", D(0.0)},
      {"HVABIdentifier", kZeroGuid},
      {"UsesScanCon", I(0)},
      {"SingleWFSTime", I(0)},
  };
}

// Both module roots write the same five values and leave the device's other members to the
// modules.
Expectations SwitchModuleRootValues() {
  // The six entries after the first five are checked too: the object was scribbled over first, so
  // the empty lists and the ProductID of -1 show that a class on the way up wrote them. The test
  // of the switch modules relies on that ProductID, since each module must differ from its root
  // there.
  return {
      {"DriverInitializerClassName", W("nKARVO100::tDriverInitializer", 60)},
      {"DriverClientClassName", W("nKARVO100::tDriverClient", 50)},
      {"MeasurementDeviceFlag", I(1)},
      {"PanelProgram", W("Trellvane.exe", 28)},
      {"PanelTemplates", N({"TerminalBlockandTopology.pgt", "Channels.pgt"}, 84)},
      {"DriverClassName", kEmpty},
      {"PhysicalChannels", kEmpty},
      {"SupportedAccessories", kEmpty},
      {"DevicePanelTemplates", kEmpty},
      {"PropertyIDs", kEmpty},
      {"ProductID", I(-1)},
  };
}

// --- the classes -------------------------------------------------------------------------------

struct OwnMember {
  const char* name;
  // The upper 16 bits are the data type and the lower 16 hold the member number. 0x68C00405 is
  // type 0x68C0 with number 0x405. In list tags, type 0xE2C0, the top three bits of the lower half
  // are set apart: 0xE2C08419 is 0x8000 with number 0x419.
  std::uint32_t tag;
  std::int32_t flag;
  // Any value but -1 also means that the member must be a CNeoFormatMember around an inner member,
  // which the member list test checks.
  std::int32_t formatVersion;  // -1: stored in every format
};

// One row of the table that four tests walk through. The names, the parent and `form` describe the
// metaclass, `ownMembers` the member list, and `values` an initialised object.
struct ClassCase {
  const char* name;
  const char* displayName;
  const char* parent;
  // The GUID that an initialised object must carry in ParentClassGuid. It is given separately from
  // the parent's dictionary entry, so the two sources are checked independently of each other.
  const GUID* parentGuid;
  const _tqvDictionaryClass* hostParentEntry;  // null where the parent is a class of the library
  CNeoMetaClassBase::Form form;
  // Holds just what the class adds, in declaration order, and is empty for a class that adds
  // nothing. The inherited part is compared with the parent's own list at run time.
  std::vector<OwnMember> ownMembers;
  // Unlike `ownMembers`, this includes inherited members. The coverage test fails when a member
  // declared by a library class on the way up has no entry here.
  Expectations values;
};

// The table keeps this address for the whole run, so it must point into a lasting identity record
// and never into a copy.
const GUID* GuidOf(ClassIndex index) { return &IdentityOf(index).guid; }

// The table is a local static, built on the first call. That call comes from a test body, when the
// constants above and the host's ClassData and ID objects are already initialised; a table at
// namespace scope would depend on the order in which separate source files are initialised.
const std::vector<ClassCase>& Classes() {
  using Form = CNeoMetaClassBase::Form;
  static const std::vector<ClassCase> cases = {
      {"CVELRAKSwitchBaseCapabilities",
       "SwitchBaseCapabilities",
       "CZORVINHighLevelCapabilities",
       &CZORVINHighLevelCapabilities::ID,
       &CZORVINHighLevelCapabilities::ClassData,
       Form::kBase,
       {
           {"ProductDescription", 0xB8C003FC, 1, -1},
           {"iCommand Class Name", 0xB8C003FD, 0, -1},
           {"iCommandTiming Class Name", 0xB8C003FE, 0, -1},
           {"DefaultTopoFilePossibilityIndex", 0x58C003FF, 1, -1},
           {"TopoFilePossibilitiesArray", 0xE2C0C401, 1, -1},
           {"TopoSwitchDevice", 0xB8C00400, 1, -1},
           {"TQVDeviceID", 0x5AC00006, 1, -1},
           {"BandwidthInHZ", 0x68C00405, 1, -1},
           {"CharacteristicImpedance", 0x68C00406, 1, -1},
           {"MaxACCarryCurrent", 0x68C00407, 1, -1},
           {"MaxACCarryPower", 0x68C00408, 1, -1},
           {"MaxACSwitchingCurrent", 0x68C00409, 1, -1},
           {"MaxACSwitchingPower", 0x68C0040A, 1, -1},
           {"MaxACVoltage", 0x68C0040B, 1, -1},
           {"MaxDCCarryCurrent", 0x68C0040C, 1, -1},
           {"MaxDCCarryPower", 0x68C0040D, 1, -1},
           {"MaxDCSwitchingCurrent", 0x68C0040E, 1, -1},
           {"MaxDCSwitchingPower", 0x68C0040F, 1, -1},
           {"MaxDCVoltage", 0x68C00410, 1, -1},
           {"DefaultSettlingTime", 0x68C00411, 1, -1},
           {"SettlingTimeRangeValidationType", 0x5AC00412, 1, -1},
           {"SettlingTimeMinimumInSeconds", 0x68C00413, 1, -1},
           {"SettlingTimeMaximumInSeconds", 0x68C00414, 1, -1},
           {"SettlingTimeIntervalInSeconds", 0x68C00415, 1, -1},
           {"SettlingTimeRangeArray", 0xE2C06416, 1, -1},
           {"HasFrontTriggerLines", 0x58C00417, 1, 7},
           {"PerformHardFPGAResetOnCreateRegisters", 0x58C00418, 1, 7},
           {"RelayNames", 0xE2C08419, 1, 9},
           {"HasOverTempSensor", 0x58C00430, 1, 9},
           {"CurrentTopoFilePossibilityIndex", 0x58C00431, 1, 9},
           {"DefaultOpenSettlingTimeInSeconds", 0x68C00432, 0, 0x01D0C001},
       },
       SwitchBaseCapabilitiesDefaults()},
      {"CVELRAKPXIA1SwitchBaseCapabilities",
       "PXIA1SwitchBaseCapabilities",
       "CVELRAKSwitchBaseCapabilities",
       GuidOf(ClassIndex::CVELRAKSwitchBaseCapabilities),
       nullptr,
       Form::kClass,
       {},
       Overriding(SwitchBaseCapabilitiesDefaults(),
                  {
                      {"iCommand Class Name", W("nKARVO100::tPXIA1Command", 50)},
                      {"iCommandTiming Class Name", W("nKARVO100::tPXIA1CommandTiming", 62)},
                      {"SettlingTimeMinimumInSeconds", D(1.28e-07)},
                      {"SettlingTimeMaximumInSeconds", D(1.05)},
                      {"SettlingTimeIntervalInSeconds", D(1e-06)},
                  })},
      {"CVELRAKSwitchScanningBase",
       "SwitchScanningBase",
       "CZORVINHighLevelCapabilities",
       &CZORVINHighLevelCapabilities::ID,
       &CZORVINHighLevelCapabilities::ClassData,
       Form::kBase,
       {
           {"StandaloneScanningIDeviceExpertClassName", 0xB8C0041F, 0, -1},
           {"AdvanceCompletePulseWidthMinimumInSeconds", 0x68C00420, 0, -1},
           {"AdvanceCompletePulseWidthMaximumInSeconds", 0x68C00421, 0, -1},
           {"AdvanceCompletePulseWidthIntervalInSeconds", 0x68C00422, 0, -1},
           {"AdvanceCompleteDelayWidthMinimumInSeconds", 0x68C00423, 0, -1},
           {"AdvanceCompleteDelayWidthMaximumInSeconds", 0x68C00424, 0, -1},
           {"AdvanceCompleteDelayWidthIntervalInSeconds", 0x68C00425, 0, -1},
           {"HWDelayTimerRangeValidationType", 0x5AC00426, 0, -1},
           {"HWDelayTimerMinimumInSeconds", 0x68C00427, 0, -1},
           {"HWDelayTimerMaximumInSeconds", 0x68C00428, 0, -1},
           {"HWDelayTimerIntervalInSeconds", 0x68C00429, 0, -1},
           {"HWDelayTimerRangeArray", 0xE2C0642A, 0, -1},
           {"MaxBusReleaseTime", 0x68C0042B, 0, -1},
           {"HVABIdentifier", 0xE0C1042C, 1, -1},
           {"UsesScanCon", 0x58C0042D, 0, -1},
           {"SingleWFSTime", 0x58C0042E, 0, 3},
       },
       SwitchScanningBaseDefaults()},
      {"CVELRAKCA1And2ScanningCapabilities",
       "CA1And2 Scanning Capabilities",
       "CVELRAKSwitchScanningBase",
       GuidOf(ClassIndex::CVELRAKSwitchScanningBase),
       nullptr,
       Form::kClass,
       {},
       // The delay's minimum is not written and stays 0.0; the delay's and the timer's maxima differ.
       Overriding(SwitchScanningBaseDefaults(),
                  {
                      {"AdvanceCompletePulseWidthMinimumInSeconds", D(1e-06)},
                      {"AdvanceCompletePulseWidthMaximumInSeconds", D(6.2e-05)},
                      {"AdvanceCompletePulseWidthIntervalInSeconds", D(1e-06)},
                      {"AdvanceCompleteDelayWidthMaximumInSeconds", D(16.777215)},
                      {"AdvanceCompleteDelayWidthIntervalInSeconds", D(1e-06)},
                      {"HWDelayTimerMinimumInSeconds", D(1e-06)},
                      {"HWDelayTimerMaximumInSeconds", D(16.777615)},
                      {"HWDelayTimerIntervalInSeconds", D(1e-06)},
                  })},
      {"CVELRAKPXIA1ScanningCapabilities",
       "PXIA1 Scanning Capabilities",
       "CVELRAKSwitchScanningBase",
       GuidOf(ClassIndex::CVELRAKSwitchScanningBase),
       nullptr,
       Form::kClass,
       {},
       Overriding(SwitchScanningBaseDefaults(),
                  {
                      {"AdvanceCompletePulseWidthMinimumInSeconds", D(1e-06)},
                      {"AdvanceCompletePulseWidthMaximumInSeconds", D(1e-06)},
                      {"AdvanceCompletePulseWidthIntervalInSeconds", D(1e-06)},
                      {"AdvanceCompleteDelayWidthMinimumInSeconds", D(1.28e-07)},
                      {"AdvanceCompleteDelayWidthMaximumInSeconds", D(1.05)},
                      {"AdvanceCompleteDelayWidthIntervalInSeconds", D(1e-06)},
                      {"HWDelayTimerMinimumInSeconds", D(1.28e-07)},
                      {"HWDelayTimerMaximumInSeconds", D(1.05)},
                      {"HWDelayTimerIntervalInSeconds", D(1e-06)},
                      {"SingleWFSTime", I(1)},
                  })},
      {"CVELRAKPXISwitch",
       "PXISwitch",
       "CZORVINHWDBMeasurementDevice",
       &CZORVINHWDBMeasurementDevice::ID,
       &CZORVINHWDBMeasurementDevice::ClassData,
       Form::kClass,
       {},
       SwitchModuleRootValues()},
      {"CVELRAKMERLSwitch",
       "MERLSwitch",
       "CZORVINMERLModule",
       &CZORVINMERLModule::ID,
       &CZORVINMERLModule::ClassData,
       Form::kClass,
       {},
       SwitchModuleRootValues()},
      {"CVELRAKSwitchTerminalBlock",
       "SwitchTerminalBlock",
       "CZORVINHWDBAccessory",
       &CZORVINHWDBAccessory::ID,
       &CZORVINHWDBAccessory::ClassData,
       Form::kClass,
       {{"TopoFilePossibilitiesArray", 0xE2C02013, 1, -1}},
       {{"TopoFilePossibilitiesArray", kEmpty}, {"ProductID", I(-1)}, {"AccessoryName", kEmpty}}},
      {"CVELRAKSupportsDigitalFiltering",
       "Supports Digital Filtering",
       "CZORVINHighLevelCapabilities",
       &CZORVINHighLevelCapabilities::ID,
       &CZORVINHighLevelCapabilities::ClassData,
       Form::kClass,
       {{"SupportsDigitalFiltering", 0x58C0042F, 1, -1}},
       {{"SupportsDigitalFiltering", I(1)}}},
      {"CVELRAKAutoConnectAB",
       "AutoConnectAB",
       "CZORVINHighLevelCapabilities",
       &CZORVINHighLevelCapabilities::ID,
       &CZORVINHighLevelCapabilities::ClassData,
       Form::kClass,
       {{"autoConnectAnalogBusWhenScanning", 0x58C0041A, 1, -1}},
       {{"autoConnectAnalogBusWhenScanning", I(1)}}},
      {"CVELRAKSupportsPXIGAVOCapabilities",
       "Supports PXI GAVO Capabilities",
       "CZORVINHWDBGAVOCapabilities",
       &CZORVINHWDBGAVOCapabilities::ID,
       &CZORVINHWDBGAVOCapabilities::ClassData,
       Form::kClass,
       {},
       {{"GAVOCapabilityCode", I(2)}}},
      {"CVELRAKSwitchHWDBOfflineDeviceCapabilities",
       "Switch HWDB Offline Device Capabilities",
       "CZORVINHWDBOfflineDeviceCapabilities",
       &CZORVINHWDBOfflineDeviceCapabilities::ID,
       &CZORVINHWDBOfflineDeviceCapabilities::ClassData,
       Form::kClass,
       {},
       {{"OfflineFlagA", I(1)}, {"OfflineFlagB", I(1)}, {"OfflineCode", I(9)}}},
      // The MERL record keeps the host's OfflineFlagA, which the host starts at -1.
      {"CVELRAKMERLSwitchHWDBOfflineDeviceCapabilities",
       "MERL Switch HWDB Offline Device Capabilities",
       "CZORVINHWDBOfflineDeviceCapabilities",
       &CZORVINHWDBOfflineDeviceCapabilities::ID,
       &CZORVINHWDBOfflineDeviceCapabilities::ClassData,
       Form::kClass,
       {},
       {{"OfflineFlagA", I(-1)}, {"OfflineFlagB", I(0)}, {"OfflineCode", I(9)}}},
      {"CVELRAKSwitchCommunicatorHWDBOfflineDeviceCapabilities",
       "Switch Communicator HWDB Offline Device Capabilities",
       "CZORVINHWDBOfflineDeviceCapabilities",
       &CZORVINHWDBOfflineDeviceCapabilities::ID,
       &CZORVINHWDBOfflineDeviceCapabilities::ClassData,
       Form::kClass,
       {},
       {{"OfflineFlagA", I(1)}, {"OfflineFlagB", I(1)}, {"OfflineCode", I(9)}}},
  };
  return cases;
}

class BaseClassesTest : public LibraryTest {
 protected:
  static const CNeoMetaClassBase& Meta(std::int32_t classId) {
    const CNeoMetaClassBase* meta = hostkit::MetaClassOf(classId);
    if (meta == nullptr) throw std::runtime_error("no metaclass for " + hostkit::Hex32(classId));
    return *meta;
  }

  // An object of the class, constructed and added to `database` but not initialised.
  static CNeoPersist& Construct(CNeoDatabase& database, const std::string& className) {
    // The object is reached through a local swizzler that ends with this function, while the
    // reference returned goes on being used. Adding the object to `database` comes before the
    // return for that reason, and the reference must not be used after the database is gone.
    CNeoSwizzler reference;
    CNeoPersistBase::GetByClassID(reference, Entry(className).classId, &database);
    CNeoPersist* object = reference.getObject();
    if (object == nullptr) throw std::runtime_error("the database gave no object of " + className);
    database.addObject(object, 1, 0);
    return *object;
  }

  // The nearest ancestor that lives in a host library.
  static const _tqvDictionaryClass& HostAncestor(const _tqvDictionaryClass& entry) {
    const _tqvDictionaryClass* at = entry.parent;
    while (Lib().FindEntry(hostkit::ClassNameOf(at->classId)) != nullptr) at = at->parent;
    return *at;
  }
};

TEST_F(BaseClassesTest, EveryClassStandsOnItsParentUnderItsOwnNames) {
  for (const ClassCase& c : Classes()) {
    SCOPED_TRACE(c.name);
    const _tqvDictionaryClass& entry = Entry(c.name);
    const _tqvDictionaryClass& parent = c.hostParentEntry ? *c.hostParentEntry : Entry(c.parent);
    EXPECT_EQ(entry.parent, &parent);
    EXPECT_EQ(hostkit::ClassNameOf(parent.classId), c.parent);
    const CNeoMetaClassBase& meta = Meta(entry.classId);
    EXPECT_STREQ(meta.getClassName(), c.name);
    EXPECT_EQ(meta.getParentClassID(), parent.classId);
    EXPECT_STREQ(meta.getDisplayText(), c.displayName);
    EXPECT_STREQ(meta.getMemberList()->getDisplayText(), c.displayName);
    // Only the classes that declare format-versioned members build their metaclass with the base
    // constructor.
    EXPECT_EQ(meta.getForm(), c.form);
  }
}

// Members are compared by position, so inserting one in the middle of a class shows up here even
// when all names and tags are still present.
TEST_F(BaseClassesTest, MemberListIsTheParentsFollowedByTheClassesOwnInDeclarationOrder) {
  for (const ClassCase& c : Classes()) {
    SCOPED_TRACE(c.name);
    const _tqvDictionaryClass& entry = Entry(c.name);
    const auto& members = Meta(entry.classId).getMemberList()->members();
    const auto& inherited = Meta(entry.parent->classId).getMemberList()->members();
    // ASSERT, because both loops below index into `members` and would run past its end if the list
    // were shorter.
    ASSERT_EQ(members.size(), inherited.size() + c.ownMembers.size());
    for (std::size_t i = 0; i < inherited.size(); ++i) {
      EXPECT_STREQ(members[i]->getName(), inherited[i]->getName());
      EXPECT_EQ(members[i]->getTag(), inherited[i]->getTag());
    }
    for (std::size_t k = 0; k < c.ownMembers.size(); ++k) {
      const OwnMember& want = c.ownMembers[k];
      // The class's own members begin right behind the inherited ones, so the k-th own member
      // stands at inherited.size() + k.
      const CNeoMember& m = *members[inherited.size() + k];
      SCOPED_TRACE(want.name);
      EXPECT_STREQ(m.getName(), want.name);
      EXPECT_EQ(m.getTag(), want.tag);
      EXPECT_EQ(m.getDataType(), want.tag >> 16) << "the tag carries the data type";
      EXPECT_EQ(m.fFlag, want.flag);
      EXPECT_EQ(m.fWord1, 0);
      EXPECT_EQ(m.fWord2, 0);
      EXPECT_EQ(m.getFormatVersion(), want.formatVersion);
      const auto* wrapper = dynamic_cast<const CNeoFormatMember*>(&m);
      // The check runs both ways. HasFrontTriggerLines, with version 7, must be a wrapper, and
      // ProductDescription, with -1, must not be one.
      EXPECT_EQ(wrapper != nullptr, want.formatVersion != -1);
      if (wrapper != nullptr) {
        EXPECT_EQ(wrapper->fSettings[0], 0x600);
        EXPECT_EQ(wrapper->fSettings[1], -1);
        EXPECT_EQ(wrapper->fSettings[3], -1);
        EXPECT_EQ(wrapper->fSettings[4], 0);
        // The flag has to be the same on the wrapper and on the member inside it, so a change to
        // the flag of a versioned member belongs in both places.
        EXPECT_EQ(wrapper->getInner()->fFlag, want.flag);
        EXPECT_EQ(wrapper->getInner()->fWord1, 0);
        EXPECT_EQ(wrapper->getInner()->fWord2, 0);
      }
    }
  }
}

// Every member a class of the library declares, up to this class, has an expected value.
TEST_F(BaseClassesTest, ExpectationsCoverEveryMemberTheLibraryDeclares) {
  // Guards the table and not the library: when a class gains a member, this test names it until an
  // expected value is added. It looks in one direction, so `values` may also list host members, as
  // the rows for the module roots and the terminal block do.
  for (const ClassCase& c : Classes()) {
    SCOPED_TRACE(c.name);
    const _tqvDictionaryClass& entry = Entry(c.name);
    std::set<std::string> host;
    for (const CNeoMember* m : Meta(HostAncestor(entry).classId).getMemberList()->members())
      host.insert(m->getName());
    std::set<std::string> expected;
    for (const Expect& e : c.values) expected.insert(e.member);
    for (const CNeoMember* m : Meta(entry.classId).getMemberList()->members()) {
      // Host members are left out by name. For CVELRAKPXISwitch, which declares nothing and stands
      // directly on a host class, the inner check therefore never runs.
      if (host.count(m->getName()) == 0) {
        EXPECT_EQ(expected.count(m->getName()), 1u) << m->getName();
      }
    }
  }
}

// Values are written whatever count and tags say; nothing creates children. The tags are those
// of the groups that classes standing on these create: topologies, capabilities, channels.
TEST_F(BaseClassesTest, InitialisationWritesEveryValueWhateverCountAndTags) {
  const std::vector<std::uint32_t> groupTags = {0xE2C0C401, 0xE2C0C014, 0xE2C0C033, 0x20C00012};
  struct Call {
    std::int32_t count;
    std::vector<std::uint32_t> tags;
  };
  // The calls cover a count of zero, a negative count, and one and four groups with their tags.
  // The first two pass a null tag pointer, so an initialiser must not read the tags without a
  // positive count.
  const Call calls[] = {{0, {}}, {-1, {}}, {4, groupTags}, {1, {0xE2C0C401}}};
  for (const ClassCase& c : Classes()) {
    for (const Call& call : calls) {
      SCOPED_TRACE(std::string(c.name) + " count " + std::to_string(call.count));
      const _tqvDictionaryClass& entry = Entry(c.name);
      // A new database for each call, so that the count of objects at the end speaks for this call
      // alone and no value survives from the one before.
      CNeoDatabase database;
      CNeoPersist* object = &Construct(database, c.name);
      Scribble(*object);

      EXPECT_EQ(
          entry.initializeInstance(object, 0, call.count, call.tags.empty() ? nullptr : call.tags.data()), 0);
      for (const Expect& e : c.values) ExpectValue(*object, e);
      // The GUIDs have no entry in `values` and are checked for each class here: the object's own
      // against the dictionary entry, the parent's against the table.
      EXPECT_TRUE(SameGuid(Guid(*object, "ClassGuid"), *entry.classGuid));
      EXPECT_TRUE(SameGuid(Guid(*object, "ParentClassGuid"), *c.parentGuid));
      EXPECT_EQ(database.objects().size(), 1u) << "no children";
    }
  }
}

// --- what holds over every class of the dictionary and over every class on these roots ----------

// Every class: a GUID of version 3, a metaclass built by the base constructor only where the class
// declares format-versioned members, its display name in its metaclass and its member list, and a
// member list that is its parent's followed by its own; six classes declare the 65 own members,
// whose numbers no two share but TQVDeviceID's.
TEST_F(BaseClassesTest, EveryClassOfTheDictionaryFollowsTheSkeleton) {
  const std::set<std::string> versioned = {"CVELRAKTopoFilePossibility", "CVELRAKSwitchBaseCapabilities",
                                           "CVELRAKSwitchScanningBase"};
  std::map<std::string, std::size_t> ownMembers;
  std::map<std::uint32_t, std::vector<std::string>> byNumber;  // member number -> members
  std::vector<std::uint32_t> deviceTags;
  const auto entries = Lib().Entries();
  ASSERT_EQ(entries.size(), 531u);
  for (const _tqvDictionaryClass* entry : entries) {
    const std::string name = hostkit::ClassNameOf(entry->classId);
    SCOPED_TRACE(name);
    std::uint8_t guid[16];
    std::memcpy(guid, entry->classGuid, sizeof guid);
    EXPECT_EQ(guid[7] >> 4, 3) << "version nibble";
    const CNeoMetaClassBase& meta = Meta(entry->classId);
    EXPECT_EQ(meta.getForm() == CNeoMetaClassBase::Form::kBase, versioned.count(name) == 1);
    EXPECT_EQ(meta.getParentClassID(), entry->parent->classId);
    ASSERT_NE(meta.getDisplayText(), nullptr);
    EXPECT_NE(std::string(meta.getDisplayText()), "");
    ASSERT_NE(meta.getMemberList()->getDisplayText(), nullptr);
    EXPECT_STREQ(meta.getMemberList()->getDisplayText(), meta.getDisplayText());

    const auto& members = meta.getMemberList()->members();
    const auto& inherited = Meta(entry->parent->classId).getMemberList()->members();
    ASSERT_GE(members.size(), inherited.size());
    for (std::size_t i = 0; i < inherited.size(); ++i) {
      EXPECT_STREQ(members[i]->getName(), inherited[i]->getName());
      EXPECT_EQ(members[i]->getTag(), inherited[i]->getTag());
    }
    if (members.size() == inherited.size()) continue;
    ownMembers[name] = members.size() - inherited.size();
    for (std::size_t i = inherited.size(); i < members.size(); ++i) {
      const CNeoMember& m = *members[i];
      const std::uint32_t tag = m.getTag();
      const std::uint32_t index = tag & 0xFFFF;
      const bool list = (tag >> 16) == 0xE2C0;
      if (list) {
        const std::uint32_t kind = index & 0xE000;
        EXPECT_TRUE(kind == 0x8000 || kind == 0xC000 || kind == 0x6000 || kind == 0x2000) << m.getName();
      }
      byNumber[list ? index & 0x1FFF : index].push_back(m.getName());
      if (std::string(m.getName()) == "TQVDeviceID") deviceTags.push_back(tag);
    }
  }
  EXPECT_EQ(ownMembers, (std::map<std::string, std::size_t>{{"CVELRAKTopoFilePossibility", 15},
                                                            {"CVELRAKSwitchBaseCapabilities", 31},
                                                            {"CVELRAKSwitchScanningBase", 16},
                                                            {"CVELRAKSwitchTerminalBlock", 1},
                                                            {"CVELRAKSupportsDigitalFiltering", 1},
                                                            {"CVELRAKAutoConnectAB", 1}}));
  // 0x3E8 to 0x432 but fourteen, then 6, 7 and 0x13.
  std::set<std::uint32_t> expected = {6, 7, 0x13};
  for (std::uint32_t n = 0x3E8; n <= 0x432; ++n) {
    const bool gap = n == 0x3EB || n == 0x3EC || (n >= 0x3F7 && n <= 0x3FB) || (n >= 0x402 && n <= 0x404) ||
                     (n >= 0x41B && n <= 0x41E);
    if (!gap) expected.insert(n);
  }
  std::set<std::uint32_t> numbers;
  std::size_t declared = 0;
  for (const auto& [number, names] : byNumber) {
    numbers.insert(number);
    declared += names.size();
    if (number == 6) {
      EXPECT_EQ(names, (std::vector<std::string>{"TQVDeviceID", "TQVDeviceID"}))
          << "in both classes that declare it";
    } else {
      EXPECT_EQ(names.size(), 1u) << "member number " << hostkit::Hex32(number) << " is shared";
    }
  }
  EXPECT_EQ(declared, 65u);
  EXPECT_EQ(numbers, expected);
  EXPECT_EQ(deviceTags, (std::vector<std::uint32_t>{0x5AC00006, 0x5AC00006})) << "one tag in both classes";
}

// The host classes the library stands on, and how many classes stand on each: 55 in all.
TEST_F(BaseClassesTest, EveryHostParentHasTheChildrenItsTableGives) {
  std::map<std::string, int> children;
  for (const _tqvDictionaryClass* entry : Lib().Entries()) {
    const std::string parent = hostkit::ClassNameOf(entry->parent->classId);
    if (Lib().FindEntry(parent) == nullptr) ++children[parent];
  }
  EXPECT_EQ(children, (std::map<std::string, int>{{"CTqConfigured", 1},
                                                  {"CZORVINHighLevelCapabilities", 4},
                                                  {"CZORVINHWDBMeasurementDevice", 3},
                                                  {"CZORVINMERLModule", 1},
                                                  {"CZORVINHWDBAccessory", 1},
                                                  {"CZORVINHWDBOfflineDeviceCapabilities", 3},
                                                  {"CZORVINHWDBGAVOCapabilities", 1},
                                                  {"CZORVINBQNDigitalChannel", 19},
                                                  {"CZORVINHWDBDIOCapabilities", 19},
                                                  {"CZORVINMERLCapabilities", 2},
                                                  {"CZORVINTEDSCapabilities", 1}}));
  EXPECT_EQ(ClassesUnder({"CTqConfigured"}), std::vector<std::string>{"CVELRAKTopoFilePossibility"});
  EXPECT_EQ(ClassesUnder({"CZORVINMERLModule"}), std::vector<std::string>{"CVELRAKMERLSwitch"});
  EXPECT_EQ(ClassesUnder({"CZORVINHWDBAccessory"}), std::vector<std::string>{"CVELRAKSwitchTerminalBlock"});
}

// Every switch module over the roots: what it keeps of them, which host-base members it writes, the
// capability records it makes and their order, and the host children of its graph.
TEST_F(BaseClassesTest, EverySwitchModuleKeepsTheRootsValuesAndMakesItsSharedRecordsInOrder) {
  const std::vector<std::string> pxi = ClassesUnder({"CVELRAKPXISwitch"});
  const std::vector<std::string> merl = ClassesUnder({"CVELRAKMERLSwitch"});
  ASSERT_EQ(pxi.size(), 42u);
  ASSERT_EQ(merl.size(), 17u);
  hostkit::Creation pxiRoot = Create("CVELRAKPXISwitch");
  hostkit::Creation merlRoot = Create("CVELRAKMERLSwitch");
  // Bus objects as the host alone initialises them.
  hostkit::Creation pxiBus = hostkit::CreateAndInitialize(CZORVINHWDBPXIBus::ClassData, 0, 0, nullptr);
  hostkit::Creation merlBus = hostkit::CreateAndInitialize(CZORVINHWDBMERLBus::ClassData, 0, 0, nullptr);
  const std::set<std::string> ownClient = {"CVELRAKMERL4844", "CVELRAKMERL4847"};
  const std::set<std::size_t> propertyCounts = {26, 32, 42, 43, 48};
  const std::vector<std::string> devicePanels = {"deviceResourceView.pgt", "Meta Routes for KEV.pgt"};
  const std::vector<std::string> digitalIOClasses = ClassesUnder({"CZORVINHWDBDIOCapabilities"});
  const std::set<std::string> digitalIO(digitalIOClasses.begin(), digitalIOClasses.end());
  const std::vector<std::string> outputClasses = ClassesUnder({"CZORVINBQNDigitalChannel"});
  std::map<std::string, std::map<bool, int>> writers;  // what -> MERL? -> modules
  std::map<std::string, int> records;                  // record class -> modules that make it
  std::set<std::string> digitalIOUsed, outputClassesUsed;
  std::set<int> defaultIndexes;
  for (const std::vector<std::string>* family : {&pxi, &merl}) {
    const bool isMerl = family == &merl;
    const CNeoPersist& root = *(isMerl ? merlRoot : pxiRoot).root;
    for (const std::string& name : *family) {
      SCOPED_TRACE(name);
      hostkit::Creation created = Create(name);
      const CNeoPersist& module = *created.root;
      auto object = [&](std::int32_t id) -> const CNeoPersist& {
        const CNeoPersist* found = created.database->findObject(id);
        if (found == nullptr) throw std::runtime_error("no object " + std::to_string(id));
        return *found;
      };
      auto classOf = [&](std::int32_t id) { return hostkit::ClassNameOf(object(id).getClassID()); };
      // The roots' values stand; of the modules only MERL-4844 and MERL-4847 replace the client.
      for (const char* member :
           {"DriverInitializerClassName", "MeasurementDeviceFlag", "PanelProgram", "PanelTemplates"})
        EXPECT_TRUE(SameValue(hostkit::ReadMember(module, member), hostkit::ReadMember(root, member)))
            << member;
      if (ownClient.count(name)) {
        EXPECT_EQ(Text(module, "DriverClientClassName"), "nKARVO100::tMERL48474844DriverClient");
      } else {
        EXPECT_EQ(Bytes(module, "DriverClientClassName"), Bytes(root, "DriverClientClassName"));
      }
      EXPECT_EQ(Int(module, "MeasurementDeviceFlag"), 1);
      EXPECT_FALSE(Bytes(module, "DriverClassName").empty());
      EXPECT_FALSE(Bytes(module, "ProductName").empty());
      EXPECT_NE(Int(module, "ProductID"), Int(root, "ProductID"));
      EXPECT_EQ(propertyCounts.count(Ints(module, "PropertyIDs").size()), 1u)
          << Ints(module, "PropertyIDs").size();
      const auto panels = Names(module, "DevicePanelTemplates");
      if (!panels.empty()) {
        EXPECT_EQ(panels, devicePanels);
        ++writers["DevicePanelTemplates"][isMerl];
      }
      if (!Bytes(module, "SupportedAccessories").empty()) ++writers["SupportedAccessories"][isMerl];
      const std::vector<std::int32_t> channels = Ints(module, "PhysicalChannels");
      if (!channels.empty()) ++writers["PhysicalChannels"][isMerl];
      if (isMerl) {
        for (const char* flag : {"ModuleFlagA", "ModuleFlagB", "ModuleFlagC", "ModuleFlagD"}) {
          const std::int32_t value = Int(module, flag);
          EXPECT_TRUE(value == 1 || value == Int(root, flag)) << flag << " " << value;
          if (value == 1) ++writers[flag][true];
        }
      }
      // The bus object and the driver capabilities, children of the host's classes.
      const NeoValue bus = hostkit::ReadMember(module, "BusObject");
      ASSERT_EQ(bus.kind, NeoValue::Kind::kReference);
      EXPECT_EQ(classOf(bus.integer), isMerl ? "CZORVINHWDBMERLBus" : "CZORVINHWDBPXIBus");
      EXPECT_EQ(Int(object(bus.integer), "BusFlag"), Int(*(isMerl ? merlBus : pxiBus).root, "BusFlag"))
          << "switch modules leave the bus flag as the host sets it";

      // The capability records: base (and scanning) capabilities first, the offline record last but
      // one, the driver capabilities last; on a PXI module the trigger-bus record before the
      // digital filtering one, on MERL-4861 and MERL-4862 the analog-bus record before the offline.
      std::vector<std::string> classes;
      for (std::int32_t id : Ints(module, "Capabilities")) classes.push_back(classOf(id));
      ASSERT_GE(classes.size(), 3u);
      const auto at = [&](const std::string& c) {
        return std::find(classes.begin(), classes.end(), c) - classes.begin();
      };
      const auto count = [&](const std::string& c) { return std::count(classes.begin(), classes.end(), c); };
      EXPECT_EQ(classes.front(), name + "BaseCapabilities");
      const bool scanning = count(name + "ScanningCapabilities") == 1;
      if (scanning) {
        EXPECT_EQ(classes[1], name + "ScanningCapabilities");
        ++writers["scanning"][isMerl];
      }
      const std::string offline = isMerl ? "CVELRAKMERLSwitchHWDBOfflineDeviceCapabilities"
                                         : "CVELRAKSwitchHWDBOfflineDeviceCapabilities";
      EXPECT_EQ(classes.back(), "CZORVINHWDBWDMCapabilities");
      EXPECT_EQ(classes[classes.size() - 2], offline);
      EXPECT_EQ(Text(object(Ints(module, "Capabilities").back()), "DriverFileName"), "karvokw.sys");
      const std::string gavo = "CVELRAKSupportsPXIGAVOCapabilities";
      const std::string filtering = "CVELRAKSupportsDigitalFiltering";
      const std::string analogBus = "CVELRAKAutoConnectAB";
      const bool a1 = hostkit::ClassNameOf(Entry(name + "BaseCapabilities").parent->classId) ==
                      "CVELRAKPXIA1SwitchBaseCapabilities";
      EXPECT_EQ(count(gavo), isMerl ? 0 : 1);
      EXPECT_EQ(count(filtering), isMerl || a1 ? 0 : 1);
      if (count(gavo) && count(filtering)) {
        EXPECT_LT(at(gavo), at(filtering));
      }
      if (count(analogBus)) {
        EXPECT_LT(at(analogBus), at(offline));
      }
      for (const std::string& record : {gavo, filtering, analogBus, offline})
        if (count(record)) ++records[record];
      // Besides these, only the module's digital I/O capabilities, where it has digital outputs.
      std::size_t known = 2 + (scanning ? 1 : 0) + count(gavo) + count(filtering) + count(analogBus);
      const std::string dio = name + "DIOCapabilities";
      EXPECT_EQ(count(dio), channels.empty() ? 0 : 1);
      if (count(dio)) {
        ++known;
        digitalIOUsed.insert(dio);
        const CNeoPersist& d = object(Ints(module, "Capabilities")[at(dio)]);
        EXPECT_EQ(Text(d, "ChannelExpertClassName"), "nKARVU100::nGeneric::tChanARI");
        for (const char* trigger : {"TriggeringCapabilitiesA", "TriggeringCapabilitiesB"})
          EXPECT_EQ(classOf(hostkit::ReadMember(d, trigger).integer), "CZORVINHWDBTriggeringCapabilities");
        const std::vector<std::int32_t> ports = Ints(d, "SubdeviceCapabilities");
        EXPECT_FALSE(ports.empty());
        for (std::int32_t port : ports) EXPECT_EQ(classOf(port), "CZORVINBQNDigitalSubdeviceCapabilities");
        for (std::int32_t id : channels) {
          const CNeoPersist& c = object(id);
          outputClassesUsed.insert(classOf(id));
          EXPECT_EQ(Ints(c, "DigitalChannelListA"), std::vector<std::int32_t>{10078});
          EXPECT_EQ(Ints(c, "DigitalChannelListB"), std::vector<std::int32_t>{0x4D7C95B5});
          EXPECT_EQ(Text(c, "DeviceExpertClassName"), "nKARVU100::tDigDeviceExpertImpl");
          EXPECT_EQ(Int(c, "DigitalChannelFlag"), 1);
        }
      }
      EXPECT_EQ(classes.size(), known + 1) << "a record of no kind the roots' records name";
      defaultIndexes.insert(
          Int(object(Ints(module, "Capabilities").front()), "DefaultTopoFilePossibilityIndex"));
    }
  }
  const auto pxiAndMerl = [](int pxiModules, int merlModules) {
    return std::map<bool, int>{{false, pxiModules}, {true, merlModules}};
  };
  EXPECT_EQ(writers["DevicePanelTemplates"], pxiAndMerl(42, 11));
  EXPECT_EQ(writers["SupportedAccessories"], pxiAndMerl(10, 7));
  EXPECT_EQ(writers["PhysicalChannels"], pxiAndMerl(12, 7));
  EXPECT_EQ(writers["scanning"], pxiAndMerl(42, 11)) << "53 of the 59 have scanning capabilities";
  EXPECT_EQ(writers["ModuleFlagA"][true], 5);
  EXPECT_EQ(writers["ModuleFlagB"][true], 9);
  EXPECT_EQ(writers["ModuleFlagC"][true], 4);
  EXPECT_EQ(writers["ModuleFlagD"][true], 2);
  EXPECT_EQ(records, (std::map<std::string, int>{{"CVELRAKSupportsPXIGAVOCapabilities", 42},
                                                 {"CVELRAKSupportsDigitalFiltering", 37},
                                                 {"CVELRAKAutoConnectAB", 2},
                                                 {"CVELRAKSwitchHWDBOfflineDeviceCapabilities", 42},
                                                 {"CVELRAKMERLSwitchHWDBOfflineDeviceCapabilities", 17}}));
  // Each of the 19 digital I/O capabilities and digital output channel classes serves one module.
  EXPECT_EQ(digitalIOUsed, digitalIO);
  EXPECT_EQ(outputClassesUsed, std::set<std::string>(outputClasses.begin(), outputClasses.end()));
  EXPECT_EQ(digitalIO.size(), 19u);
  // Where the default topology is not the first, its position is 1, 2 or 5.
  EXPECT_EQ(defaultIndexes, (std::set<int>{0, 1, 2, 5}));
}

// Every terminal block over the root: it lists one to twelve topology numbers and, like the root,
// writes neither a bus object nor capabilities.
TEST_F(BaseClassesTest, EveryTerminalBlockListsOneToTwelveTopologiesAndNoChildren) {
  const std::vector<std::string> blocks = ClassesUnder({"CVELRAKSwitchTerminalBlock"});
  ASSERT_EQ(blocks.size(), 34u);
  hostkit::Creation root = Create("CVELRAKSwitchTerminalBlock");
  for (const std::string& name : blocks) {
    SCOPED_TRACE(name);
    hostkit::Creation created = Create(name);
    const std::size_t listed = Ints(*created.root, "TopoFilePossibilitiesArray").size();
    EXPECT_TRUE(listed >= 1 && listed <= 12) << listed;
    for (const char* member : {"BusObject", "Capabilities"})
      EXPECT_TRUE(
          SameValue(hostkit::ReadMember(*created.root, member), hostkit::ReadMember(*root.root, member)))
          << member;
    EXPECT_EQ(created.database->objects().size(), 1u);
  }
}

}  // namespace
}  // namespace velrak_test
