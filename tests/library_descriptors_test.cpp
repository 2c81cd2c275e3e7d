// The Linux stand-in of the system loader keeps a library's file open while the loader names the
// library by its descriptor. Once every load of a file is freed, no descriptor of it stays open,
// however many threads loaded it at once, however many files were loaded and however a load
// failed. Where the words of a refusal matter, the files are loaded as the stand-in loads them,
// through library_file::Load.
#if !defined(_WIN32)

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <latch>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "base/win.h"
#include "library_file.h"
#include "neodb.h"
#include "tools/hostkit/hostkit.h"

namespace velrak_test {
namespace {

namespace fs = std::filesystem;

// How many of this process's descriptors are open on the file at `path`.
int DescriptorsOpenOn(const fs::path& path) {
  struct stat file;
  if (stat(path.c_str(), &file) != 0) return -1;
  int count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    struct stat open;
    if (stat(entry.path().c_str(), &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino)
      ++count;
  }
  return count;
}

// A folder of its own for copies of the RPC library, which nothing else in the process loads.
class LibraryDescriptors : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "library-descriptors-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path CopyOfTheRpcLibrary(const std::string& name) const {
    const fs::path copy = folder_ / name;
    fs::copy_file(fs::path(hostkit::ProgramFolder()) / "qvrpc.so", copy);
    return copy;
  }

  fs::path folder_;
};

TEST_F(LibraryDescriptors, LoadsFromManyThreadsAtOnceLeaveNoneOpen) {
  const fs::path rpc = CopyOfTheRpcLibrary("qvrpc.so");
  constexpr int kThreads = 8;
  std::atomic<int> refused{0};
  for (int round = 0; round < 20; ++round) {
    std::latch start(kThreads), loaded(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&] {
        start.arrive_and_wait();
        HMODULE module = LoadLibraryExA(rpc.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module == nullptr) ++refused;
        // Every thread holds its load until all have loaded; then they free them at once.
        loaded.arrive_and_wait();
        if (module != nullptr) FreeLibrary(module);
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(DescriptorsOpenOn(rpc), 0);
}

TEST_F(LibraryDescriptors, MoreFilesThanCanBeKeptLeaveNoneOpen) {
  // Each copy is a file of its own, so each load keeps a descriptor of its own: 64 are kept. While
  // they are held the next file is refused, its descriptor closed; once one is freed it loads, and
  // once all are freed none stays open.
  constexpr std::size_t kKept = 64;
  std::vector<fs::path> copies;
  for (std::size_t i = 0; i <= kKept; ++i) copies.push_back(CopyOfTheRpcLibrary("qvrpc" + std::to_string(i) + ".so"));
  auto load = [](const fs::path& path, std::string& error) -> void* {
    const library_file::OpenFile opened = library_file::Open(path.string());
    if (opened.handle == library_file::kNoFile) {
      error = opened.problem;
      return nullptr;
    }
    library_file::File file(opened.handle);
    return library_file::Load(file, RTLD_NOW | RTLD_LOCAL, error);
  };
  std::vector<void*> modules;
  for (std::size_t i = 0; i < kKept; ++i) {
    std::string error;
    void* module = load(copies[i], error);
    ASSERT_NE(module, nullptr) << "load " << i << ": " << error;
    modules.push_back(module);
    EXPECT_EQ(DescriptorsOpenOn(copies[i]), 1) << copies[i];
  }
  std::string error;
  void* beyond = load(copies[kKept], error);
  EXPECT_EQ(beyond, nullptr) << "a load beyond the " << kKept << " kept";
  EXPECT_EQ(error, "too many libraries are loaded from their files");
  library_file::Free(beyond);
  EXPECT_EQ(DescriptorsOpenOn(copies[kKept]), 0) << "the refused file's descriptor stays open";
  library_file::Free(modules.front());
  EXPECT_EQ(DescriptorsOpenOn(copies.front()), 0);
  void* last = load(copies[kKept], error);
  EXPECT_NE(last, nullptr) << "refused once one was freed: " << error;
  modules.front() = last;
  for (void* module : modules) library_file::Free(module);
  for (const fs::path& copy : copies) EXPECT_EQ(DescriptorsOpenOn(copy), 0) << copy;
}

// An allocation that fails while a file is checked or loaded, each one in turn, leaves no
// descriptor of it open: the check closes the file it opened, and the load, which takes the
// descriptor over whatever happens, closes it before the exception leaves it, once.
TEST_F(LibraryDescriptors, AnAllocationFailingAsAFileIsCheckedOrLoadedLeavesNoneOpen) {
  const fs::path library = folder_ / "rpc_fails.so";
  fs::copy_file(fs::path(hostkit::ProgramFolder()) / "rpc_fails.so", library);
  int failedInLoad = 0;
  for (std::int64_t n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    library_file::File checked(library_file::kNoFile);
    std::string error;
    void* loaded = nullptr;
    bool opened = false, threw = false;
    NeoTestHooks::FailAllocation(n);
    try {
      opened = library_file::OpenAndCheck(library.string(), checked).handle != library_file::kNoFile;
      if (opened) loaded = library_file::Load(checked, RTLD_NOW | RTLD_LOCAL, error);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool failed = NeoTestHooks::AllocationsCounted() >= n;
    NeoTestHooks::FailAllocation(0);
    failedInLoad += threw && opened;
    EXPECT_EQ(threw, failed);
    library_file::Free(loaded);
    EXPECT_EQ(DescriptorsOpenOn(library), 0);
    if (!failed) {
      EXPECT_NE(loaded, nullptr) << error;
      break;
    }
  }
  EXPECT_GT(failedInLoad, 0) << "no allocation of the load failed";
}

TEST_F(LibraryDescriptors, ALibraryThatLoadsAndFreesOthersAsItLoadsAndUnloadsLeavesNoneOpen) {
  // Its constructor and destructor call in while the stand-in loads and frees it; the library it
  // freed unloads only once it has unloaded itself.
  const fs::path rpc = CopyOfTheRpcLibrary("qvrpc.so");
  const fs::path fixture = fs::path(hostkit::ProgramFolder()) / ".." / "fixtures" / "loads_while_loading.so";
  ASSERT_EQ(setenv("VELRAK_LOADED_WHILE_LOADING", rpc.c_str(), 1), 0);
  for (int round = 0; round < 3; ++round) {
    HMODULE module = LoadLibraryExA(fixture.c_str(), nullptr, 0);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(DescriptorsOpenOn(rpc), 1) << "loaded while it loaded";
    FreeLibrary(module);
    EXPECT_EQ(DescriptorsOpenOn(rpc), 0);
    EXPECT_EQ(DescriptorsOpenOn(fixture), 0);
  }
  unsetenv("VELRAK_LOADED_WHILE_LOADING");
}

// A library freed by the stand-in that the loader keeps loaded by another reference, and that it
// still knows by the descriptor's name: the descriptor stays open until the loader lets go of it, for
// a later file given its number would be taken for this library.
TEST_F(LibraryDescriptors, ADescriptorTheLoaderStillNamesALibraryByStaysOpenUntilItLetsGo) {
  const fs::path rpc = CopyOfTheRpcLibrary("qvrpc.so");
  const fs::path before = fs::current_path();
  struct Case {
    const char* held;
    // The other reference, taken before the stand-in loads the library (or null), in `folder`...
    void* (*takeBefore)(const fs::path& folder);
    // ...or after, from what it loaded.
    void* (*takeAfter)(HMODULE loaded);
  };
  const Case cases[] = {
      {"by the descriptor's name", [](const fs::path&) -> void* { return nullptr; },
       [](HMODULE loaded) -> void* {
         link_map* map = nullptr;
         if (dlinfo(loaded, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
         return dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD);
       }},
      // Loaded by a name that no longer leads to the file once the current folder has changed: the
      // stand-in does not find it by that name, so the loader finds it by the file behind the
      // descriptor and adds the descriptor's name to it.
      {"by a relative name, from another folder",
       [](const fs::path& folder) -> void* {
         fs::current_path(folder);
         void* earlier = dlopen("./qvrpc.so", RTLD_NOW | RTLD_LOCAL);
         fs::current_path("/");
         return earlier;
       },
       [](HMODULE) -> void* { return nullptr; }},
  };
  for (const Case& c : cases) {
    void* held = c.takeBefore(folder_);
    HMODULE module = LoadLibraryExA(rpc.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    fs::current_path(before);
    ASSERT_NE(module, nullptr) << c.held;
    if (held == nullptr) held = c.takeAfter(module);
    ASSERT_EQ(held, static_cast<void*>(module)) << c.held;
    FreeLibrary(module);
    EXPECT_EQ(DescriptorsOpenOn(rpc), 1) << c.held << ": closed while the loader names the library by it";
    dlclose(held);
    // The next load and free let go of it.
    module = LoadLibraryExA(rpc.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr) << c.held;
    FreeLibrary(module);
    EXPECT_EQ(DescriptorsOpenOn(rpc), 0) << c.held;
  }
}

}  // namespace
}  // namespace velrak_test

#endif
