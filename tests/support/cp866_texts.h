// Code page 866, the programs' character set, and UTF-8, the tests' own:
// the conversions the tests and the transcript table need. Needs nothing
// from the system: code page 866 is single-byte, and its characters are in
// a table of this file's own, independent of the layer's recoding.
#pragma once

#include <string>
#include <string_view>

namespace transcript {

// A UTF-8 text in code page 866, as the programs write it. Throws
// std::invalid_argument for a text that is not UTF-8 or holds a character
// code page 866 lacks (a mistake in the test).
std::string Cp866(std::string_view utf8);

// A UTF-8 file name as a Windows report shows it: in code page 866, with
// "?" for each character code page 866 lacks. Throws std::invalid_argument
// for a name that is not UTF-8.
//   "кольцо.exe" -> "\xAA\xAE\xAB\xEC\xE6\xAE.exe";  "ring€.exe" -> "ring?.exe"
std::string ShownInCp866(std::string_view utf8);

// Code page 866 bytes as UTF-8 text, as a UTF-8 terminal shows them.
std::string Utf8FromCp866(std::string_view cp866);

}  // namespace transcript
