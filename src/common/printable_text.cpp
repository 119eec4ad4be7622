/*
 * Turns bytes into printable ASCII; the std::string overload passes its size along, so zero bytes
 * inside the text are escaped too.
 */
#include "common/printable_text.h"

namespace velmora {

std::string printable_text(const char *text, std::size_t length, std::size_t max_bytes)
{
   static const char HEX[] = "0123456789abcdef";
   std::string out;
   // The limit counts input bytes, not output: the single byte 0x1b becomes four characters, \x1b,
   // and the closing dots come on top.
   const std::size_t shown = length < max_bytes ? length : max_bytes;
   for (std::size_t i = 0; i < shown; i++) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == '\\') {
         out += "\\\\";
      } else if (c >= 0x20 && c < 0x7f) {
         out += char(c);
      } else {
         out += "\\x";
         out += HEX[c >> 4];
         out += HEX[c & 15];
      }
   }
   if (shown < length)
      out += "...";
   return out;
}

std::string printable_text(const std::string &text, std::size_t max_bytes)
{
   return printable_text(text.data(), text.size(), max_bytes);
}

} // namespace velmora
