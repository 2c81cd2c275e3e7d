// Text that a terminal shows as it stands.
#pragma once

#include <string>
#include <string_view>

namespace hostkit {

// The text as one line that a terminal shows as it stands: control characters (C0, DEL, C1) and
// bytes that are not UTF-8 are escaped as \n, \r, \t or \xNN; everything else is kept.
std::string Printable(std::string_view text);

}  // namespace hostkit
