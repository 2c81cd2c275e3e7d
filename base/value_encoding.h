// The encodings of the values the dictionary writes into members: wide strings, the four kinds
// of list, inline GUIDs, and the empty value. Every class writes through these.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "neodb.h"

namespace velrak {

static_assert(std::endian::native == std::endian::little,
              "stored values are little-endian, as both targets are");

// UTF-16 code units of a UTF-8 text (the catalogue's texts are ASCII; anything else is converted
// properly rather than byte by byte). Throws std::invalid_argument on malformed UTF-8.
std::u16string ToUtf16(std::string_view utf8);

// The bytes as they are to be stored; none is the empty value.
void WriteStoredBytes(ENeoBlob& member, std::span<const std::uint8_t> bytes);
// Zero bytes: what a base class writes into every string and list member it defaults.
void WriteEmpty(ENeoBlob& member);
// The text's UTF-16 code units and one NUL: (characters + 1) * 2 bytes.
void WriteWideString(ENeoBlob& member, std::string_view text);
// The same for a text the library spells as a UTF-16 literal (u"..."): its code units as they
// stand in memory, little-endian on both targets, are the stored bytes, NUL included.
void WriteWideLiteral(ENeoBlob& member, const char16_t* text, std::size_t unitsWithNul);
template <std::size_t N>
void WriteWideString(ENeoBlob& member, const char16_t (&text)[N]) {
  WriteWideLiteral(member, text, N);
}
// Each name's UTF-16 code units and its own NUL, one after the other; no count, no final extra
// NUL. No names is the empty value; one empty name is two bytes.
void WriteNameList(ENeoBlob& member, std::span<const std::string> names);
void WriteNameList(ENeoBlob& member, std::span<const char* const> names);
// Packed little-endian 32-bit ids, integers, or 64-bit doubles; no count.
void WriteObjectIDList(ENeoBlob& member, std::span<const std::int32_t> ids);
void WriteIntegerList(ENeoBlob& member, std::span<const std::int32_t> values);
void WriteDoubleList(ENeoBlob& member, std::span<const double> values);
// The stored bytes of a name list, as WriteNameList writes them.
std::vector<std::uint8_t> EncodeNameList(std::span<const std::string> names);
// 16 bytes in the standard GUID layout, copied into a member held in the object.
void WriteGuid(GUID& member, const GUID& value);

}  // namespace velrak
