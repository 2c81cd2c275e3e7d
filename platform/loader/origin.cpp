// What a library's run path names by $ORIGIN, and where the loader would look for the libraries it
// needs when the library is loaded by its descriptor's name (Linux).
#if !defined(_WIN32)

#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <cstring>

#include "library_file.h"

namespace library_file {

namespace {

// The folder of a descriptor's name: what the loader takes for $ORIGIN of a library loaded by it.
constexpr char kDescriptors[] = "/proc/self/fd";

// The length of the token `name` ($NAME or ${NAME}) that starts at `text`'s '$' at `at`, or 0. As
// the loader reads it, the bare form's name ends at the first character that is neither a letter,
// a digit nor '_': "$ORIGIN-lib" and "$ORIGIN.x" hold $ORIGIN, "$ORIGINX" and "$ORIGIN_x" do not.
std::size_t TokenAt(const std::string& text, std::size_t at, std::string_view name) {
  const std::string_view rest = std::string_view(text).substr(at + 1);
  if (rest.starts_with('{'))
    return rest.substr(1).starts_with(name) && rest.size() > name.size() + 1 && rest[name.size() + 1] == '}'
               ? name.size() + 3
               : 0;
  if (!rest.starts_with(name)) return 0;
  const char next = rest.size() > name.size() ? rest[name.size()] : '\0';
  const bool partOfName = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') ||
                          (next >= '0' && next <= '9') || next == '_';
  return partOfName ? 0 : name.size() + 1;
}

std::size_t OriginAt(const std::string& text, std::size_t at) { return TokenAt(text, at, "ORIGIN"); }

bool IsNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

bool SameFile(const char* a, const char* b) {
  struct stat first, second;
  return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Whether the loader, looking for `name` in `folder`, could find a file there: one that is there
// now, or any descriptor's number in the folder of the descriptors, where files come and go.
bool MayFind(const std::string& folder, const std::string& name) {
  struct stat found;
  if (stat((folder + "/" + name).c_str(), &found) == 0) return true;
  return IsNumber(name) && SameFile(folder.c_str(), kDescriptors);
}

// The SONAME of a loaded object, read from its dynamic section in memory as the loader reads it
// (up to its terminating zero, whatever DT_STRSZ says), or null where it does not lie whole within
// the loaded segment that holds the string table.
const char* SonameOf(const dl_phdr_info& info) {
  const ElfW(Dyn)* entries = nullptr;
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    if (info.dlpi_phdr[i].p_type == PT_DYNAMIC)
      entries = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + info.dlpi_phdr[i].p_vaddr);
  }
  if (entries == nullptr) return nullptr;
  ElfW(Addr) strings = 0;
  ElfW(Xword) soname = 0;
  bool hasSoname = false;
  for (const ElfW(Dyn)* entry = entries; entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == DT_STRTAB) strings = entry->d_un.d_ptr;
    if (entry->d_tag == DT_SONAME) soname = entry->d_un.d_val, hasSoname = true;
  }
  if (strings == 0 || !hasSoname) return nullptr;
  // How many bytes of the loaded segment that holds `address` lie from it on, or 0 where none does.
  auto mapped = [&](ElfW(Addr) address) -> ElfW(Addr) {
    for (int i = 0; i < info.dlpi_phnum; ++i) {
      const ElfW(Phdr)& segment = info.dlpi_phdr[i];
      const ElfW(Addr) begin = info.dlpi_addr + segment.p_vaddr;
      if (segment.p_type == PT_LOAD && address >= begin && address - begin < segment.p_memsz)
        return segment.p_memsz - (address - begin);
    }
    return 0;
  };
  // The loader relocates the table's address in place on some systems and not on others: the
  // address is the one that lies within a loaded segment.
  ElfW(Addr) left = mapped(strings);
  if (left == 0) strings += info.dlpi_addr, left = mapped(strings);
  if (soname >= left) return nullptr;
  const char* name = reinterpret_cast<const char*>(strings) + soname;
  return std::memchr(name, '\0', left - soname) != nullptr ? name : nullptr;
}

}  // namespace

bool IsKnownToLoader(const std::string& name) {
  struct Search {
    const std::string* name;
    bool found;
  } search{&name, false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& wanted = *static_cast<Search*>(data);
        const char* soname = SonameOf(*info);
        wanted.found = (info->dlpi_name != nullptr && *wanted.name == info->dlpi_name) ||
                       (soname != nullptr && *wanted.name == soname);
        return wanted.found ? 1 : 0;
      },
      &search);
  return search.found;
}

bool NamesOrigin(const std::string& text) {
  for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + 1)) {
    if (OriginAt(text, at) != 0) return true;
  }
  return false;
}

bool NamesOtherToken(const std::string& text) {
  for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + 1)) {
    if (TokenAt(text, at, "LIB") != 0 || TokenAt(text, at, "PLATFORM") != 0) return true;
  }
  return false;
}

std::string WithOrigin(const std::string& text, const std::string& origin) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    if (const std::size_t length = text[at] == '$' ? OriginAt(text, at) : 0; length != 0) {
      out += origin;
      at += length;
    } else {
      out += text[at++];
    }
  }
  return out;
}

namespace {

std::string AmongDescriptors(const std::string& name, const std::string& where) {
  return "it needs " + name + ", which the loader would look for among the host's own descriptors (" + where +
         ")";
}

}  // namespace

std::string DescriptorEntryProblem(const std::string& entry, const std::string& name) {
  if (!NamesOrigin(entry)) return {};
  const std::string folder = WithOrigin(entry, kDescriptors);
  return MayFind(folder, name) ? AmongDescriptors(name, folder + "/" + name) : std::string();
}

std::string DescriptorSearchProblem(File& file) {
  const Dynamic& dynamic = ReadDynamic(file);
  if (!dynamic.problem.empty()) return dynamic.problem;
  for (const std::string& name : dynamic.needed) {
    if (NamesOrigin(name)) return AmongDescriptors(name, WithOrigin(name, kDescriptors));
    if (name.find('/') != std::string::npos || IsKnownToLoader(name)) continue;
    for (const std::string& entry : dynamic.runPath) {
      if (std::string problem = DescriptorEntryProblem(entry, name); !problem.empty()) return problem;
    }
  }
  return {};
}

}  // namespace library_file

#endif
