// A failed allocation while the library loads: every one of them, in turn. The load must end
// cleanly, leaving a library that hands out nothing (on Windows: a load that fails) and no
// metaclass behind, and a load without failure afterwards gives the whole dictionary.
#include <gtest/gtest.h>

#include <optional>

#include "base/result_codes.h"
#include "component/velrakdd.h"
#include "tools/hostkit/hostkit.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace velrak_test {
namespace {

// The library loaded without any host code around it, so that only its own allocations count.
class RawLibrary {
 public:
  explicit RawLibrary(const char* path) {
#if defined(_WIN32)
    handle_ = LoadLibraryA(path);
#else
    handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
  }
  RawLibrary(const RawLibrary&) = delete;
  RawLibrary& operator=(const RawLibrary&) = delete;
  ~RawLibrary() {
#if defined(_WIN32)
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
#else
    if (handle_ != nullptr) dlclose(handle_);
#endif
  }
  bool Loaded() const { return handle_ != nullptr; }
  template <class Fn>
  Fn Export(const char* name) const {
#if defined(_WIN32)
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)));
#else
    return reinterpret_cast<Fn>(dlsym(handle_, name));
#endif
  }

 private:
  void* handle_ = nullptr;
};

std::size_t TableSize(const DictionaryRecord& record) {
  std::size_t n = 0;
  while (record.classTable[n] != nullptr) ++n;
  return n;
}

// The allocations of a load, failed one at a time; the shards share the work between processes.
constexpr int kShards = 64;
class LoadFailure : public ::testing::TestWithParam<int> {};

TEST_P(LoadFailure, EveryAllocationFailingLeavesAnEmptyLibraryAndNothingBehind) {
  const std::string path = hostkit::DefaultLibraryPath();
  const std::size_t metaclassesBefore = CNeoMetaClassBase::LiveCount();
  for (std::int64_t n = GetParam() + 1;; n += kShards) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    const void* members = NeoTestHooks::MemberStoreMark();
    std::optional<RawLibrary> library;
    NeoTestHooks::FailAllocation(n);
    library.emplace(path.c_str());
    const bool failed = NeoTestHooks::AllocationsCounted() >= n;
    NeoTestHooks::FailAllocation(0);
    if (!failed) {
      // Past the last allocation of a load: the whole dictionary.
      ASSERT_TRUE(library->Loaded());
      const DictionaryRecord* record = nullptr;
      ASSERT_EQ(library->Export<TqvGetDictionaryFn>("tqvGetDictionary")(&record), velrak::kSOk);
      EXPECT_EQ(TableSize(*record), 531u);
      EXPECT_GT(n, 1000) << "a load makes thousands of allocations";
      break;
    }
    EXPECT_EQ(CNeoMetaClassBase::LiveCount(), metaclassesBefore) << "every metaclass made is gone again";
#if defined(_WIN32)
    EXPECT_FALSE(library->Loaded()) << "the entry point refuses the attach";
#else
    ASSERT_TRUE(library->Loaded());
    const DictionaryRecord* record = reinterpret_cast<const DictionaryRecord*>(1);
    EXPECT_EQ(library->Export<TqvGetDictionaryFn>("tqvGetDictionary")(&record), velrak::kEOutOfMemory);
    EXPECT_EQ(record, nullptr);
    std::int32_t count = -1;
    EXPECT_EQ(library->Export<TqvGetComponentInfoCountFn>("tqvGetComponentInfoCount")(&count),
              velrak::kEOutOfMemory);
    EXPECT_EQ(count, -1);
#endif
    library.reset();
    EXPECT_EQ(CNeoMetaClassBase::LiveCount(), metaclassesBefore);
    NeoTestHooks::FreeMembersFrom(members);
    if (::testing::Test::HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, LoadFailure, ::testing::Range(0, kShards));

}  // namespace
}  // namespace velrak_test
