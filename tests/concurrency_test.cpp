// What a host may do at once from several threads: build graphs of any classes, each thread in a
// database of its own, read every member of what it built, and rebuild the member lists of unrelated
// classes (classes that share no ancestor in the library) while other threads read those lists. The
// sanitizer build for threads runs this.
#include <atomic>
#include <random>
#include <thread>

#include "tests/test_support.h"

namespace velrak_test {
namespace {

class ConcurrencyTest : public LibraryTest {};

// Classes whose parents are host classes and which have no descendants: no two of them share an
// ancestor in the library.
std::vector<std::string> UnrelatedClasses() {
  std::vector<std::string> names;
#define DIO_CAPABILITIES(Class, ...) names.push_back(#Class);
#define DO_PHYSICAL_CHANNEL(Class, ...) names.push_back(#Class);
#include "modules/digital_io_capabilities.def"
#include "modules/digital_output_channels.def"
#undef DO_PHYSICAL_CHANNEL
#undef DIO_CAPABILITIES
  return names;
}

TEST_F(ConcurrencyTest, SixteenThreadsBuildAndReadGraphsAndRebuildMemberListsAtOnce) {
  std::vector<const _tqvDictionaryClass*> devices;
  for (const std::string& name : DeviceClassNames()) devices.push_back(&Entry(name));
  std::vector<const _tqvDictionaryClass*> unrelated;
  for (const std::string& name : UnrelatedClasses()) unrelated.push_back(&Entry(name));
  ASSERT_GE(unrelated.size(), 16u);

  constexpr int kThreads = 16;
  std::atomic<int> ready{0};
  std::vector<std::size_t> objects(kThreads, 0);
  std::vector<std::size_t> membersRead(kThreads, 0);
  std::vector<std::size_t> listsRead(kThreads, 0);
  std::vector<int> rebuildFailures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 pick(static_cast<unsigned>(t) * 7919u + 1u);
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int round = 0; round < 6; ++round) {
        // A class of this thread's own: nobody else rebuilds it or any of its ancestors.
        if (unrelated[static_cast<std::size_t>(t)]->initMetadata() != 0) ++rebuildFailures[t];
        const _tqvDictionaryClass& device = *devices[pick() % devices.size()];
        hostkit::Creation created =
            hostkit::CreateAndInitialize(device, static_cast<std::int32_t>(pick() % 2), 0, nullptr);
        objects[t] += created.database->objects().size();
        // Every member of every object, read as the host program reads them, while the member
        // lists of some of these objects' classes are being rebuilt by other threads.
        for (CNeoPersist* object : created.database->objects()) {
          for (const CNeoMember* member : NeoLoadMemberList(object->getMemberList())->members()) {
            hostkit::ValueJson(*member, NeoReadMember(*object, *member));
            ++membersRead[t];
          }
        }
        // And the lists of the classes others rebuild, through their metaclasses.
        for (const _tqvDictionaryClass* entry : unrelated) {
          const CNeoMetaClassBase* meta = hostkit::MetaClassOf(entry->classId);
          if (meta->getMemberList()->getDisplayText() == meta->getDisplayText()) ++listsRead[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_GT(objects[t], 6u * 4u) << "thread " << t;
    EXPECT_GT(membersRead[t], objects[t] * 10) << "thread " << t;
    EXPECT_EQ(listsRead[t], 6u * unrelated.size()) << "thread " << t << ": a list without its display name";
    EXPECT_EQ(rebuildFailures[t], 0) << "thread " << t;
  }
  // The rebuilt lists are whole: each class's list ends with its parent's members.
  for (const _tqvDictionaryClass* entry : unrelated)
    EXPECT_STREQ(hostkit::MetaClassOf(entry->classId)->getMemberList()->getDisplayText(),
                 hostkit::MetaClassOf(entry->classId)->getDisplayText());
}

}  // namespace
}  // namespace velrak_test
