// An input/output error as it crosses the shell's seam and waits for the
// check: a code of the report's message table, or, with `system`, an error
// number of the operating system that the table has no code for. 0: none.
#pragma once

namespace console {

// The report's codes, one for each message of its table: each system's
// shell maps its own error numbers onto the first ones where they mean the
// same thing (on Windows they are the system's own numbers), and the
// statements raise the last one for a word that is not a number.
inline constexpr int kFileNotFound = 2;       // "File not found"
inline constexpr int kInvalidFilename = 3;    // "Invalid filename"
inline constexpr int kTooManyOpenFiles = 4;   // "Too many open files"
inline constexpr int kFileAccessDenied = 5;   // "File access denied"
inline constexpr int kReadBeyondEnd = 100;    // "Read beyond end of file"
inline constexpr int kDiskFull = 101;         // "Disk full"
inline constexpr int kInvalidNumeric = 106;   // "Invalid numeric input"

struct IoError {
    int code = 0;
    bool system = false;
    friend constexpr bool operator==(const IoError&, const IoError&) = default;
};

// The error of a code of the report's own table.
constexpr IoError ReportCode(int code) { return {code, false}; }

}  // namespace console
