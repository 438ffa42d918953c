// The transcript table as JSON, for the tests and tools written in other
// languages (Python, JavaScript): they read it with their own standard
// libraries, and the C++ reader (transcript_table.h) stays the table's one
// parser. The build writes it to transcripts.json in its folder
// (transcript_json DIR FILE; tests/support/CMakeLists.txt).
//
//   {"programs": [
//     {"program": "ringtest",
//      "texts": {"signoff": "90a0a1...", ...},
//      "cases": [
//        {"name": "...", "location": "ringtest.txt:12", "typed": true,
//         "input": "302e330a...", "out": "8d...", "screen": "...",
//         "answers": ["0.3", ...], "before": ["...", ...],
//         "stop_kind": "", "stop_message": ""}, ...]}, ...]}
//
// The fields are Transcript's. Bytes are in hexadecimal: input as it is
// fed, out and the texts in code page 866 as the programs write them. The
// other fields are text; a byte in them that is not part of UTF-8 (an
// answer may be any bytes) shows as U+FFFD, as a UTF-8 console shows it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "transcript_table.h"

namespace transcript {

// A text as a JSON string: its UTF-8 as it is, but for the quote, the
// backslash and the control characters, which are escaped, and each byte
// that is not part of UTF-8 (a stray or missing continuation byte, an
// overlong form, a surrogate, beyond U+10FFFF), which is \ufffd.
//   "a\"\n\x7F" -> "\"a\\\"\\n\\u007f\"";  "\xD0\x90\xFF" -> "\"А\\ufffd\""
std::string JsonString(std::string_view text);

// Bytes in lowercase hexadecimal, two digits a byte: "\x8E\x0A" -> "8e0a".
std::string Hex(std::string_view bytes);

// The files as the JSON above, one case a line.
std::string TranscriptJson(const std::vector<TranscriptFile>& files);

}  // namespace transcript
