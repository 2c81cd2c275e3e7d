#include "tools/ddhost/arguments.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace ddhost {

long long ParseNumber(const std::string& text, long long min, long long max, const char* what) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && digits.front() == '-') {
    negative = true;
    digits.remove_prefix(1);
  }
  int base = 10;
  // A bare "0x" stays decimal, so parsing stops at the x and the text is reported as bad. The sign
  // is already gone, so "-0x10" gives -16.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  unsigned long long magnitude = 0;
  // An unsigned target makes from_chars refuse a second minus, as in "--5". On overflow it still
  // moves past all the digits, so trailing junk is told apart from a number that is merely too
  // large.
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
  if (digits.empty() || (error != std::errc() && error != std::errc::result_out_of_range) ||
      end != digits.data() + digits.size())
    throw UsageError(std::string("bad ") + what + ": '" + text + "'");
  // A number too large for any range, of either sign, is out of range like any other.
  const bool huge = error == std::errc::result_out_of_range || magnitude > (1ull << 40);
  const long long value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  // Magnitudes above 2^40 are refused whatever the limits say, so wider limits would have no
  // effect.
  if (huge || value < min || value > max)
    throw UsageError(std::string("bad ") + what + ": '" + text + "' is out of range");
  return value;
}

Options ParseArguments(const std::vector<std::string>& args) {
  Options options;
  if (args.empty()) throw UsageError("no command; use info, classes or create CLASS");
  options.command = args[0];
  if (options.command != "info" && options.command != "classes" && options.command != "create")
    throw UsageError("unknown command '" + options.command + "'; use info, classes or create CLASS");
  std::size_t i = 1;
  if (options.command == "create") {
    // The prefix test makes "create --json" complain of a missing class instead of taking the
    // option as its name.
    if (i >= args.size() || args[i].rfind("--", 0) == 0) throw UsageError("create needs a class name");
    options.className = args[i++];
  }
  // Moves the shared index onto the value, and the loop's own increment then steps past it. The
  // next word is taken as it stands, even if it starts with dashes.
  auto value = [&](const std::string& option) -> const std::string& {
    if (i + 1 >= args.size()) throw UsageError(option + " needs a value");
    return args[++i];
  };
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--json") {
      options.json = true;
    } else if (arg == "--library") {
      options.library = value(arg);
      // An empty path names no file; it must not quietly mean the library beside the program.
      if (options.library.empty()) throw UsageError("--library needs a file");
    } else if (options.command == "create" && arg == "--count") {
      options.count = static_cast<std::int32_t>(ParseNumber(value(arg), INT32_MIN, INT32_MAX, "count"));
    } else if (options.command == "create" && arg == "--flag") {
      options.flag = static_cast<std::int32_t>(ParseNumber(value(arg), 0, 1, "flag"));
    } else if (options.command == "create" && arg == "--tags") {
      options.tagsGiven = true;
      // Every item between commas is a tag: an empty one, at either end or between two commas, is
      // a mistake.
      const std::string& list = value(arg);
      // With "5," the second round starts at the end of the list, finds an empty tag and throws.
      // Repeating --tags appends to the tags already read.
      std::size_t start = 0;
      while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string tag =
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (tag.empty()) throw UsageError("--tags '" + list + "' has an empty tag");
        options.tags.push_back(static_cast<std::uint32_t>(ParseNumber(tag, 0, UINT32_MAX, "tag")));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else {
      throw UsageError("unknown argument '" + arg + "'");
    }
  }
  // Compared after the loop so that --count and --tags may come in either order. A count of 3 with
  // two tags throws; a negative count passes.
  if (options.count && *options.count > static_cast<std::int32_t>(options.tags.size()))
    throw UsageError("--count " + std::to_string(*options.count) + " is more than the " +
                     std::to_string(options.tags.size()) + " tags given");
  return options;
}

}  // namespace ddhost
