// The host program's command line: what it is asked to do, checked whole before anything runs.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ddhost {

// A command line that asks for nothing the program can do; its text is the one line to show.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  std::string command;
  std::string className;
  std::string library;
  bool json = false;
  std::optional<std::int32_t> count;
  std::vector<std::uint32_t> tags;
  bool tagsGiven = false;
  std::int32_t flag = 0;
};

// Whole numbers in decimal or 0x-hex, within [min, max]; throws UsageError naming `what`.
long long ParseNumber(const std::string& text, long long min, long long max, const char* what);

// The options of `args` (the arguments after the program's name); throws UsageError.
Options ParseArguments(const std::vector<std::string>& args);

}  // namespace ddhost
