// ddhost: the host configuration system's stand-in. It loads the dictionary library, reaches it only
// through its four exports and what they hand out, and prints what it finds, for people or (with
// --json) for scripts.
//
//   ddhost info [--json]
//   ddhost classes [--json]
//   ddhost create CLASS [--count N] [--tags T1,T2,...] [--flag 0|1] [--json]
//
// --library PATH loads another file than the one beside the program.
#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/ddhost/arguments.h"
#include "tools/hostkit/hostkit.h"

#if !defined(_WIN32)
#include <csignal>
#endif

namespace {

using ddhost::Options;
using ddhost::UsageError;

using hostkit::GuidText;
using hostkit::Hex32;
using hostkit::Quote;

// --- commands ----------------------------------------------------------------------------------
// Each command writes what it prints into `out`; the program writes it only once the command has
// succeeded, so that a failure leaves nothing half printed.

int Info(const hostkit::Library& library, const Options& options, std::ostream& out) {
  const hostkit::ComponentInfo component = library.FirstComponent();
  // Transcoded as every wide string the host prints: UTF-8, or the bytes where they do not decode.
  const std::string nameJson = hostkit::WideTextJson(component.name);
  const std::string strings[3] = {library.ResourceString(1776), library.ResourceString(2776),
                                  library.ResourceString(3776)};
#if defined(_WIN32)
  constexpr bool kHasResources = true;
#else
  constexpr bool kHasResources = false;
#endif
  if (options.json) {
    out << "{\"component_count\": " << component.count << ", \"guid\": " << Quote(GuidText(component.guid))
        << ", \"version\": " << component.version << ", \"version_hex\": " << Quote(Hex32(component.version))
        << ", \"name\": " << nameJson << ", \"component_record\": [";
    for (int i = 0; i < 17; ++i) out << (i ? ", " : "") << component.record[i];
    out << "]";
    if (kHasResources)
      out << ", \"strings\": {\"1776\": " << Quote(strings[0]) << ", \"2776\": " << Quote(strings[1])
          << ", \"3776\": " << Quote(strings[2]) << "}";
    out << "}\n";
  } else {
    out << "components: " << component.count << "\nGUID: " << GuidText(component.guid)
        << "\nversion: " << Hex32(component.version) << " (" << component.version << ")\nname: " << nameJson
        << "\ncomponent record words:";
    for (int i = 0; i < 17; ++i) out << ' ' << Hex32(component.record[i]);
    out << '\n';
    if (kHasResources)
      out << "string 1776: " << hostkit::Printable(strings[0])
          << "\nstring 2776: " << hostkit::Printable(strings[1])
          << "\nstring 3776: " << hostkit::Printable(strings[2]) << '\n';
  }
  return 0;
}

int Classes(const hostkit::Library& library, const Options& options, std::ostream& out) {
  const std::vector<hostkit::DictionaryClass> classes = library.Classes();
  if (!options.json) {
    for (const hostkit::DictionaryClass& found : classes) out << hostkit::ClassText(found);
    return 0;
  }
  out << "{\"classes\": [";
  for (const hostkit::DictionaryClass& found : classes)
    out << (found.index ? ",\n " : "\n ") << hostkit::ClassJson(found);
  out << "\n]}\n";
  return 0;
}

int Create(const hostkit::Library& library, const Options& options, std::ostream& out) {
  const _tqvDictionaryClass* entry = library.FindEntry(options.className);
  if (entry == nullptr) throw UsageError("unknown class '" + options.className + "'");
  const std::int32_t count = options.count.value_or(static_cast<std::int32_t>(options.tags.size()));
  hostkit::Creation creation = hostkit::CreateAndInitialize(
      *entry, options.flag, count, options.tags.empty() ? nullptr : options.tags.data());
  out << (options.json ? hostkit::CreationJson(creation) : hostkit::CreationText(creation));
  return 0;
}

// An exception that nothing can catch (one thrown while the library initialises itself, say) ends
// the program with one line, saying where it was thrown, and status 1, not with an abort.
[[noreturn]] void Terminated() {
  std::string what = "an exception nothing could catch";
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& error) {
      what += ": ";
      what += error.what();
    } catch (...) {
    }
  }
  std::fprintf(stderr, "ddhost: %s (thrown %s)\n", hostkit::Printable(what).c_str(), hostkit::CurrentStep());
  std::fflush(stderr);
  std::_Exit(1);
}

// The one line that reports a failure, and the status it ends the program with.
struct Failure {
  int status = 0;
  std::string message;
};

int Report(const Failure& failure) {
  if (failure.status != 0) {
    // What it echoes of the arguments, and what the library says, stays on the one line.
    std::cerr << "ddhost: " << hostkit::Printable(failure.message) << '\n';
    std::cerr.flush();
  }
  return failure.status;
}

// Runs the command with the library loaded. Whatever the command throws is taken apart here, while
// the library is still loaded: the exception may be of the library's own type, whose code leaves
// with the library. The output, or the line that reports the failure, is written and flushed before
// the library is unloaded, so that a library that ends the process as it unloads loses nothing.
int Run(const Options& options) {
  hostkit::Library library(options.library.empty() ? hostkit::DefaultLibraryPath() : options.library);
  Failure failure;
  std::ostringstream out;
  // A stream swallows what its buffer throws (no memory, above all) and cuts the text short:
  // let it pass instead.
  out.exceptions(std::ios::badbit | std::ios::failbit);
  try {
    if (options.command == "info") {
      Info(library, options, out);
    } else if (options.command == "classes") {
      Classes(library, options, out);
    } else {
      Create(library, options, out);
    }
  } catch (const UsageError& error) {
    failure = {2, error.what()};
  } catch (const std::exception& error) {
    failure = {1, error.what()};
  } catch (std::int32_t signal) {
    failure = {1, "the object database signalled " + Hex32(static_cast<std::uint32_t>(signal))};
  } catch (...) {
    failure = {1, "the library threw an exception of a type the host does not know"};
  }
  if (failure.status == 0) {
    std::cout << out.str();
    std::cout.flush();
    if (!std::cout) failure = {1, "the output could not be written"};
  }
  return Report(failure);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_terminate(&Terminated);
#if !defined(_WIN32)
  // Output that cannot be written is reported below, not a signal that ends the program unseen.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  try {
    return Run(ddhost::ParseArguments(std::vector<std::string>(argv + 1, argv + argc)));
  } catch (const UsageError& error) {
    return Report({2, error.what()});
  } catch (const std::exception& error) {
    // The library could not be loaded; what is thrown here is the host's own.
    return Report({1, error.what()});
  }
}
