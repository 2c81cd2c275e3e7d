#include "base/name_list_notation.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "base/value_encoding.h"

namespace velrak {
namespace {

[[noreturn]] void Fail(std::string_view item, std::string_view why) {
  throw std::invalid_argument("name list item \"" + std::string(item) + "\": " + std::string(why));
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

bool IsPlainName(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!IsNameChar(c)) return false;
  }
  return true;
}

// A decimal number without sign or leading zero (no catalogue name carries one, and "ch01..ch03"
// would leave open how the expanded names are spelled).
std::optional<long long> ParseNumber(std::string_view s) {
  if (s.empty() || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  for (char c : s) {
    if (!IsDigit(c)) return std::nullopt;
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Reads the optional "step k" behind a run or group; `words` holds what follows the range.
long long ParseStep(std::string_view item, const std::vector<std::string_view>& words) {
  if (words.empty()) return 1;
  if (words.size() != 2 || words[0] != "step") Fail(item, "expected nothing or \"step k\" after the range");
  const std::optional<long long> step = ParseNumber(words[1]);
  if (!step) Fail(item, "step is not a plain number");
  if (*step == 0) Fail(item, "step 0");
  return *step;
}

// Checks that first..last by step is a non-empty upward range that lands on last.
void CheckRange(std::string_view item, long long first, long long last, long long step) {
  if (first > last) Fail(item, "range goes down");
  if ((last - first) % step != 0) Fail(item, "step does not land on the last end");
}

// Splits at the commas outside parentheses. Parentheses are only counted here; ExpandItem rejects
// the items in which they do not balance.
std::vector<std::string_view> SplitItems(std::string_view list) {
  std::vector<std::string_view> items;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == '(') {
      ++depth;
    } else if (list[i] == ')') {
      if (depth > 0) --depth;
    } else if (list[i] == ',' && depth == 0) {
      items.push_back(list.substr(start, i - start));
      start = i + 1;
    }
  }
  items.push_back(list.substr(start));
  return items;
}

// Expands one item, which is not blank.
void ExpandItem(std::string_view raw, std::vector<std::string>& out);

// first..last [step k]: the last number of the name varies; the text around it is equal at both ends.
void ExpandRun(std::string_view item, std::vector<std::string>& out) {
  const std::vector<std::string_view> words = Words(item);
  const std::size_t dots = words[0].find("..");
  if (dots == std::string_view::npos) Fail(item, "expected first..last without blanks");
  const std::string_view first = words[0].substr(0, dots);
  const std::string_view last = words[0].substr(dots + 2);
  if (!IsPlainName(first) || !IsPlainName(last)) Fail(item, "run ends must be plain names");

  struct Split {
    std::string_view before, number, after;
  };
  const auto split = [&](std::string_view end) {
    std::size_t stop = end.size();
    while (stop > 0 && !IsDigit(end[stop - 1])) --stop;
    if (stop == 0) Fail(item, "run end has no number");
    std::size_t begin = stop;
    while (begin > 0 && IsDigit(end[begin - 1])) --begin;
    return Split{end.substr(0, begin), end.substr(begin, stop - begin), end.substr(stop)};
  };
  const Split a = split(first);
  const Split b = split(last);
  if (a.before != b.before || a.after != b.after)
    Fail(item, "run ends differ in more than their last number");
  const std::optional<long long> from = ParseNumber(a.number);
  const std::optional<long long> to = ParseNumber(b.number);
  if (!from || !to) Fail(item, "run numbers must have no leading zero");
  const long long step = ParseStep(item, {words.begin() + 1, words.end()});
  CheckRange(item, *from, *to, step);

  for (long long n = *from; n <= *to; n += step) {
    out.push_back(std::string(a.before) + std::to_string(n) + std::string(a.after));
  }
}

// (names) for N = a..b [step k]: the group once per N, with every N in it replaced by the number.
void ExpandGroup(std::string_view item, std::vector<std::string>& out) {
  const std::size_t close = item.find(')');
  if (close == std::string_view::npos) Fail(item, "unbalanced parentheses");
  const std::string_view body = item.substr(1, close - 1);
  const std::string_view tail = item.substr(close + 1);
  if (body.find('(') != std::string_view::npos) Fail(item, "groups do not nest");
  if (tail.find_first_of("()") != std::string_view::npos) Fail(item, "unbalanced parentheses");

  const std::vector<std::string_view> words = Words(tail);
  if (words.size() < 4 || words[0] != "for" || words[1] != "N" || words[2] != "=") {
    Fail(item, "group must be followed by \"for N = a..b\"");
  }
  const std::size_t dots = words[3].find("..");
  if (dots == std::string_view::npos) Fail(item, "group must be followed by \"for N = a..b\"");
  const std::optional<long long> from = ParseNumber(words[3].substr(0, dots));
  const std::optional<long long> to = ParseNumber(words[3].substr(dots + 2));
  if (!from || !to) Fail(item, "group range must be two plain numbers");
  const long long step = ParseStep(item, {words.begin() + 4, words.end()});
  CheckRange(item, *from, *to, step);

  const std::vector<std::string_view> members = SplitItems(body);
  for (std::string_view member : members) {
    if (Trim(member).empty()) Fail(item, "empty item between commas");
  }
  for (long long n = *from; n <= *to; n += step) {
    const std::string number = std::to_string(n);
    for (std::string_view member : members) {
      std::string name;
      for (char c : member) {
        if (c == 'N') {
          name += number;
        } else {
          name += c;
        }
      }
      try {
        ExpandItem(name, out);
      } catch (const std::invalid_argument& e) {
        Fail(item, e.what());
      }
    }
  }
}

void ExpandItem(std::string_view raw, std::vector<std::string>& out) {
  const std::string_view item = Trim(raw);
  if (item == "''") {
    out.emplace_back();
    return;
  }
  if (item == "empty") Fail(item, "\"empty\" stands only for a whole list");
  if (item.front() == '(') {
    ExpandGroup(item, out);
    return;
  }
  if (item.find_first_of("()") != std::string_view::npos) Fail(item, "unbalanced parentheses");
  if (item.find("..") != std::string_view::npos) {
    ExpandRun(item, out);
    return;
  }
  if (!IsPlainName(item)) Fail(item, "not a name (letters and digits only)");
  out.emplace_back(item);
}

}  // namespace

std::vector<std::string> ExpandNameList(std::string_view notation) {
  const std::string_view list = Trim(notation);
  // The empty list has its own word, so that a blank notation can only be a mistake.
  if (list == "empty") return {};
  if (list.empty())
    throw std::invalid_argument("name list notation is blank; an empty list is written \"empty\"");
  std::vector<std::string> names;
  for (std::string_view item : SplitItems(list)) {
    if (Trim(item).empty()) Fail(list, "empty item between commas");
    ExpandItem(item, names);
  }
  return names;
}

namespace {

// The stored bytes of every notation written so far, by the address of its text: the catalogue's
// notations are constants of the library, each expanded and encoded once, when first written.
struct EncodedList {
  std::string notation;  // kept to tell a reused address from the text it first held
  std::vector<std::uint8_t> bytes;
};
struct EncodedLists {
  std::shared_mutex lock;
  std::unordered_map<const char*, EncodedList> byNotation;
};
EncodedLists& Encoded() {
  static EncodedLists lists;
  return lists;
}

}  // namespace

void WriteNotatedNameList(ENeoBlob& member, std::string_view notation) {
  EncodedLists& lists = Encoded();
  {
    std::shared_lock<std::shared_mutex> hold(lists.lock);
    const auto it = lists.byNotation.find(notation.data());
    if (it != lists.byNotation.end() && it->second.notation == notation) {
      WriteStoredBytes(member, it->second.bytes);
      return;
    }
  }
  EncodedList encoded{std::string(notation), EncodeNameList(ExpandNameList(notation))};
  WriteStoredBytes(member, encoded.bytes);
  std::unique_lock<std::shared_mutex> hold(lists.lock);
  lists.byNotation.insert_or_assign(notation.data(), std::move(encoded));
}

}  // namespace velrak
