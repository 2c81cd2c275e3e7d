// Every allocation of an initialisation failing in turn, over every device graph and a sample of
// every other family: each run ends in the failure passing, every reference dropped newest first,
// nothing written after the failure (the class GUID pair comes last), nothing leaked (the sanitizer
// build), and the class works as before afterwards.
#include "tests/test_support.h"

namespace velrak_test {
namespace {

std::vector<std::string> SweptClasses() {
  // One of every other family that allocates while it initialises (the shared records and the
  // TEDS record only store numbers).
  std::vector<std::string> names = {"CVELRAK1Wire128x1MultiplexerTopology",
                                    "CVELRAKPXI73171Wire128x1MultiplexerTopology",
                                    "CVELRAKPXI7317BaseCapabilities",
                                    "CVELRAKPXI7354BaseCapabilities",
                                    "CVELRAKMERL4861ScanningCapabilities",
                                    "CVELRAKPXI7325DIOCapabilities",
                                    "CVELRAKMERL4821DOPhysicalChannel",
                                    "CVELRAKPXI9264MERLCapabilities",
                                    "CVELRAKMERL6414"};
  // every device graph
  for (const std::string& device : DeviceClassNames()) names.push_back(device);
  return names;
}

// Every member of every object, as the host program prints them.
std::vector<std::string> Dump(const hostkit::Creation& created) {
  std::vector<std::string> dump;
  for (CNeoPersist* object : created.database->objects()) {
    dump.push_back(hostkit::ClassNameOf(object->getClassID()));
    for (const CNeoMember* member : (*object->getMemberList())->members())
      if (std::string(member->getName()) != "ObjectGuid") dump.push_back(Show(*object, member->getName()));
  }
  return dump;
}

class AllocationFailure : public LibraryTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(AllocationFailure, EveryAllocationFailingEndsCleanly) {
  const std::string className = GetParam();
  const std::vector<std::string> before = Dump(Create(className));
  const GUID& own = ClassGuidOf(className);
  const std::int64_t allocations = SweepFailures(
      Entry(className),
      [&](const FailedRun& run) {
        EXPECT_FALSE(SameGuid(Guid(*run.created.root, "ClassGuid"), own))
            << "allocation " << run.failedOperation << ": written after the failure";
      },
      Fault::kAllocations);
#if defined(_WIN32)
  // On Windows only the database's own allocations fail on demand (the libraries' operator new is
  // the run-time library's), and a class that makes no children makes none of those.
  (void)allocations;
#else
  EXPECT_GT(allocations, 0);
#endif
  EXPECT_EQ(Dump(Create(className)), before) << "the class works as before";
}

INSTANTIATE_TEST_SUITE_P(Classes, AllocationFailure, ::testing::ValuesIn(SweptClasses()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace velrak_test
