// What the host pays for the dictionary: loading and unloading it (the host's load, the library's
// own load and the host's checks apart), rebuilding a member list, and creating and initialising one
// object. Each figure stands beside a baseline measured in the same run that allocates and fills as
// many records or bytes, so that the two can be compared on any machine.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "library_file.h"
#include "tools/hostkit/hostkit.h"

namespace {

const std::string& LibraryPath() {
  static const std::string path = hostkit::DefaultLibraryPath();
  return path;
}

// Load and unload: every class gets a metaclass and a member list of descriptions.
void BM_LoadAndUnload(benchmark::State& state) {
  std::size_t records = 0;
  for (auto _ : state) {
    const void* members = NeoTestHooks::MemberStoreMark();
    {
      hostkit::Library library(LibraryPath());
      records = library.Entries().size();
      benchmark::DoNotOptimize(records);
    }
    // The descriptions are the database's, which keeps them while it stays loaded; here they go
    // outside the measured time, as the baseline's blocks go within it.
    state.PauseTiming();
    NeoTestHooks::FreeMembersFrom(members);
    state.ResumeTiming();
  }
  state.counters["classes"] = static_cast<double>(records);
}
BENCHMARK(BM_LoadAndUnload)->Unit(benchmark::kMillisecond);

// The library's own load: the system loader loads it by its path and unloads it, nothing checked.
// BM_LoadAndUnload less this is what the host adds: its checks and the load as one open file.
void BM_LoadAndUnloadBare(benchmark::State& state) {
  for (auto _ : state) {
    const void* members = NeoTestHooks::MemberStoreMark();
    void* library = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      state.SkipWithError(dlerror());
      break;
    }
    dlclose(library);
    state.PauseTiming();
    NeoTestHooks::FreeMembersFrom(members);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadAndUnloadBare)->Unit(benchmark::kMillisecond);

// The libraries that the file needs, by name.
std::vector<std::string> NeededBy(const std::string& file) {
  const library_file::OpenFile opened = library_file::Open(file);
  library_file::File read(opened.handle);
  std::vector<std::string> needed = library_file::ReadDynamic(read).needed;
  library_file::Close(opened.handle);
  return needed;
}

// The files the host checks when it loads the library: the library's, and those of the libraries it
// needs that stand beside it and are not loaded yet.
std::vector<std::string> CheckedFiles() {
  std::vector<std::string> files{LibraryPath()};
  for (const std::string& name : NeededBy(LibraryPath())) {
    const std::string beside = hostkit::ProgramFolder() + "/" + name;
    if (!library_file::IsKnownToLoader(name) && access(beside.c_str(), F_OK) == 0) files.push_back(beside);
  }
  return files;
}

// The host's checks of BM_LoadAndUnload alone, with the library loaded: each file it checks opened,
// checked and its dynamic section read (its headers read once for both); each library those need
// asked for among those the loader knows; the class table's entries checked.
void BM_HostChecks(benchmark::State& state) {
  const std::vector<std::string> files = CheckedFiles();
  std::set<std::string> needed;
  for (const std::string& file : files) {
    for (const std::string& name : NeededBy(file)) needed.insert(name);
  }
  hostkit::Library library(LibraryPath());
  for (auto _ : state) {
    for (const std::string& file : files) {
      library_file::File checked(library_file::kNoFile);
      const library_file::OpenFile opened = library_file::OpenAndCheck(file, checked);
      const bool refused = opened.handle == library_file::kNoFile;
      benchmark::DoNotOptimize(library_file::ReadDynamic(checked));
      library_file::Close(opened.handle);
      if (refused) state.SkipWithError("a file the host loads fails its check");
    }
    for (const std::string& name : needed) benchmark::DoNotOptimize(library_file::IsKnownToLoader(name));
    benchmark::DoNotOptimize(library.Entries().size());
  }
  state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_HostChecks)->Unit(benchmark::kMicrosecond);

// What every command that names a class checks first: every class of the dictionary with its
// metaclass, none sharing a name, class id or class GUID with another.
void BM_FindClass(benchmark::State& state) {
  hostkit::Library library(LibraryPath());
  for (auto _ : state) benchmark::DoNotOptimize(library.FindEntry("CVELRAKPXI7317"));
}
BENCHMARK(BM_FindClass)->Unit(benchmark::kMicrosecond);

// Baseline: as many blocks as the load makes, each filled: a metaclass's for every metaclass and a
// member description's for every description (the member lists are descriptions too), counted on
// a load of the library itself.
void BM_LoadAndUnloadBaseline(benchmark::State& state) {
  const std::size_t metaclassesBefore = CNeoMetaClassBase::LiveCount();
  const std::size_t membersBefore = CNeoMember::LiveCount();
  std::size_t metaclasses = 0;
  std::size_t members = 0;
  {
    hostkit::Library library(LibraryPath());
    metaclasses = CNeoMetaClassBase::LiveCount() - metaclassesBefore;
    members = CNeoMember::LiveCount() - membersBefore;
  }
  struct Metaclass {
    char bytes[sizeof(CNeoMetaClass)];
  };
  struct Description {
    char bytes[sizeof(CNeoMember)];
  };
  for (auto _ : state) {
    std::vector<std::unique_ptr<Metaclass>> metas;
    std::vector<std::unique_ptr<Description>> descriptions;
    metas.reserve(metaclasses);
    descriptions.reserve(members);
    for (std::size_t i = 0; i < metaclasses; ++i) {
      metas.push_back(std::make_unique<Metaclass>());
      std::memset(metas.back()->bytes, static_cast<int>(i), sizeof(Metaclass::bytes));
    }
    for (std::size_t i = 0; i < members; ++i) {
      descriptions.push_back(std::make_unique<Description>());
      std::memset(descriptions.back()->bytes, static_cast<int>(i), sizeof(Description::bytes));
    }
    benchmark::DoNotOptimize(metas.data());
    benchmark::DoNotOptimize(descriptions.data());
  }
  state.counters["metaclasses"] = static_cast<double>(metaclasses);
  state.counters["descriptions"] = static_cast<double>(members);
}
BENCHMARK(BM_LoadAndUnloadBaseline)->Unit(benchmark::kMillisecond);

// Rebuilding the member list of the topology root: fifteen descriptions, one wrapper, the host's.
void BM_InitMetadata(benchmark::State& state) {
  hostkit::Library library(LibraryPath());
  const _tqvDictionaryClass* entry = library.FindEntry("CVELRAKTopoFilePossibility");
  for (auto _ : state) benchmark::DoNotOptimize(entry->initMetadata());
}
BENCHMARK(BM_InitMetadata);

void BM_InitMetadataBaseline(benchmark::State& state) {
  struct Description {
    char bytes[64];
  };
  for (auto _ : state) {
    std::vector<std::unique_ptr<Description>> chain;
    for (int i = 0; i < 19; ++i) {
      chain.push_back(std::make_unique<Description>());
      std::memset(chain.back()->bytes, i, sizeof(Description::bytes));
    }
    benchmark::DoNotOptimize(chain.data());
  }
}
BENCHMARK(BM_InitMetadataBaseline);

// Creating and initialising one module topology with 144 channel names (1,500 bytes of list).
void BM_CreateAndInitialize(benchmark::State& state) {
  hostkit::Library library(LibraryPath());
  const _tqvDictionaryClass* entry = library.FindEntry("CVELRAKPXI7317IndependentTopology");
  for (auto _ : state) {
    hostkit::Creation created = hostkit::CreateAndInitialize(*entry, 0, 0, nullptr);
    benchmark::DoNotOptimize(created.root);
  }
}
BENCHMARK(BM_CreateAndInitialize);

// Baseline: one object-sized block and the same bytes of strings and lists, written and freed.
void BM_CreateAndInitializeBaseline(benchmark::State& state) {
  for (auto _ : state) {
    auto object = std::make_unique<char[]>(256);
    std::vector<std::vector<std::uint8_t>> values;
    for (std::size_t bytes : {2u, 60u, 34u, 12u, 0u, 0u, 1500u, 2u, 0u})
      values.emplace_back(bytes, std::uint8_t{1});
    benchmark::DoNotOptimize(object.get());
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(BM_CreateAndInitializeBaseline);

// What a graph of objects amounts to in memory: per object its fixed part (up to the end of its
// last member) and the bytes of each of its strings and lists.
struct ObjectShape {
  std::size_t fixedBytes = 0;
  std::vector<std::vector<std::uint8_t>> values;
};
std::vector<ObjectShape> ShapeOf(const hostkit::Creation& created) {
  std::vector<ObjectShape> shapes;
  for (CNeoPersist* object : created.database->objects()) {
    ObjectShape shape;
    for (const CNeoMember* member : (*object->getMemberList())->members()) {
      const CNeoMember& target = *member->getTarget();
      shape.fixedBytes = std::max(shape.fixedBytes, static_cast<std::size_t>(target.getLocation()) + 32);
      const NeoValue value = NeoReadMember(*object, *member);
      if (value.kind == NeoValue::Kind::kBytes) shape.values.push_back(value.bytes);
    }
    shapes.push_back(std::move(shape));
  }
  return shapes;
}

// The classes whose whole graphs a benchmark builds.
std::vector<const _tqvDictionaryClass*> EntriesOf(const hostkit::Library& library,
                                                  const std::vector<std::string>& classNames) {
  std::vector<const _tqvDictionaryClass*> entries;
  for (const std::string& name : classNames) entries.push_back(library.FindEntry(name));
  return entries;
}

// Every device of the dictionary whose graph the library builds: the 59 switch modules, under the
// two module roots, and the three communicator devices.
std::vector<std::string> DeviceClasses(const hostkit::Library& library) {
  std::vector<std::string> names;
  for (const _tqvDictionaryClass* entry : library.Entries()) {
    if (entry->parent == nullptr) continue;
    const std::string name = hostkit::ClassNameOf(entry->classId);
    const std::string parent = hostkit::ClassNameOf(entry->parent->classId);
    const bool module = parent == "CVELRAKPXISwitch" || parent == "CVELRAKMERLSwitch";
    const bool communicator = (parent == "CZORVINHWDBMeasurementDevice" && name != "CVELRAKPXISwitch") ||
                              parent == "CVELRAKPXI9264";
    if (module || communicator) names.push_back(name);
  }
  return names;
}

// Whole graphs: each object and every child it makes, created and initialised.
void GraphsOf(benchmark::State& state, const std::vector<std::string>& classNames) {
  hostkit::Library library(LibraryPath());
  const std::vector<const _tqvDictionaryClass*> entries = EntriesOf(library, classNames);
  std::size_t objects = 0;
  for (auto _ : state) {
    objects = 0;
    for (const _tqvDictionaryClass* entry : entries) {
      hostkit::Creation created = hostkit::CreateAndInitialize(*entry, 0, 0, nullptr);
      objects += created.database->objects().size();
      benchmark::DoNotOptimize(created.root);
    }
  }
  state.counters["objects"] = static_cast<double>(objects);
}

// Baseline: as many blocks of the same sizes, and the same value bytes copied into blocks of their
// own, all freed again.
void GraphsBaselineOf(benchmark::State& state, const std::vector<std::string>& classNames) {
  std::vector<ObjectShape> shapes;
  {
    hostkit::Library library(LibraryPath());
    for (const _tqvDictionaryClass* entry : EntriesOf(library, classNames)) {
      std::vector<ObjectShape> graph = ShapeOf(hostkit::CreateAndInitialize(*entry, 0, 0, nullptr));
      shapes.insert(shapes.end(), graph.begin(), graph.end());
    }
  }
  for (auto _ : state) {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (const ObjectShape& shape : shapes) {
      blocks.push_back(std::make_unique<char[]>(shape.fixedBytes));
      for (const auto& value : shape.values) {
        blocks.push_back(std::make_unique<char[]>(value.size() + 1));
        std::memcpy(blocks.back().get(), value.data(), value.size());
      }
    }
    benchmark::DoNotOptimize(blocks.data());
  }
  state.counters["objects"] = static_cast<double>(shapes.size());
}

void BM_CapabilitiesGraph(benchmark::State& state) { GraphsOf(state, {"CVELRAKPXI7317BaseCapabilities"}); }
BENCHMARK(BM_CapabilitiesGraph)->Name("BM_CapabilitiesGraph/PXI7317");
void BM_CapabilitiesGraphBaseline(benchmark::State& state) {
  GraphsBaselineOf(state, {"CVELRAKPXI7317BaseCapabilities"});
}
BENCHMARK(BM_CapabilitiesGraphBaseline)->Name("BM_CapabilitiesGraphBaseline/PXI7317");

void BM_ModuleGraph(benchmark::State& state) { GraphsOf(state, {"CVELRAKPXI7317"}); }
BENCHMARK(BM_ModuleGraph)->Name("BM_ModuleGraph/PXI7317");
void BM_ModuleGraphBaseline(benchmark::State& state) { GraphsBaselineOf(state, {"CVELRAKPXI7317"}); }
BENCHMARK(BM_ModuleGraphBaseline)->Name("BM_ModuleGraphBaseline/PXI7317");

void BM_AllDeviceGraphs(benchmark::State& state) {
  const std::vector<std::string> devices = DeviceClasses(hostkit::Library(LibraryPath()));
  GraphsOf(state, devices);
  state.counters["devices"] = static_cast<double>(devices.size());
}
BENCHMARK(BM_AllDeviceGraphs)->Unit(benchmark::kMillisecond);
void BM_AllDeviceGraphsBaseline(benchmark::State& state) {
  GraphsBaselineOf(state, DeviceClasses(hostkit::Library(LibraryPath())));
}
BENCHMARK(BM_AllDeviceGraphsBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
