// The class skeleton: member lists, metaclasses, factories, registration and release.
#include <new>
#include <set>

#include "base/persistent_class.h"
#include "tests/test_support.h"
#include "zorvindd.h"

namespace velrak_test {
namespace {

const CNeoMetaClassBase& Meta(const _tqvDictionaryClass& entry) {
  const CNeoMetaClassBase* meta = hostkit::MetaClassOf(entry.classId);
  if (meta == nullptr) throw std::runtime_error("no metaclass");
  return *meta;
}

// Adds nothing to LibraryTest; it gives these tests their own suite name. The LoadUnload and
// SkeletonProbe tests use plain TEST instead, because they must control loading themselves.
class SkeletonTest : public LibraryTest {};

TEST_F(SkeletonTest, RootMemberListHoldsTheHostMembersThenItsFifteenInOrder) {
  const CNeoRecordMember* list = Meta(Entry("CVELRAKTopoFilePossibility")).getMemberList();
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->getDisplayText(), "TopoFilePossibility");
  // In each row the type equals the upper 16 bits of the tag, for example 0xB8C003E8 and 0xB8C0,
  // so a new row has to keep the two in step.
  struct Expected {
    const char* name;
    std::uint32_t tag;
    std::uint16_t type;
  };
  // The first three rows are the host's members, so the class's own begin at index 3. Position
  // matters: row i is compared with member i.
  const Expected expected[] = {
      {"ObjectGuid", 0xE0C10001, 0xE0C1},
      {"ClassGuid", 0xE0C10002, 0xE0C1},
      {"ParentClassGuid", 0xE0C10003, 0xE0C1},
      {"TQVDeviceID", 0x5AC00006, 0x5AC0},
      {"TQVTopologyID", 0x5AC00007, 0x5AC0},
      {"FullName", 0xB8C003E8, 0xB8C0},
      {"TopoDisplayName", 0xB8C003E9, 0xB8C0},
      {"TopoFileName", 0xB8C003EA, 0xB8C0},
      {"ScanningSupported", 0x58C003ED, 0x58C0},
      {"SourceChannels", 0xE2C083EE, 0xE2C0},
      {"ReservedForRoutingChannels", 0xE2C083EF, 0xE2C0},
      {"LoadChannels", 0xE2C083F0, 0xE2C0},
      {"AccessoryAdditionalReservedForRoutingChannels", 0xE2C083F1, 0xE2C0},
      {"AccessoryDestinationChannel", 0xB8C003F2, 0xB8C0},
      {"WiresPerChannel", 0x58C003F3, 0x58C0},
      {"NumberOfRows", 0x58C003F4, 0x58C0},
      {"NumberOfColumns", 0x58C003F5, 0x58C0},
      {"NumberOfBanks", 0x58C003F6, 0x58C0},
  };
  // An ASSERT, because the loop indexes members() up to the size of the table and would read past
  // the end of a shorter list.
  ASSERT_EQ(list->members().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const CNeoMember& m = *list->members()[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_STREQ(m.getName(), expected[i].name);
    EXPECT_EQ(m.getTag(), expected[i].tag);
    EXPECT_EQ(m.getDataType(), expected[i].type);
    EXPECT_EQ(m.fFlag, 1);
    EXPECT_EQ(m.fWord1, 0);
    EXPECT_EQ(m.fWord2, 0);
    // The std::string makes this a comparison of text; two const char pointers would be compared
    // by address. Only this member carries a format version, 7, and the others report -1.
    const bool banks = std::string(expected[i].name) == "NumberOfBanks";
    EXPECT_EQ(m.getFormatVersion(), banks ? 7 : -1);
    if (banks) {
      // A versioned member is a wrapper around the plain one, so the cast must succeed before its
      // settings are read. The flag is checked on both levels: on the wrapper above, on the inner
      // member here.
      const auto* wrapper = dynamic_cast<const CNeoFormatMember*>(&m);
      ASSERT_NE(wrapper, nullptr);
      EXPECT_EQ(wrapper->fSettings[0], 0x600);
      EXPECT_EQ(wrapper->fSettings[1], -1);
      EXPECT_EQ(wrapper->fSettings[3], -1);
      EXPECT_EQ(wrapper->fSettings[4], 0);
      EXPECT_EQ(wrapper->getInner()->fFlag, 1);
    }
  }
}

TEST_F(SkeletonTest, InitMetadataBuildsANewListEachTimeAndKeepsOneMetaclass) {
  const _tqvDictionaryClass& entry = Entry("CVELRAKTopoFilePossibility");
  const CNeoMetaClassBase& meta = Meta(entry);
  // Kept as a bare pointer, used only for comparing addresses; it is not dereferenced after the
  // rebuild.
  CNeoRecordMember* const before = meta.getMemberList();
  ASSERT_EQ(entry.initMetadata(), 0);
  CNeoRecordMember* const first = meta.getMemberList();
  ASSERT_EQ(entry.initMetadata(), 0);
  CNeoRecordMember* const second = meta.getMemberList();
  EXPECT_NE(before, first);
  EXPECT_NE(first, second);
  // Index 3 is the first member of the class's own, after the three host members, so this shows
  // that the descriptions are rebuilt too and not just the list that holds them.
  EXPECT_NE(first->members()[3], second->members()[3]) << "descriptions are made anew";
  // A second lookup by class id must give the same address: rebuilding swaps the list inside the
  // metaclass, not the metaclass itself.
  EXPECT_EQ(&Meta(entry), &meta);
  EXPECT_STREQ(meta.getDisplayText(), "TopoFilePossibility");
  EXPECT_STREQ(second->getDisplayText(), "TopoFilePossibility");
}

TEST_F(SkeletonTest, MetaclassRecordsItsClass) {
  const CNeoMetaClassBase& meta = Meta(Entry("CVELRAKTopoFilePossibility"));
  EXPECT_EQ(meta.getClassID(), 0x51F2D55A);
  EXPECT_EQ(meta.getParentClassID(), 0x14);
  EXPECT_STREQ(meta.getClassName(), "CVELRAKTopoFilePossibility");
  // It declares a format-versioned member, so its metaclass is built by the base constructor.
  EXPECT_EQ(meta.getForm(), CNeoMetaClassBase::Form::kBase);
}

TEST_F(SkeletonTest, FactoryWithoutMemoryEmptiesTheReference) {
  const NeoFactory factory = Meta(Entry("CVELRAKTopoFilePossibility")).getFactory();
  // Filled by a successful call first, so that a null after the failing call shows that the
  // factory clears an old object rather than leaving it in place.
  CNeoSwizzler held;
  factory(held);
  ASSERT_NE(held.getObject(), nullptr);
  EXPECT_EQ(held.getObject()->getClassID(), 0x51F2D55A);
  CNeoSwizzler empty;
  // This one arming has to cover both factory calls that follow.
  NeoTestHooks::FailAllocation(1, true, NeoTestHooks::Only::kPersistentObjects);
  factory(held);
  factory(empty);
  // Switched off before the checks, so the failure setting does not leak into later code even if a
  // check fails.
  NeoTestHooks::FailAllocation(0);
  EXPECT_EQ(held.getObject(), nullptr);
  EXPECT_EQ(empty.getObject(), nullptr);
}

TEST_F(SkeletonTest, UnknownClassIdIsTheDatabasesError) {
  CNeoSwizzler reference;
  EXPECT_THROW(CNeoPersistBase::GetByClassID(reference, 0x40000002, nullptr), CNeoError);
  EXPECT_EQ(reference.getObject(), nullptr);
}

TEST_F(SkeletonTest, InitializeInstanceWritesTheSameWhateverCountAndTags) {
  const std::vector<std::uint32_t> tags = {0xE2C083F0, 0x5AC00006};
  for (auto [count, tagList] : {std::pair{-1, std::vector<std::uint32_t>{}}, std::pair{2, tags}}) {
    hostkit::Creation created = Create("CVELRAKTopoFilePossibility", 1, count, tagList);
    EXPECT_EQ(Int(*created.root, "TQVDeviceID"), -1);
    EXPECT_EQ(Int(*created.root, "NumberOfBanks"), 1);
    EXPECT_EQ(created.database->objects().size(), 1u);
    EXPECT_TRUE(created.root->getBool2());
  }
  // A count above 0 with no tags reads nothing through the null pointer.
  hostkit::Creation created = hostkit::CreateAndInitialize(Entry("CVELRAKTopoFilePossibility"), 0, 3, nullptr);
  EXPECT_EQ(Int(*created.root, "TQVTopologyID"), -1);
}

// --- load and unload ---------------------------------------------------------------------------

TEST(LoadUnload, UnloadDestroysEveryMetaclassItMade) {
  const std::size_t before = CNeoMetaClassBase::LiveCount();
  for (int cycle = 0; cycle < 3; ++cycle) {
    hostkit::Library library(hostkit::DefaultLibraryPath());
    EXPECT_EQ(CNeoMetaClassBase::LiveCount(), before + library.Entries().size());
  }
  EXPECT_EQ(CNeoMetaClassBase::LiveCount(), before);
}

// A class of the skeleton built into the test itself, with the library not loaded, so that its
// load and unload routines can be run and looked at directly. It borrows the identity of a class
// whose parent is the same host class.
struct ProbeMembers {
  // The array is a static local because the returned span only points to it; an ordinary local
  // would be gone once the function returns.
  static std::span<const velrak::MemberSpec> List() {
    static const velrak::MemberSpec members[] = {{neo_type::kInt32, 0, 0x58C00999, "Probe", 0, 3}};
    return members;
  }
};
// Passes itself as the first template argument, which gives it static state of its own, apart from
// that of other classes. The probe supplies the display name and the initializer.
struct Probe : velrak::PersistentClass<Probe, CZORVINHighLevelCapabilities,
                                       velrak::ClassIndex::CVELRAKSwitchBaseCapabilities, ProbeMembers> {
  static constexpr const char* kDisplayName = "Probe";
  static std::int32_t InitializeInstance(CNeoPersist*, std::int32_t, std::int32_t, const std::uint32_t*) {
    return 0;
  }
};

TEST(SkeletonProbe, LoadRoutinesBuildTheMetaclassAndUnloadReleasesItOnce) {
  const std::size_t before = CNeoMetaClassBase::LiveCount();
  Probe::PrepareMetaClassHolder();
  Probe::PrepareMetaSwizzler();
  Probe::BuildMetadataAtLoad();
  Probe::RegisterClassData();
  // The four load routines together must add exactly one metaclass; the checks below then look at
  // what they stored in the probe's statics.
  ASSERT_EQ(CNeoMetaClassBase::LiveCount(), before + 1);
  velrak::CNeoMetaClass2* meta = Probe::MetaClassHolder;
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->getForm(), CNeoMetaClassBase::Form::kBase);
  EXPECT_EQ(meta->getParentClassID(), std::int32_t{CZORVINHighLevelCapabilities::kClassID});
  EXPECT_EQ(Probe::ClassData.parent, &CZORVINHighLevelCapabilities::ClassData);
  EXPECT_EQ(Probe::ClassData.initializeInstance, &Probe::InitializeInstance);
  // Own member first, then the host's; the own one wrapped with its format version.
  const auto& members = Probe::MemberList->members();
  // Guards back() below, which is undefined on an empty list.
  ASSERT_FALSE(members.empty());
  // The probe's own member is the last element, so any host members stand ahead of it. Its version
  // 3 comes from the last field of the MemberSpec.
  EXPECT_STREQ(members.back()->getName(), "Probe");
  EXPECT_EQ(members.back()->getFormatVersion(), 3);
  EXPECT_EQ(members.back()->fFlag, 0);
  EXPECT_STREQ(Probe::MemberList->getDisplayText(), "Probe");

  // A parent's list built on behalf of a child carries no display text of the parent.
  CNeoRecordMember* forChild = Probe::CreateMetadata(nullptr, 0x40000002);
  EXPECT_EQ(forChild->getDisplayText(), nullptr);

  velrak::RunUnloadRoutines();
  // Back at the baseline, so the extra CreateMetadata call above has not left a second metaclass
  // behind either.
  EXPECT_EQ(CNeoMetaClassBase::LiveCount(), before);
  EXPECT_EQ(Probe::MetaClassHolder, nullptr);
  EXPECT_EQ(Probe::UnloadGuard, 3u);
  // Each routine runs at most once.
  velrak::RunUnloadRoutines();
  EXPECT_EQ(CNeoMetaClassBase::LiveCount(), before);
}

TEST(SkeletonProbe, ReleaseLeavesAMetaclassWithFewerThanTwoReferences) {
  // Covers both sides of the limit: 1 is left alone, while 2 and 3 are both destroyed by a single
  // release.
  for (int references : {1, 2, 3}) {
    void* block = CoTaskMemAlloc(sizeof(velrak::CNeoMetaClass2));
    ASSERT_NE(block, nullptr);
    auto* meta = new (block) velrak::CNeoMetaClass2(0x40000004, 0x14, "Held", nullptr, nullptr);
    // Starts at 1 because a new metaclass already counts one reference; for 3 the loop calls
    // refer() twice.
    for (int i = 1; i < references; ++i) meta->refer();
    const std::size_t live = CNeoMetaClassBase::LiveCount();
    // A separate variable, since the release sets the holder to null in every case and meta is
    // still needed for the delete below.
    velrak::CNeoMetaClass2* holder = meta;
    velrak::ReleaseMetaClassHolder(holder);
    EXPECT_EQ(holder, nullptr);
    if (references < 2) {
      EXPECT_EQ(CNeoMetaClassBase::LiveCount(), live) << "a count of 1 is left alone";
      // Only here is the object still alive; with two or more references the release has destroyed
      // it, and a delete would do so twice.
      delete meta;
    } else {
      EXPECT_EQ(CNeoMetaClassBase::LiveCount(), live - 1);
    }
  }
}

#if !defined(_WIN32)
TEST(SkeletonProbe, NoMemoryForTheMetaclassIsBadAlloc) {
  // The flag is static and may still be set by an earlier probe test. Clearing it makes
  // CreateMetadata try to build the metaclass and so reach the failing allocation.
  Probe::MetaClassCreated = 0;
  NeoTestHooks::FailAllocation(1, true);
  EXPECT_THROW(Probe::CreateMetadata(nullptr, Probe::kClassID), std::bad_alloc);
  NeoTestHooks::FailAllocation(0);
  // Still 0 after the exception, so a failed attempt is not recorded as a metaclass that exists.
  EXPECT_EQ(Probe::MetaClassCreated, 0);
}
#endif

}  // namespace
}  // namespace velrak_test
