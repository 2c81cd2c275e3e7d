// Stored bytes as the host reads them: wide strings, name lists and number lists, GUIDs and tags.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "neodb.h"

namespace hostkit {

// Decoders of stored bytes; nullopt where the bytes do not decode for the kind.
std::optional<std::string> DecodeWideString(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::string>> DecodeNameList(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::int32_t>> DecodeInt32List(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<double>> DecodeDoubleList(const std::vector<std::uint8_t>& bytes);
// UTF-8 of UTF-16 code units without NULs, or nullopt for a broken surrogate pair. With
// `keepLoneSurrogates`, a surrogate that stands alone keeps the three bytes its value would take
// (not UTF-8, so the printing escapes them) and the answer is never nullopt.
std::optional<std::string> Utf8(std::u16string_view units, bool keepLoneSurrogates = false);

std::string GuidText(const GUID& guid);
std::string GuidText(const std::vector<std::uint8_t>& sixteenBytes);
std::string Hex32(std::uint32_t value);

}  // namespace hostkit
