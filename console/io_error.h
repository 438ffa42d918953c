// An input/output error as it crosses the shell's seam and waits for the
// check: a code of the report's message table (2, 3, 4, 5, 100, 101, 106),
// or, with `system`, an error number of the operating system that the table
// has no code for. 0: none.
#pragma once

namespace console {

struct IoError {
    int code = 0;
    bool system = false;
    friend constexpr bool operator==(const IoError&, const IoError&) = default;
};

}  // namespace console
