#include "tools/hostkit/text.h"

namespace hostkit {

Utf8Character FirstCharacter(std::string_view text) {
  if (text.empty()) return {};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07;
  } else {
    return {};
  }
  if (text.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    code = (code << 6) | (byte(i) & 0x3F);
  }
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, length};
}

std::string ByteEscape(unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
}

namespace {

std::string Escaped(std::string_view text, bool quoted) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (const Utf8Character c = FirstCharacter(text.substr(i)); c.length > 0 && !IsControl(c.code)) {
      if (quoted && (c.code == '"' || c.code == '\\')) out.push_back('\\');
      out.append(text.substr(i, c.length));
      i += c.length;
      continue;
    }
    // A control character or a byte that is not UTF-8: escaped byte by byte.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += ByteEscape(c);
    }
    ++i;
  }
  return out;
}

}  // namespace

std::string Printable(std::string_view text) { return Escaped(text, false); }

std::string QuotedPrintable(std::string_view text) { return '"' + Escaped(text, true) + '"'; }

}  // namespace hostkit
