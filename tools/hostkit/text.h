// Text that a terminal shows as it stands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hostkit {

// The character that the UTF-8 sequence at the start of `text` encodes, and the sequence's length;
// length 0 where the bytes there are no such sequence (a stray or missing continuation byte, an
// overlong form, a surrogate, beyond U+10FFFF, or no bytes at all).
struct Utf8Character {
  char32_t code = 0;
  std::size_t length = 0;
};
Utf8Character FirstCharacter(std::string_view text);

// C0 controls, DEL and C1 controls: what a terminal takes for commands, not text.
constexpr bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// A byte as the four characters \xNN (lower-case hex).
std::string ByteEscape(unsigned char byte);

// The text as one line that a terminal shows as it stands: control characters (C0, DEL, C1) and
// bytes that are not UTF-8 are escaped as \n, \r, \t or \xNN; everything else is kept.
std::string Printable(std::string_view text);
// The same between double quotes, with `"` and `\` inside escaped as \" and \\.
std::string QuotedPrintable(std::string_view text);

}  // namespace hostkit
