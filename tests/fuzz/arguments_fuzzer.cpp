// The host program's command line: any arguments are either refused with a UsageError, whose line as
// printed holds no control character, or give options that keep the parser's promises. Input: the
// arguments, separated by NUL bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/ddhost/arguments.h"
#include "tools/hostkit/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size && args.size() <= 16; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back().push_back(static_cast<char>(data[i]));
    }
  }
  try {
    const ddhost::Options options = ddhost::ParseArguments(args);
    const bool known =
        options.command == "info" || options.command == "classes" || options.command == "create";
    const bool countFits = !options.count || *options.count <= static_cast<std::int32_t>(options.tags.size());
    const bool tagsGiven = !options.tagsGiven || !options.tags.empty();
    if (!known || !countFits || !tagsGiven || (options.flag != 0 && options.flag != 1)) std::abort();
  } catch (const ddhost::UsageError& error) {
    for (const char c : hostkit::Printable(error.what())) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F) std::abort();
    }
  }
  return 0;
}
