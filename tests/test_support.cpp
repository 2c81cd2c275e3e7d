#include "tests/test_support.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

#include "zorvindd.h"

namespace velrak_test {

std::unique_ptr<hostkit::Library> LibraryTest::library_;

void LibraryTest::SetUpTestSuite() {
  library_ = std::make_unique<hostkit::Library>(hostkit::DefaultLibraryPath());
}
void LibraryTest::TearDownTestSuite() { library_.reset(); }
hostkit::Library& LibraryTest::Lib() { return *library_; }

const _tqvDictionaryClass& LibraryTest::Entry(const std::string& className) {
  const _tqvDictionaryClass* entry = Lib().FindEntry(className);
  // Throws instead of returning null, so that a misspelled class name ends the test with the name
  // in the message.
  if (entry == nullptr) throw std::runtime_error("no class " + className + " in the dictionary");
  return *entry;
}

const GUID& LibraryTest::ClassGuidOf(const std::string& className) {
  // Classes that belong to the host are answered from this table, through their static IDs.
  // Pointers are stored, so no GUID is copied.
  static const std::map<std::string, const GUID*> host = {
      {"CZORVINHWDBPXIBus", &CZORVINHWDBPXIBus::ID},
      {"CZORVINHWDBMERLBus", &CZORVINHWDBMERLBus::ID},
      {"CZORVINHWDBPCIBus", &CZORVINHWDBPCIBus::ID},
      {"CZORVINHWDBUSBBus", &CZORVINHWDBUSBBus::ID},
      {"CZORVINHWDBWDMCapabilities", &CZORVINHWDBWDMCapabilities::ID},
      {"CZORVINHWDBTriggeringCapabilities", &CZORVINHWDBTriggeringCapabilities::ID},
      {"CZORVINBQNDigitalSubdeviceCapabilities", &CZORVINBQNDigitalSubdeviceCapabilities::ID},
      {"CZORVINHWDBDIOCapabilities", &CZORVINHWDBDIOCapabilities::ID},
      {"CZORVINBQNDigitalChannel", &CZORVINBQNDigitalChannel::ID},
      {"CZORVINMERLCommunicationCapabilities", &CZORVINMERLCommunicationCapabilities::ID},
      {"CZORVINMERLInternalCapabilities", &CZORVINMERLInternalCapabilities::ID},
      {"CZORVINMERLCapabilities", &CZORVINMERLCapabilities::ID},
      {"CZORVINTEDSCapabilities", &CZORVINTEDSCapabilities::ID},
      {"CZORVINHWDBMeasurementDevice", &CZORVINHWDBMeasurementDevice::ID},
      {"CZORVINHWDBAccessory", &CZORVINHWDBAccessory::ID},
  };
  const auto it = host.find(className);
  // The host's table wins; other names go to the dictionary, where Entry throws if the class is
  // unknown.
  return it != host.end() ? *it->second : *Entry(className).classGuid;
}

void LibraryTest::ExpectGraph(const hostkit::Creation& created, const std::vector<ExpectedObject>& expected) {
  const auto& objects = created.database->objects();
  ASSERT_EQ(objects.size(), expected.size());
  std::set<std::string> guids;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const CNeoPersist& object = *objects[i];
    SCOPED_TRACE("object " + std::to_string(i + 1) + " " + expected[i].className);
    EXPECT_EQ(hostkit::ClassNameOf(object.getClassID()), expected[i].className);
    for (const auto& [member, value] : expected[i].values) EXPECT_EQ(Show(object, member), value) << member;
    EXPECT_EQ(object.getRefCount(), 0) << "no reference is left held";
    if (i > 0) guids.insert(hostkit::GuidText(Guid(object, "ObjectGuid")));
    EXPECT_TRUE(SameGuid(Guid(object, "ClassGuid"), ClassGuidOf(expected[i].className)));
  }
  EXPECT_EQ(guids.size(), expected.size() - 1) << "every child has a GUID of its own";
}

hostkit::Creation LibraryTest::Create(const std::string& className, std::int32_t flag, std::int32_t count,
                                     const std::vector<std::uint32_t>& tags) {
  return hostkit::CreateAndInitialize(Entry(className), flag, count, tags.empty() ? nullptr : tags.data());
}

ReferenceWatch::ReferenceWatch() {
  // Room enough that watching never allocates while allocations fail on demand.
  held_.reserve(4096);
  // Registers this object's address, which has to stay the same until the destructor clears the
  // hook; the deleted copy operations help to keep it so.
  NeoTestHooks::ObserveReferences(&Observe, this);
}
ReferenceWatch::~ReferenceWatch() { NeoTestHooks::ObserveReferences(nullptr, nullptr); }

void ReferenceWatch::Observe(const CNeoPersist& object, bool taken, void* context) {
  auto& watch = *static_cast<ReferenceWatch*>(context);
  if (taken) {
    watch.held_.push_back(&object);
    ++watch.taken_;
    return;
  }
  // References must go in the reverse order of their taking. After A then B, dropping B and then A
  // passes, while dropping A first is recorded below.
  if (!watch.held_.empty() && watch.held_.back() == &object) {
    watch.held_.pop_back();
    return;
  }
  watch.outOfOrder_.push_back("object " + std::to_string(object.getID()) + " dropped while " +
                              std::to_string(watch.held_.size()) + " newer or other references were held");
  // The search runs from the newest hold backwards, as one object may be held several times. A
  // reverse iterator points one past its element when converted, hence the step before base(). An
  // object that was never seen taken is reported but erases nothing.
  auto it = std::find(watch.held_.rbegin(), watch.held_.rend(), &object);
  if (it != watch.held_.rend()) watch.held_.erase(std::next(it).base());
}

std::int64_t SweepFailures(const _tqvDictionaryClass& entry,
                           const std::function<void(const FailedRun&)>& check, Fault fault) {
  for (std::int64_t n = 1;; ++n) {
    FailedRun run{n, hostkit::CreateUninitialized(entry, 0)};
    ReferenceWatch watch;
    const bool allocations = fault == Fault::kAllocations;
    if (allocations) {
      NeoTestHooks::FailAllocation(n);
    } else {
      NeoTestHooks::FailOperation(n);
    }
    bool failed = false;
    std::string failure;
    try {
      entry.initializeInstance(run.created.root, 0, 0, nullptr);
    } catch (const CNeoError& e) {
      failed = true;
      failure = e.what();
    } catch (const std::bad_alloc&) {
      failed = allocations;
      failure = "std::bad_alloc";
    }
    const std::int64_t counted =
        allocations ? NeoTestHooks::AllocationsCounted() : NeoTestHooks::OperationsCounted();
    NeoTestHooks::FailAllocation(0);
    NeoTestHooks::FailOperation(0);
    if (failed && !allocations) {
      EXPECT_NE(failure.find("failed on demand"), std::string::npos)
          << "operation " << n << ": another failure than the one asked for: " << failure;
    }
    EXPECT_TRUE(watch.OutOfOrder().empty()) << "failure " << n << ": " << watch.OutOfOrder().front();
    EXPECT_EQ(watch.Held(), 0u) << "failure " << n << ": references still held";
    if (!failed) {
      EXPECT_LT(counted, n) << "failure " << n << " was made but did not pass: " << failure;
      return counted;
    }
    check(run);
    if (::testing::Test::HasFailure()) return counted;
  }
}

std::vector<std::string> DeviceClassNames(bool modulesOnly) {
  std::vector<std::string> names;
// Both row macros keep the class name and ignore the other columns, so the tables can gain columns
// without a change here. The order of the includes sets the order of the names.
#define PXI_MODULE(Class, ...) names.push_back(#Class);
#define MERL_MODULE(Class, ...) names.push_back(#Class);
#include "modules/merl_modules.def"
#include "modules/pxi_modules.def"
#undef MERL_MODULE
#undef PXI_MODULE
  if (modulesOnly) return names;
#define COMMUNICATOR_DEVICE(Class, ...) names.push_back(#Class);
#define PCI_DEVICE(Class, ...) names.push_back(#Class);
#include "modules/communicator_devices.def"
#undef PCI_DEVICE
#undef COMMUNICATOR_DEVICE
  return names;
}

std::int32_t Int(const CNeoPersist& object, const std::string& member) {
  const NeoValue value = hostkit::ReadMember(object, member);
  EXPECT_EQ(value.kind, NeoValue::Kind::kInt32) << member;
  return value.integer;
}

double Real(const CNeoPersist& object, const std::string& member) {
  const NeoValue value = hostkit::ReadMember(object, member);
  EXPECT_EQ(value.kind, NeoValue::Kind::kDouble) << member;
  return value.real;
}

std::vector<std::uint8_t> Bytes(const CNeoPersist& object, const std::string& member) {
  const NeoValue value = hostkit::ReadMember(object, member);
  EXPECT_EQ(value.kind, NeoValue::Kind::kBytes) << member;
  return value.bytes;
}

std::string Text(const CNeoPersist& object, const std::string& member) {
  auto text = hostkit::DecodeWideString(Bytes(object, member));
  EXPECT_TRUE(text.has_value()) << member << " does not decode as a wide string";
  return text.value_or("");
}

std::vector<std::string> Names(const CNeoPersist& object, const std::string& member) {
  auto names = hostkit::DecodeNameList(Bytes(object, member));
  EXPECT_TRUE(names.has_value()) << member << " does not decode as a name list";
  return names.value_or(std::vector<std::string>{});
}

std::vector<std::int32_t> Ints(const CNeoPersist& object, const std::string& member) {
  auto values = hostkit::DecodeInt32List(Bytes(object, member));
  EXPECT_TRUE(values.has_value()) << member << " does not decode as 32-bit values";
  return values.value_or(std::vector<std::int32_t>{});
}

std::vector<double> Reals(const CNeoPersist& object, const std::string& member) {
  auto values = hostkit::DecodeDoubleList(Bytes(object, member));
  EXPECT_TRUE(values.has_value()) << member << " does not decode as doubles";
  return values.value_or(std::vector<double>{});
}

GUID Guid(const CNeoPersist& object, const std::string& member) {
  const NeoValue value = hostkit::ReadMember(object, member);
  EXPECT_EQ(value.kind, NeoValue::Kind::kGuid) << member;
  GUID guid{};
  if (value.bytes.size() == sizeof guid) std::memcpy(&guid, value.bytes.data(), sizeof guid);
  return guid;
}

std::string Show(const CNeoPersist& object, const std::string& member) {
  const CNeoMember* description = hostkit::FindMember(object, member);
  if (description == nullptr) throw std::out_of_range("no member " + member);
  return hostkit::ValueJson(*description, NeoReadMember(object, *description));
}

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

std::vector<std::string> ClassesUnder(const std::set<std::string>& parents) {
  std::vector<std::string> names;
  for (const _tqvDictionaryClass* entry : LibraryTest::Lib().Entries()) {
    const std::string name = hostkit::ClassNameOf(entry->classId);
    if (entry->parent != nullptr && parents.count(hostkit::ClassNameOf(entry->parent->classId)) != 0 &&
        parents.count(name) == 0)
      names.push_back(name);
  }
  return names;
}

bool SameValue(const NeoValue& a, const NeoValue& b) {
  // Compares the fields of each kind, not only the one in use. A double that is NaN is unequal
  // even to itself.
  return a.kind == b.kind && a.integer == b.integer && a.real == b.real && a.bytes == b.bytes;
}

std::string SourceFile(const std::string& relative) {
#if defined(_WIN32)
  // The source directory has to be an absolute path, as the drive is simply put in front: /src
  // with a.def would give Z:/src/a.def.
  return std::string("Z:") + VELRAK_SOURCE_DIR + "/" + relative;
#else
  return std::string(VELRAK_SOURCE_DIR) + "/" + relative;
#endif
}

}  // namespace velrak_test
