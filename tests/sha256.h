// SHA-256 of a text, as lower-case hex: the digest of the catalogue record.
#pragma once

#include <string>
#include <string_view>

namespace velrak_test {

std::string Sha256Hex(std::string_view bytes);

}  // namespace velrak_test
