#include "base/value_encoding.h"

#include <cstring>
#include <stdexcept>

namespace velrak {

namespace {

// Room enough for the stored bytes of `text` and its NUL: UTF-16 never takes more code units than
// UTF-8 takes bytes.
std::size_t WideBytesAtMost(std::string_view text) { return (text.size() + 1) * 2; }

// Writes the stored bytes of `text` and its NUL at `out`, which has room for
// WideBytesAtMost(text); returns the end of what it wrote.
// ASCII text, which is nearly all text, is widened four characters at a time.
std::uint8_t* PutWide(std::uint8_t* out, std::string_view text) {
  std::size_t i = 0;
  for (; i + 4 <= text.size(); i += 4) {
    std::uint32_t four;
    std::memcpy(&four, text.data() + i, 4);
    if ((four & 0x80808080u) != 0) break;
    std::uint64_t wide = four;
    wide = (wide | (wide << 16)) & 0x0000FFFF0000FFFFull;
    wide = (wide | (wide << 8)) & 0x00FF00FF00FF00FFull;
    std::memcpy(out, &wide, 8);  // little-endian: each character, then a zero byte
    out += 8;
  }
  const std::string_view rest = text.substr(i);
  bool ascii = true;
  for (char c : rest) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    for (char c : rest) {
      *out++ = static_cast<std::uint8_t>(c);
      *out++ = 0;
    }
  } else {
    for (char16_t unit : ToUtf16(rest)) {
      *out++ = static_cast<std::uint8_t>(unit & 0xFF);
      *out++ = static_cast<std::uint8_t>(unit >> 8);
    }
  }
  *out++ = 0;
  *out++ = 0;
  return out;
}

// A buffer of exactly the value's bytes: on the stack when it is small, as most values are.
class ValueBuffer {
 public:
  explicit ValueBuffer(std::size_t bytes) {
    if (bytes > sizeof local_) heap_.resize(bytes);
  }
  std::uint8_t* data() { return heap_.empty() ? local_ : heap_.data(); }

 private:
  std::uint8_t local_[512];
  std::vector<std::uint8_t> heap_;
};

template <class T>
void WritePacked(ENeoBlob& member, std::span<const T> values) {
  if (values.empty()) {
    WriteEmpty(member);
    return;
  }
  // The values as they stand in memory are the stored bytes: little-endian, which both targets are.
  member.createBlob(values.data(), values.size() * sizeof(T), 0);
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

void WriteWideLiteral(ENeoBlob& member, const char16_t* text, std::size_t unitsWithNul) {
  member.createBlob(text, unitsWithNul * sizeof(char16_t), 0);
}

void WriteStoredBytes(ENeoBlob& member, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) {
    WriteEmpty(member);
    return;
  }
  member.createBlob(bytes.data(), bytes.size(), 0);
}

void WriteWideString(ENeoBlob& member, std::string_view text) {
  ValueBuffer buffer(WideBytesAtMost(text));
  const std::uint8_t* end = PutWide(buffer.data(), text);
  member.createBlob(buffer.data(), static_cast<std::size_t>(end - buffer.data()), 0);
}

namespace {
template <class Name>
void WriteNames(ENeoBlob& member, std::span<const Name> names) {
  if (names.empty()) {
    WriteEmpty(member);
    return;
  }
  std::size_t bytes = 0;
  for (const Name& name : names) bytes += WideBytesAtMost(name);
  ValueBuffer buffer(bytes);
  std::uint8_t* out = buffer.data();
  for (const Name& name : names) out = PutWide(out, name);
  member.createBlob(buffer.data(), static_cast<std::size_t>(out - buffer.data()), 0);
}
}  // namespace

void WriteNameList(ENeoBlob& member, std::span<const std::string> names) { WriteNames(member, names); }
void WriteNameList(ENeoBlob& member, std::span<const char* const> names) { WriteNames(member, names); }

void WriteObjectIDList(ENeoBlob& member, std::span<const std::int32_t> ids) { WritePacked(member, ids); }
void WriteIntegerList(ENeoBlob& member, std::span<const std::int32_t> values) { WritePacked(member, values); }
void WriteDoubleList(ENeoBlob& member, std::span<const double> values) { WritePacked(member, values); }

void WriteGuid(GUID& member, const GUID& value) { std::memcpy(&member, &value, sizeof(GUID)); }

std::vector<std::uint8_t> EncodeNameList(std::span<const std::string> names) {
  std::size_t bytes = 0;
  for (const std::string& name : names) bytes += WideBytesAtMost(name);
  std::vector<std::uint8_t> encoded(bytes);
  std::uint8_t* out = encoded.data();
  for (const std::string& name : names) out = PutWide(out, name);
  encoded.resize(static_cast<std::size_t>(out - encoded.data()));
  return encoded;
}

}  // namespace velrak
