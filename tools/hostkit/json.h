// Values as the host program prints them in JSON.
#pragma once

#include <string>
#include <string_view>

#include "neodb.h"

namespace hostkit {

// A JSON string of the text, which JSON always reads and a terminal shows as it stands: control
// characters (C0, DEL, C1) as escapes (\n, \t, \u00XX), and each byte that is not UTF-8, which a
// JSON string cannot hold, as the text \xNN.
std::string Quote(std::string_view text);

// A member's value as JSON, as the host program prints it: integers and doubles as numbers, a wide
// string as a string (null for the empty value), lists as arrays, a reference as its target's id or
// null; bytes that do not decode for their kind as {"undecodable": "<hex>"}.
std::string ValueJson(const CNeoMember& member, const NeoValue& value);
// Text of UTF-16 units (no terminating NUL) as JSON, as wide strings are printed: a UTF-8 string, or
// {"undecodable": "<hex>"} of its little-endian bytes where a surrogate stands alone.
std::string WideTextJson(std::u16string_view units);

}  // namespace hostkit
