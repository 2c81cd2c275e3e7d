#include "base/value_encoding.h"

#include <cstring>
#include <stdexcept>

namespace velrak {

namespace {

// Appends the code units of `text` and a NUL, little-endian, to `buffer`.
void AppendWide(std::vector<std::uint8_t>& buffer, std::string_view text) {
  for (char16_t unit : ToUtf16(text)) {
    buffer.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    buffer.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  buffer.push_back(0);
  buffer.push_back(0);
}

template <class T>
void WritePacked(ENeoBlob& member, std::span<const T> values) {
  if (values.empty()) {
    WriteEmpty(member);
    return;
  }
  // Stored little-endian, which both targets are.
  std::vector<std::uint8_t> buffer(values.size() * sizeof(T));
  std::memcpy(buffer.data(), values.data(), buffer.size());
  member.createBlob(buffer.data(), buffer.size(), 0);
}

}  // namespace

std::u16string ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || i + length > utf8.size()) throw std::invalid_argument("malformed UTF-8 text");
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) throw std::invalid_argument("malformed UTF-8 text");
      code = (code << 6) | (next & 0x3F);
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

void WriteEmpty(ENeoBlob& member) { member.setBlob(nullptr, 0); }

void WriteWideString(ENeoBlob& member, std::string_view text) {
  std::vector<std::uint8_t> buffer;
  AppendWide(buffer, text);
  member.createBlob(buffer.data(), buffer.size(), 0);
}

namespace {
template <class Name>
void WriteNames(ENeoBlob& member, std::span<const Name> names) {
  if (names.empty()) {
    WriteEmpty(member);
    return;
  }
  std::vector<std::uint8_t> buffer;
  for (const Name& name : names) AppendWide(buffer, name);
  member.createBlob(buffer.data(), buffer.size(), 0);
}
}  // namespace

void WriteNameList(ENeoBlob& member, std::span<const std::string> names) { WriteNames(member, names); }
void WriteNameList(ENeoBlob& member, std::span<const char* const> names) { WriteNames(member, names); }

void WriteObjectIDList(ENeoBlob& member, std::span<const std::int32_t> ids) { WritePacked(member, ids); }
void WriteIntegerList(ENeoBlob& member, std::span<const std::int32_t> values) { WritePacked(member, values); }
void WriteDoubleList(ENeoBlob& member, std::span<const double> values) { WritePacked(member, values); }

void WriteGuid(GUID& member, const GUID& value) { std::memcpy(&member, &value, sizeof(GUID)); }

}  // namespace velrak
