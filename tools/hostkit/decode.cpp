#include "tools/hostkit/decode.h"

#include <cstdio>
#include <cstring>

namespace hostkit {

namespace {

// UTF-16 code units of little-endian bytes, or nullopt for an odd length.
std::optional<std::u16string> Units(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::u16string units;
  for (std::size_t i = 0; i < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return units;
}

}  // namespace

std::optional<std::string> Utf8(std::u16string_view units, bool keepLoneSurrogates) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t code = units[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (code >= 0xD800 && code <= 0xDFFF && !keepLoneSurrogates) {
      return std::nullopt;
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

std::optional<std::string> DecodeWideString(const std::vector<std::uint8_t>& bytes) {
  auto units = Units(bytes);
  // One terminating NUL, and none inside.
  if (!units || units->empty() || units->back() != u'\0') return std::nullopt;
  units->pop_back();
  if (units->find(u'\0') != std::u16string::npos) return std::nullopt;
  return Utf8(*units);
}

std::optional<std::vector<std::string>> DecodeNameList(const std::vector<std::uint8_t>& bytes) {
  auto units = Units(bytes);
  if (!units) return std::nullopt;
  std::vector<std::string> names;
  if (units->empty()) return names;
  if (units->back() != u'\0') return std::nullopt;
  std::size_t start = 0;
  while (start < units->size()) {
    const std::size_t end = units->find(u'\0', start);
    auto name = Utf8(std::u16string_view(*units).substr(start, end - start));
    if (!name) return std::nullopt;
    names.push_back(std::move(*name));
    start = end + 1;
  }
  return names;
}

std::optional<std::vector<std::int32_t>> DecodeInt32List(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() % 4 != 0) return std::nullopt;
  std::vector<std::int32_t> values(bytes.size() / 4);
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), bytes.size());
  return values;
}

std::optional<std::vector<double>> DecodeDoubleList(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() % 8 != 0) return std::nullopt;
  std::vector<double> values(bytes.size() / 8);
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), bytes.size());
  return values;
}

std::string GuidText(const GUID& guid) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

std::string GuidText(const std::vector<std::uint8_t>& sixteenBytes) {
  GUID guid{};
  if (sixteenBytes.size() == sizeof guid) std::memcpy(&guid, sixteenBytes.data(), sizeof guid);
  return GuidText(guid);
}

std::string Hex32(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

}  // namespace hostkit
