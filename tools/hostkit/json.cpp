#include "tools/hostkit/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "tools/hostkit/decode.h"
#include "tools/hostkit/text.h"

namespace hostkit {

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character c = FirstCharacter(text.substr(i));
    if (c.length == 0) {
      // A JSON string holds characters, not bytes: a byte that is not UTF-8 stands as the text \xNN.
      out += '\\' + ByteEscape(static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    if (c.code == '"') {
      out += "\\\"";
    } else if (c.code == '\\') {
      out += "\\\\";
    } else if (c.code == '\n') {
      out += "\\n";
    } else if (c.code == '\t') {
      out += "\\t";
    } else if (IsControl(c.code)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c.code));
      out += escape;
    } else {
      out.append(text.substr(i, c.length));
    }
    i += c.length;
  }
  return out + "\"";
}

namespace {

std::string Number(double value) {
  if (!std::isfinite(value)) return Quote(std::to_string(value));
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  (void)error;
  return std::string(text, end);
}

std::string Undecodable(const std::vector<std::uint8_t>& bytes) {
  std::string hex;
  char pair[3];
  for (std::uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", b);
    hex += pair;
  }
  return "{\"undecodable\": " + Quote(hex) + "}";
}

template <class T, class F>
std::string Array(const std::vector<T>& values, F each) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + each(values[i]);
  return out + "]";
}

}  // namespace

std::string ValueJson(const CNeoMember& member, const NeoValue& value) {
  switch (value.kind) {
    case NeoValue::Kind::kInt32:
      return std::to_string(value.integer);
    case NeoValue::Kind::kDouble:
      return Number(value.real);
    case NeoValue::Kind::kGuid:
      return Quote(GuidText(value.bytes));
    case NeoValue::Kind::kReference:
      return value.integer == 0 ? "null" : std::to_string(value.integer);
    case NeoValue::Kind::kBytes:
      break;
  }
  if (member.getDataType() == neo_type::kWideString) {
    if (value.bytes.empty()) return "null";
    auto text = DecodeWideString(value.bytes);
    return text ? Quote(*text) : Undecodable(value.bytes);
  }
  switch (member.getTag() & neo_list::kKindMask) {
    case neo_list::kNames: {
      auto names = DecodeNameList(value.bytes);
      return names ? Array(*names, Quote) : Undecodable(value.bytes);
    }
    case neo_list::kObjectIds:
    case neo_list::kIntegers: {
      auto values = DecodeInt32List(value.bytes);
      return values ? Array(*values, [](std::int32_t v) { return std::to_string(v); })
                    : Undecodable(value.bytes);
    }
    case neo_list::kDoubles: {
      auto values = DecodeDoubleList(value.bytes);
      return values ? Array(*values, Number) : Undecodable(value.bytes);
    }
    default:
      return Undecodable(value.bytes);
  }
}

std::string WideTextJson(std::u16string_view units) {
  if (const std::optional<std::string> text = Utf8(units)) return Quote(*text);
  std::vector<std::uint8_t> bytes;
  for (const char16_t unit : units) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return Undecodable(bytes);
}

}  // namespace hostkit
