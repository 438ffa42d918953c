// Bytes made readable in a test's failure message or trace.
#pragma once

#include <string>
#include <string_view>

namespace transcript {

// The bytes with printable ASCII as it is and every other byte as \xNN
// (\r, \n, \t and \\ by their names).
//   "a\r\n\x8E" -> "a\\r\\n\\x8E"
std::string Escaped(std::string_view bytes);

}  // namespace transcript
