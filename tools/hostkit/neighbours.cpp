#include "tools/hostkit/neighbours.h"

#if !defined(_WIN32)

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace hostkit {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The folder of a path as the loader takes it for the library's $ORIGIN: the path as given, up to
// its last '/', symbolic links left as they stand.
std::string Folder(const std::string& file) {
  const std::size_t cut = file.find_last_of('/');
  return cut == std::string::npos ? "." : cut == 0 ? "/" : file.substr(0, cut);
}

// A file named `name` in a subfolder of `folder` that the loader may search before `folder` itself,
// or empty. The loader looks first in the folder's glibc-hwcaps subfolders and in its legacy ones
// named by the processor's capabilities and platform (tls, x86_64, haswell, ... and their nestings,
// four deep at most); which of them it searches depends on the processor, so any of them that holds
// the name may be what it takes.
std::string CapabilityCopy(const std::string& folder, const std::string& name) {
  struct Walk {
    const std::string& name;
    std::string Below(const std::string& at, int depth) const {
      if (struct stat status; stat((at + "/" + name).c_str(), &status) == 0) return at + "/" + name;
      if (depth == 4) return {};
      DIR* listing = opendir(at.c_str());
      if (listing == nullptr) return {};
      std::string found;
      while (const dirent* item = found.empty() ? readdir(listing) : nullptr) {
        const std::string_view sub = item->d_name;
        if (sub == "." || sub == "..") continue;
        struct stat status;
        const std::string inner = at + "/" + std::string(sub);
        if (stat(inner.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) found = Below(inner, depth + 1);
      }
      closedir(listing);
      return found;
    }
  } walk{name};
  std::vector<std::string> first = {"glibc-hwcaps", "tls", "x86_64", "haswell", "xeon_phi", "avx512_1",
                                    "i386", "i486", "i586", "i686", "sse2"};
  if (const auto* platform = reinterpret_cast<const char*>(getauxval(AT_PLATFORM)); platform != nullptr)
    first.emplace_back(platform);
  for (const std::string& sub : first) {
    struct stat status;
    const std::string inner = folder + "/" + sub;
    if (stat(inner.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) continue;
    if (std::string found = walk.Below(inner, 1); !found.empty()) return found;
  }
  return {};
}

// A list of folders that the loader searches in turn: a run path or LD_LIBRARY_PATH. `bearer` is
// the library whose run path it is (empty for LD_LIBRARY_PATH), `origin` the folder a plain dlopen
// takes for its $ORIGIN. As the host loads the libraries, the loader takes another $ORIGIN for it
// where the bearer is loaded by its descriptor (`originMoved`), and does not search it at all
// where it serves through the bearer's DT_RPATH a library that the loader reaches only past one
// loaded by its descriptor, whose loader is the host program (`unseen`).
struct SearchList {
  std::vector<std::string> entries;
  std::string bearer, origin;
  bool originMoved = false, unseen = false;

  // Whether the loader, as the host loads the libraries, would not find what a plain dlopen finds
  // at the entry: the host must load it first.
  bool Moved(const std::string& entry) const {
    return unseen || (originMoved && library_file::NamesOrigin(entry));
  }
};

// A library that a plain dlopen of the file given would load, as the host plans its load.
struct Planned {
  std::string file;               // the path the loader would load it by
  std::string name;               // the name it is needed by (empty for the file given)
  bool byDescriptor = false;      // loaded from its descriptor, first, by the host
  std::size_t loader = kNone;     // the library whose need had the loader load it
  bool examined = false;          // whether its needs are followed
  library_file::Dynamic dynamic;  // read where it is examined
  std::vector<std::size_t> needs;
};

// The libraries that a plain dlopen of the file would load, found as the loader finds them: breadth
// first, each name looked for once (the first library that needs it has it looked for along its
// search lists, later ones take the library found), a name that a loaded library bears taken for
// it. Followed are the libraries loaded by their descriptors and those whose dependents the loader
// would look for in a folder that it does not search as the host loads the libraries.
class Plan {
 public:
  Plan(const std::string& path, const std::string& file, library_file::File& opened) : path_(path) {
    const char* libraryPath = std::getenv("LD_LIBRARY_PATH");
    const std::string paths = libraryPath != nullptr ? libraryPath : "";
    for (std::size_t start = 0; start < paths.size();) {
      const std::size_t end = std::min(paths.find_first_of(":;", start), paths.size());
      // Its $ORIGIN is the program's folder, not the library's: such a folder is left out. An empty
      // entry is the current folder, for the loader as for a plain dlopen.
      if (const std::string folder = paths.substr(start, end - start); !library_file::NamesOrigin(folder))
        environment_.entries.push_back(folder.empty() ? "." : folder);
      start = end + 1;
    }
    libraries.push_back({file, "", true, kNone, true, library_file::ReadDynamic(opened), {}});
    for (std::size_t at = 0; at < libraries.size(); ++at) {
      if (libraries[at].examined) Follow(at);
    }
  }

  std::vector<Planned> libraries;

 private:
  std::string Failed(const std::string& file) const {
    return "cannot load " + path_ + ": the library " + file + " it needs: ";
  }

  // The DT_RPATHs that serve the libraries that `at` has the loader load, `at`'s own first:
  // those of `at` and of the libraries up its chain of loaders.
  std::vector<SearchList> Chain(std::size_t at) const {
    std::vector<SearchList> chain;
    // Whether the library lies past one loaded by its descriptor.
    bool beyond = false;
    for (; at != kNone; at = libraries[at].loader) {
      const Planned& library = libraries[at];
      if (!library.dynamic.rpath.empty())
        chain.push_back({library.dynamic.rpath, library.file, Folder(library.file),
                         library.byDescriptor && !beyond, beyond});
      beyond = beyond || library.byDescriptor;
    }
    return chain;
  }

  // The lists the loader searches, in its order, for what `at` needs: without a DT_RUNPATH of its
  // own the DT_RPATHs of its chain of loaders, then LD_LIBRARY_PATH (as the program was started),
  // then its DT_RUNPATH.
  std::vector<SearchList> Lists(std::size_t at) const {
    const Planned& library = libraries[at];
    std::vector<SearchList> lists;
    if (!library.dynamic.runPathAfterEnvironment) lists = Chain(at);
    lists.push_back(environment_);
    if (library.dynamic.runPathAfterEnvironment)
      lists.push_back(
          {library.dynamic.runPath, library.file, Folder(library.file), library.byDescriptor, false});
    return lists;
  }

  // Whether a library that the loader loads for `at` (by its search) has dependents that the loader
  // would look for where it does not, as the host loads the libraries: its needs must be followed.
  bool ChainMoved(std::size_t at) const {
    for (const SearchList& list : Chain(at)) {
      for (const std::string& entry : list.entries) {
        if (list.Moved(entry) || entry.empty() || library_file::NamesOtherToken(entry)) return true;
      }
    }
    return false;
  }

  // The file that the loader would take for `name`, needed by `at`, and whether the host must load
  // it first (found in a folder that the loader does not search as a plain dlopen does); empty
  // where the loader would find it, or not, as for a plain dlopen. The loader's search goes on past
  // a folder where no such file is, or where it may not be read, or that is not a folder; another
  // error in opening the file ends the search of that list. Where that folder is one the host
  // searches in the loader's stead, the file is taken, and refused when it fails to open.
  std::pair<std::string, bool> Find(std::size_t at, const std::string& name) const {
    const std::vector<SearchList> lists = Lists(at);
    // Whether the host must search in the loader's stead from entry `e` of list `l` on.
    auto movedFrom = [&](std::size_t l, std::size_t e) {
      for (; l < lists.size(); ++l, e = 0) {
        for (; e < lists[l].entries.size(); ++e) {
          if (lists[l].Moved(lists[l].entries[e])) return true;
        }
      }
      return false;
    };
    for (std::size_t l = 0; l < lists.size(); ++l) {
      const SearchList& list = lists[l];
      for (std::size_t e = 0; e < list.entries.size(); ++e) {
        const std::string& entry = list.entries[e];
        const bool moved = list.Moved(entry);
        if (entry.empty() || library_file::NamesOtherToken(entry)) {
          // Beyond what the host models: refused where it would have to search past it.
          if (!movedFrom(l, e)) return {};
          throw std::runtime_error(
              "cannot load " + path_ + ": " +
              (list.bearer.empty() ? "LD_LIBRARY_PATH" : "the run path of " + list.bearer) +
              (entry.empty() ? " has an empty entry, which the loader takes for the current folder"
                             : " holds " + entry +
                                   ", whose $LIB or $PLATFORM the host does not resolve as the loader does"));
        }
        const std::string folder =
            library_file::NamesOrigin(entry) ? library_file::WithOrigin(entry, list.origin) : entry;
        // Where the host searches in the loader's stead, a copy in a subfolder that the loader would
        // search first is refused: which of the two the loader takes depends on the processor.
        if (moved) {
          if (const std::string copy = CapabilityCopy(folder, name); !copy.empty())
            throw std::runtime_error("cannot load " + path_ + ": the loader may take " + copy + " for " + name +
                                     ", from a subfolder of " + folder + " that it searches first");
        }
        const std::string candidate = folder + "/" + name;
        const int found = open(candidate.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        const int error = errno;
        if (found >= 0) {
          close(found);
          return {candidate, moved};
        }
        // Past a folder that the DT_RPATH of a library loaded by its descriptor names by $ORIGIN,
        // the loader, as the host loads the libraries, would look for what a library it loads for
        // that one needs in the folder of the descriptors. (What the library loaded by its
        // descriptor needs itself, library_file checks.)
        if (list.originMoved && !libraries[at].byDescriptor) {
          if (const std::string problem = library_file::DescriptorEntryProblem(entry, name); !problem.empty())
            throw std::runtime_error(Failed(libraries[at].file) + problem);
        }
        struct stat status;
        if (error == ENOENT || error == EACCES || stat(folder.c_str(), &status) != 0 ||
            !S_ISDIR(status.st_mode))
          continue;
        if (moved) return {candidate, true};
        break;  // the loader's search of this list ends here, as for a plain dlopen
      }
    }
    return {};
  }

  // Looks for what `at` needs, each name once, and follows what is found where it must be.
  void Follow(std::size_t at) {
    for (const std::string& name : std::vector<std::string>(libraries[at].dynamic.needed)) {
      // A name with a folder is not searched for (one that names $ORIGIN, library_file refuses).
      if (name.find('/') != std::string::npos) continue;
      if (const auto seen = found_.find(name); seen != found_.end()) {
        if (seen->second != kNone) libraries[at].needs.push_back(seen->second);
        continue;
      }
      found_[name] = kNone;
      if (library_file::IsKnownToLoader(name)) continue;
      const auto [file, byDescriptor] = Find(at, name);
      if (file.empty()) continue;
      libraries.push_back({file, name, byDescriptor, at, false, {}, {}});
      const std::size_t added = libraries.size() - 1;
      found_[name] = added;
      libraries[at].needs.push_back(added);
      if (!byDescriptor && !ChainMoved(added)) continue;
      library_file::File checked(library_file::kNoFile);
      const library_file::OpenFile opened = library_file::OpenAndCheck(file, checked);
      if (opened.handle == library_file::kNoFile) {
        // One the loader finds itself is its to refuse.
        if (byDescriptor) throw std::runtime_error(Failed(file) + opened.problem);
        continue;
      }
      libraries[added].dynamic = library_file::ReadDynamic(checked);
      libraries[added].examined = true;
      library_file::Close(opened.handle);
    }
  }

  std::string path_;
  SearchList environment_;
  std::map<std::string, std::size_t> found_;
};

// The libraries of the plan in an order in which each is loaded after what it needs: its groups of
// libraries that need one another (directly or through others), each after the groups it needs.
// Within a group the loader loads every library but the first, found by its search, as it loads
// that one: it takes the first for it by its name. A group of two libraries that the host loads by
// their descriptors can therefore not be loaded: neither can be loaded before the other, and
// loading either, the loader would not find the other.
class Order {
 public:
  explicit Order(const std::vector<Planned>& libraries)
      : libraries_(libraries),
        index_(libraries.size(), kNone),
        low_(libraries.size(), 0),
        onStack_(libraries.size(), false) {
    Visit(0);
  }

  std::vector<std::vector<std::size_t>> groups;

 private:
  void Visit(std::size_t at) {
    index_[at] = low_[at] = next_++;
    stack_.push_back(at);
    onStack_[at] = true;
    for (std::size_t need : libraries_[at].needs) {
      if (index_[need] == kNone) {
        Visit(need);
        low_[at] = std::min(low_[at], low_[need]);
      } else if (onStack_[need]) {
        low_[at] = std::min(low_[at], index_[need]);
      }
    }
    if (low_[at] != index_[at]) return;
    std::vector<std::size_t> group;
    std::size_t member;
    do {
      member = stack_.back();
      stack_.pop_back();
      onStack_[member] = false;
      group.push_back(member);
    } while (member != at);
    groups.push_back(std::move(group));
  }

  const std::vector<Planned>& libraries_;
  std::vector<std::size_t> index_, low_, stack_;
  std::vector<bool> onStack_;
  std::size_t next_ = 0;
};

}  // namespace

// The file is loaded by its descriptor's name, so the loader's $ORIGIN for it is the folder of the
// descriptors, not the file's, and the host program is the loader of the libraries it loads. The
// libraries that a plain dlopen of the file would take from a folder that its run path names by
// $ORIGIN, or from one that a DT_RPATH serving them names, are checked as the file is and loaded
// from the one open file that was checked, dependencies before dependents; the loader then knows
// them by name and opens nothing for them. The others are found as the loader finds them.
void Neighbours::Load(const std::string& path, const std::string& file, library_file::File& opened) {
  const Plan plan(path, file, opened);
  for (const std::vector<std::size_t>& group : Order(plan.libraries).groups) {
    std::vector<std::size_t> byDescriptor;
    for (std::size_t at : group) {
      if (plan.libraries[at].byDescriptor) byDescriptor.push_back(at);
    }
    if (byDescriptor.size() > 1) {
      std::sort(byDescriptor.begin(), byDescriptor.end());
      const std::string& other = plan.libraries[byDescriptor[1]].file;
      const std::string each =
          " need each other, so that neither can be loaded from its file before the other";
      throw std::runtime_error(
          byDescriptor[0] == 0
              ? "cannot load " + path + ": it and the library " + other + " it needs" + each
              : "cannot load " + path + ": the library " + plan.libraries[byDescriptor[0]].file +
                    " it needs: it and " + other + each);
    }
    // The file given is loaded last, by the caller.
    if (byDescriptor.size() == 1 && byDescriptor[0] != 0)
      LoadNeeded(path, plan.libraries[byDescriptor[0]].file, plan.libraries[byDescriptor[0]].name);
  }
}

void Neighbours::LoadNeeded(const std::string& path, const std::string& file, const std::string& name) {
  const std::string failed = "cannot load " + path + ": the library " + file + " it needs: ";
  library_file::File checked(library_file::kNoFile);
  const library_file::OpenFile opened = library_file::OpenAndCheck(file, checked);
  if (opened.handle == library_file::kNoFile) throw std::runtime_error(failed + opened.problem);
  try {
    loaded_.reserve(loaded_.size() + 1);  // so that what is loaded is kept without fail
  } catch (...) {
    library_file::Close(opened.handle);
    throw;
  }
  std::string error;
  // The descriptor is Load's from here on: it closes it whatever happens, an exception included.
  void* loaded = library_file::Load(checked, RTLD_NOW | RTLD_LOCAL, error);
  if (loaded == nullptr) throw std::runtime_error(failed + error);
  loaded_.push_back(loaded);
  // The loader takes it for the name only where the library bears the name (its SONAME).
  if (!library_file::IsKnownToLoader(name))
    throw std::runtime_error(failed + "its SONAME is not " + name + ", so the loader would not take it for " +
                             name);
}

void Neighbours::Free() {
  for (auto at = loaded_.rbegin(); at != loaded_.rend(); ++at) library_file::Free(*at);
  loaded_.clear();
}

}  // namespace hostkit

#endif
