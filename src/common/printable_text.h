// Text from outside, made safe to show on a terminal: a message that quotes a
// file's contents or a name must not carry the terminal's control sequences,
// nor run on for megabytes.
#ifndef VELMORA_PRINTABLE_TEXT_H
#define VELMORA_PRINTABLE_TEXT_H

#include <cstddef>
#include <string>

namespace velmora {

// The text with every byte that is not printable ASCII written as \xHH (and a
// backslash as \\), cut after max_bytes bytes of the original with "..."
// added where it was cut.
std::string printable_text(const char *text, std::size_t length, std::size_t max_bytes = std::size_t(-1));
std::string printable_text(const std::string &text, std::size_t max_bytes = std::size_t(-1));

} // namespace velmora

#endif // VELMORA_PRINTABLE_TEXT_H
