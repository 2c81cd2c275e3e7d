// The pieces every InitializeInstance is made of: the skip rule, CreateChild and child groups,
// references, the GUID routine and the value encodings.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "base/instance_protocol.h"
#include "base/value_encoding.h"
#include "base/guid_routine.h"
#include "base/result_codes.h"
#include "tests/test_support.h"
#include "tools/hostkit/hostkit.h"
#include "zorvindd.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>

#include "win_shim.h"
#endif

namespace velrak_test {
namespace {

TEST(SkipRule, CountAndTagsDecideWhichGroupsAreLeftOut) {
  // Each row sees a prefix of this array: count 1 reaches 0x20C00012 alone, so 0xE2C0C014 at index
  // 1 is not found, while count 3 reaches 0xE2C0C033 as well.
  const std::uint32_t tags[] = {0x20C00012, 0xE2C0C014, 0xE2C0C033};
  struct Case {
    std::int32_t count;
    const std::uint32_t* tags;
    std::uint32_t tag;
    bool skipped;
  };
  const Case cases[] = {
      {-1, nullptr, 0xE2C0C014, true},  // -1 leaves out every group
      {-1, tags, 0x12345678, true},     //
      {0, tags, 0xE2C0C014, false},     // 0: tags are not read
      {-2, tags, 0xE2C0C014, false},    // below 0 but not -1: every group is made
      {1, tags, 0x20C00012, true},      // among the first count tags
      {1, tags, 0xE2C0C014, false},     // beyond the first count tags
      {3, tags, 0xE2C0C033, true},      //
      {2, tags, 0x58C00011, false},     // a tag of no group
      {5, nullptr, 0xE2C0C014, false},  // no tags at all: nothing matches, nothing is read
  };
  for (const Case& c : cases)
    EXPECT_EQ(velrak::SkipsGroup(c.count, c.tags, c.tag), c.skipped)
        << "count " << c.count << " tag " << c.tag;
}

// A parent of the host's kind, in a database of its own.
struct Parent {
  // The object joins the database as id 1 before anything is initialised, so children made from it
  // are numbered from 2. Initialising with count 0 adds no further object for this class, and the
  // tests below rely on that when they count the database's objects.
  Parent() {
    CNeoSwizzler reference;
    CNeoPersistBase::GetByClassID(reference, CZORVINHWDBMeasurementDevice::kClassID, nullptr);
    // A plain pointer is kept while the reference goes away with the constructor; from then on the
    // tests count on the database to hold the object.
    object = static_cast<CZORVINHWDBMeasurementDevice*>(reference.getObject());
    database.addObject(object, 1, 0);
    CZORVINHWDBMeasurementDevice::InitializeInstance(object, 0, 0, nullptr);
  }
  CNeoDatabase database;
  CZORVINHWDBMeasurementDevice* object = nullptr;
};

TEST(CreateChild, MakesAddsFlagsInitialisesAndNamesTheChild) {
  Parent parent;
  // Both rounds use the same parent and database, so the second child must be told apart from the
  // first by its id.
  for (std::int32_t flag : {0, 1}) {
    auto child = velrak::CreateChild(
        *parent.object,
        {CZORVINHWDBWDMCapabilities::kClassID, &CZORVINHWDBWDMCapabilities::InitializeInstance}, flag);
    auto* made = static_cast<CZORVINHWDBWDMCapabilities*>(child->getObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getClassID(), std::int32_t{CZORVINHWDBWDMCapabilities::kClassID});
    EXPECT_EQ(made->getBool2(), flag != 0);
    EXPECT_EQ(made->getDatabase(), &parent.database);
    // The id given to the child has to lead back to this very object, not merely to one of the
    // same class.
    EXPECT_EQ(parent.database.findObject(made->getID()), made);
    EXPECT_TRUE(SameGuid(made->ClassGuid, CZORVINHWDBWDMCapabilities::ID)) << "initialised";
    EXPECT_FALSE(SameGuid(made->ObjectGuid, GUID{})) << "given a fresh GUID";
  }
}

TEST(CreateChild, AClassIdWithoutClassIsTheDatabasesError) {
  Parent parent;
  EXPECT_THROW(
      velrak::CreateChild(*parent.object, {0x40000002, &CZORVINHWDBWDMCapabilities::InitializeInstance}, 0),
      CNeoError);
  // A refused child leaves no trace: the parent is still the database's one object.
  EXPECT_EQ(parent.database.objects().size(), 1u);
  // A class whose factory gets no memory gives no object: the database's error, not a null child.
  NeoTestHooks::FailAllocation(1, true, NeoTestHooks::Only::kPersistentObjects);
  EXPECT_THROW(
      velrak::CreateChild(
          *parent.object,
          {CZORVINHWDBWDMCapabilities::kClassID, &CZORVINHWDBWDMCapabilities::InitializeInstance}, 0),
      CNeoError);
  // The injected failure is switched off before anything else runs. EXPECT_THROW catches every
  // exception and does not end the test, so this line is reached even when the check above fails.
  NeoTestHooks::FailAllocation(0);
  EXPECT_EQ(parent.database.objects().size(), 1u);
}

TEST(ChildGroup, StoresTheIdsInCreationOrderAndReleasesTheChildren) {
  Parent parent;
  std::vector<std::int32_t> made;
  {
    velrak::ChildGroup group(*parent.object, 0, 3);
    for (int i = 0; i < 3; ++i)
      made.push_back(group
                         .Add({CZORVINHWDBTriggeringCapabilities::kClassID,
                               &CZORVINHWDBTriggeringCapabilities::InitializeInstance})
                         .getID());
    group.Store(parent.object->Capabilities);
  }
  EXPECT_EQ(hostkit::DecodeInt32List(parent.object->Capabilities.bytes()), made);
  EXPECT_EQ(made, (std::vector<std::int32_t>{2, 3, 4}));
  for (std::int32_t id : made) EXPECT_EQ(parent.database.findObject(id)->getRefCount(), 0) << "released";
}

TEST(ChildGroup, AnAbandonedGroupWritesNothingAndKeepsWhatWasMade) {
  Parent parent;
  velrak::WriteObjectIDList(parent.object->Capabilities, std::vector<std::int32_t>{99});
  try {
    velrak::ChildGroup group(*parent.object, 0, 2);
    group.Add({CZORVINHWDBTriggeringCapabilities::kClassID,
               &CZORVINHWDBTriggeringCapabilities::InitializeInstance});
    group.Add({0x40000002, &CZORVINHWDBTriggeringCapabilities::InitializeInstance});
    FAIL() << "no class carries the second id";
  } catch (const CNeoError&) {
  }
  EXPECT_EQ(hostkit::DecodeInt32List(parent.object->Capabilities.bytes()), std::vector<std::int32_t>{99});
  ASSERT_EQ(parent.database.objects().size(), 2u);
  EXPECT_EQ(parent.database.objects()[1]->getRefCount(), 0);
}

TEST(References, AssignLinksDirectlyOrThroughTheMembersDescription) {
  Parent parent;
  auto bus = velrak::CreateChild(*parent.object,
                                 {CZORVINHWDBPXIBus::kClassID, &CZORVINHWDBPXIBus::InitializeInstance}, 0);
  // No description: the reference is set directly.
  velrak::AssignReference(parent.object->BusObject, bus->getObject());
  EXPECT_EQ(parent.object->BusObject.getTargetID(), bus->getObject()->getID());
  EXPECT_EQ(velrak::FetchReference(parent.object->BusObject), bus->getObject());

  // With a description: the description adopts the target, and orphans it again for no object.
  const CNeoMember* description = hostkit::FindMember(*parent.object, "BusObject");
  ASSERT_NE(description, nullptr);
  CZORVINHWDBMeasurementDevice other;
  other.BusObject.setMember(const_cast<CNeoMember*>(description));
  velrak::AssignReference(other.BusObject, bus->getObject());
  EXPECT_EQ(other.BusObject.getTargetID(), bus->getObject()->getID());
  velrak::AssignReference(other.BusObject, nullptr);
  EXPECT_EQ(other.BusObject.getTargetID(), 0);
}

TEST(References, FetchGivesNullForAnEmptyOrMissingTarget) {
  Parent parent;
  EXPECT_EQ(velrak::FetchReference(parent.object->BusObject), nullptr) << "an empty reference";
  // The database holds just the parent with id 1, so 77 leads nowhere and the failed lookup has to
  // come out as null, not as an exception.
  parent.object->BusObject.setTargetID(77);
  EXPECT_EQ(velrak::FetchReference(parent.object->BusObject), nullptr) << "the database's not-found signal";
}

// --- the GUID routine --------------------------------------------------------------------------

std::string BinFile(const char* linuxName, const char* windowsName) {
#if defined(_WIN32)
  (void)linuxName;
  return hostkit::ProgramFolder() + "/" + windowsName;
#else
  (void)windowsName;
  return hostkit::ProgramFolder() + "/" + linuxName;
#endif
}

bool IsLoaded(const std::string& path) {
#if defined(_WIN32)
  // The module is asked for by its bare file name, and the question adds no reference to it.
  return GetModuleHandleA(path.substr(path.find_last_of("\\/") + 1).c_str()) != nullptr;
#else
  // RTLD_NOLOAD yields a handle only for a library already loaded, but that handle counts as a
  // reference. It is given back at once, or the check itself would keep the library in memory.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
#endif
}

TEST(GuidRoutine, WithoutTheLibraryItFailsYetTheSystemMakesTheGuidAndItTriesAgain) {
  std::atomic<velrak::UuidCreateFn> cache{nullptr};
  GUID guid = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  const GUID before = guid;
  const std::string missing = hostkit::ProgramFolder() + "/no-such-library";
  EXPECT_EQ(velrak::CreateGuidWith(missing, cache, &guid), velrak::kEFail);
  EXPECT_FALSE(SameGuid(guid, before));
  EXPECT_FALSE(SameGuid(guid, GUID{}));
  EXPECT_EQ((guid.Data3 >> 12) & 0xF, 4) << "a random GUID";
  EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80) << "of the standard variant";
  GUID again = guid;
  EXPECT_EQ(velrak::CreateGuidWith(missing, cache, &again), velrak::kEFail);
  EXPECT_FALSE(SameGuid(again, guid)) << "a new one each time";
  EXPECT_EQ(cache.load(), nullptr);
#if !defined(_WIN32)
  // When the system can make none either, the GUID stays as it was.
  WinShimTestHooks::FailCoCreateGuid(true);
  GUID kept = before;
  EXPECT_EQ(velrak::CreateGuidWith(missing, cache, &kept), velrak::kEFail);
  WinShimTestHooks::FailCoCreateGuid(false);
  EXPECT_TRUE(SameGuid(kept, before));
#endif
  // The next call looks again, and finds it now.
  const std::string rpc = BinFile("qvrpc.so", "qvrpc.dll");
  EXPECT_EQ(velrak::CreateGuidWith(rpc, cache, &guid), 0);
  EXPECT_NE(cache.load(), nullptr);
  EXPECT_FALSE(SameGuid(guid, before));
  EXPECT_EQ((guid.Data3 >> 12) & 0xF, 4) << "a random GUID";
  GUID second{};
  EXPECT_EQ(velrak::CreateGuidWith("", cache, &second), 0) << "the cached routine serves later calls";
  EXPECT_FALSE(SameGuid(second, guid));
}

TEST(GuidRoutine, WhenTheRoutineFailsTheSystemMakesTheGuidAndItsStatusIsAnswered) {
  std::atomic<velrak::UuidCreateFn> cache{nullptr};
  const std::string failing = BinFile("rpc_fails.so", "rpc_fails.dll");
  GUID first{};
  // The routine's own status comes back unchanged, not the general failure given for a missing
  // library, although the GUID is the system's.
  EXPECT_EQ(velrak::CreateGuidWith(failing, cache, &first), 1775);
  ASSERT_NE(cache.load(), nullptr) << "the routine was found, and is kept";
  GUID second{};
  EXPECT_EQ(velrak::CreateGuidWith("", cache, &second), 1775);
  // The first GUID came from the call that loaded the library, the second through the cache; both
  // must have been replaced.
  for (const GUID& guid : {first, second}) {
    EXPECT_FALSE(SameGuid(guid, GUID{}));
    EXPECT_EQ((guid.Data3 >> 12) & 0xF, 4) << "a random GUID of the system's";
    EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80) << "of the standard variant";
  }
  EXPECT_FALSE(SameGuid(first, second)) << "a new one each time";
}

TEST(GuidRoutine, TheLocalOnlyAnswerKeepsTheRoutinesGuid) {
  std::atomic<velrak::UuidCreateFn> cache{nullptr};
  GUID guid{};
  // This status is handled unlike 1775 above: it is passed on, but the GUID is not replaced.
  EXPECT_EQ(velrak::CreateGuidWith(BinFile("rpc_local_only.so", "rpc_local_only.dll"), cache, &guid), 1824);
  // The mask leaves the low twelve bits free, so values from 0x10CA1000 to 0x10CA1FFF pass.
  EXPECT_EQ(guid.Data1 & 0xFFFFF000u, 0x10CA1000u) << "the routine's own GUID stands";
  EXPECT_EQ(guid.Data2, 0x1234);
}

TEST(GuidRoutine, ALibraryWithoutTheRoutineIsFreedAgain) {
  // A library that nothing in this test has loaded, and which has no UuidCreate.
  const std::string other = BinFile("VELRAKDD.so", "VELRAKDD.dll");
  // The last check tells something only if the library was not loaded before. A test that loads it
  // earlier in this process would break this precondition.
  ASSERT_FALSE(IsLoaded(other));
  std::atomic<velrak::UuidCreateFn> cache{nullptr};
  GUID guid{};
  EXPECT_EQ(velrak::CreateGuidWith(other, cache, &guid), velrak::kEFail);
  EXPECT_EQ(cache.load(), nullptr);
  EXPECT_FALSE(IsLoaded(other));
}

TEST(GuidRoutine, FindsTheRpcLibraryBesideItsOwnFile) {
  // This program holds the routine itself, so its own folder is where the library is looked for.
  const std::string path = velrak::RpcLibraryPath();
  const std::string name = BinFile("qvrpc.so", "qvrpc.dll").substr(hostkit::ProgramFolder().size() + 1);
  ASSERT_GT(path.size(), name.size());
  EXPECT_EQ(path.substr(path.size() - name.size()), name);
  EXPECT_TRUE(std::ifstream(path).good()) << path;
  GUID guid{};
  EXPECT_EQ(velrak::CreateGuid(&guid), 0);
  EXPECT_FALSE(SameGuid(guid, GUID{}));
}

// Where CreateGuid takes its GUIDs from while this lives: the RPC library `rpc` when one is named,
// and on Linux a system generator that fails when asked to; what they replaced comes back after.
struct GuidSources {
  GuidSources(const char* rpc, bool systemFails) {
    if (rpc != nullptr) {
      cache = nullptr;
      GUID unused{};
      velrak::CreateGuidWith(BinFile((std::string(rpc) + ".so").c_str(), (std::string(rpc) + ".dll").c_str()),
                             cache, &unused);
      bound = cache.load() != nullptr;
    }
#if !defined(_WIN32)
    WinShimTestHooks::FailCoCreateGuid(systemFails);
#else
    (void)systemFails;  // the system's own generator cannot be made to fail
#endif
  }
  ~GuidSources() {
#if !defined(_WIN32)
    WinShimTestHooks::FailCoCreateGuid(false);
#endif
    cache = own;
  }
  GuidSources(const GuidSources&) = delete;
  GuidSources& operator=(const GuidSources&) = delete;

  std::atomic<velrak::UuidCreateFn>& cache = velrak::CreateGuidCache();
  const velrak::UuidCreateFn own = cache.load();
  bool bound = true;
};

// A child class whose InitializeInstance writes an ObjectGuid of its own.
constexpr GUID kGuidOfInitialisation = {0x1417A11E, 0x0001, 0x0002, {3, 4, 5, 6, 7, 8, 9, 10}};
std::int32_t InitializeWritingObjectGuid(CNeoPersist* object, std::int32_t flag, std::int32_t count,
                                         const std::uint32_t* tags) {
  CZORVINHWDBWDMCapabilities::InitializeInstance(object, flag, count, tags);
  static_cast<CTqConfigured*>(object)->ObjectGuid = kGuidOfInitialisation;
  return 0;
}

TEST(CreateChild, TheFreshGuidIsGivenAfterInitialisationAndWhenNoneCanBeMadeItsOwnStays) {
  struct Case {
    const char* rpc;  // the RPC library CreateGuid is bound to; null for its own
    bool systemFails;
    bool fresh;  // whether the child ends with a fresh GUID, or with the one its initialisation wrote
  };
  const Case cases[] = {
    {nullptr, false, true},      // the RPC routine's GUID
    {"rpc_fails", false, true},  // the system's, when the routine fails
#if !defined(_WIN32)
    {nullptr, true, true},       // the RPC routine's GUID, the system not needed
    {"rpc_fails", true, false},  // neither can make one: initialisation goes on, and its GUID stays
#endif
  };
  Parent parent;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rpc != nullptr ? c.rpc : "qvrpc") + (c.systemFails ? ", no system GUID" : ""));
    GuidSources sources(c.rpc, c.systemFails);
    ASSERT_TRUE(sources.bound);
    auto child = velrak::CreateChild(*parent.object,
                                     {CZORVINHWDBWDMCapabilities::kClassID, &InitializeWritingObjectGuid}, 0);
    const auto* made = static_cast<const CTqConfigured*>(child->getObject());
    EXPECT_TRUE(SameGuid(made->ClassGuid, CZORVINHWDBWDMCapabilities::ID)) << "initialised";
    EXPECT_EQ(SameGuid(made->ObjectGuid, kGuidOfInitialisation), !c.fresh);
    EXPECT_FALSE(SameGuid(made->ObjectGuid, GUID{}));
  }
}

// --- encodings ---------------------------------------------------------------------------------

std::vector<std::uint8_t> Written(void (*write)(ENeoBlob&)) {
  // The blob starts without data, so the bytes returned are exactly what the writer put there.
  ENeoBlob blob(nullptr, 0);
  write(blob);
  return blob.bytes();
}

TEST(Encodings, WideStringsAndNameLists) {
  ENeoBlob blob(nullptr, 0);
  velrak::WriteWideString(blob, "1WD6x1");
  EXPECT_EQ(blob.bytes().size(), 14u);
  EXPECT_EQ(blob.bytes()[0], '1');
  EXPECT_EQ(blob.bytes()[1], 0);
  EXPECT_EQ(blob.bytes()[12], 0);
  EXPECT_EQ(blob.bytes()[13], 0);
  velrak::WriteNameList(blob, std::vector<std::string>{"b1r0", "com0"});
  EXPECT_EQ(blob.bytes().size(), 20u);
  EXPECT_EQ(hostkit::DecodeNameList(blob.bytes()), (std::vector<std::string>{"b1r0", "com0"}));
  // No names and one empty name are different values.
  velrak::WriteNameList(blob, std::vector<std::string>{});
  EXPECT_TRUE(blob.bytes().empty());
  velrak::WriteNameList(blob, std::vector<std::string>{""});
  EXPECT_EQ(blob.bytes(), (std::vector<std::uint8_t>{0, 0}));
  // Text beyond ASCII is converted, not copied byte by byte.
  EXPECT_EQ(velrak::ToUtf16("\xC3\xA9\xF0\x9F\x98\x80"), (std::u16string{u'\u00E9', 0xD83D, 0xDE00}));
  EXPECT_THROW(velrak::ToUtf16("\xC3"), std::invalid_argument);
  EXPECT_THROW(velrak::ToUtf16("\x80"), std::invalid_argument);
}

TEST(Encodings, PackedListsAndGuids) {
  // The values follow each other as little-endian 32-bit integers with no count in front: 122 is
  // 0x7A and 121 is 0x79.
  EXPECT_EQ(Written([](ENeoBlob& b) {
              velrak::WriteIntegerList(b, std::vector<std::int32_t>{122, 121});
            }),
            (std::vector<std::uint8_t>{0x7A, 0, 0, 0, 0x79, 0, 0, 0}));
  // 1.0 is 0x3FF0000000000000 as an IEEE double, stored with its lowest byte first.
  EXPECT_EQ(Written([](ENeoBlob& b) { velrak::WriteDoubleList(b, std::vector<double>{1.0}); }),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  EXPECT_TRUE(
      Written([](ENeoBlob& b) { velrak::WriteObjectIDList(b, std::vector<std::int32_t>{}); }).empty());
  GUID target{};
  const GUID value = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
  velrak::WriteGuid(target, value);
  std::uint8_t bytes[16];
  std::memcpy(bytes, &target, 16);
  // The first field 0x01020304 begins with its lowest byte 0x04, while the last eight bytes keep
  // their order and end in 16.
  EXPECT_EQ(bytes[0], 0x04) << "standard layout: first field little-endian";
  EXPECT_EQ(bytes[15], 16);
}

}  // namespace
}  // namespace velrak_test
