// The WebAssembly shell's pure pieces: its error numbers as Linux shows the
// same conditions. (Code page 866 as UTF-8 is the layer's own table, tested
// with the portable sink; the file name of a path is the shell's BaseName,
// tested with the report.)
#include <gtest/gtest.h>

#include <string>

#include "wasi_shell.h"

namespace console::shell::wasi {
namespace {

TEST(IoErrorForWasiError, TheReportShowsLinuxNumbers) {
    struct Case {
        std::uint16_t wasi;
        IoError expected;
    };
    const Case cases[] = {
        {64, {32, true}},    // a broken pipe: EPIPE is 32 on Linux
        {8, {9, true}},      // a bad descriptor: EBADF
        {29, {5, true}},     // EIO, which is 5 by number but no access failure
        {22, {27, true}},    // EFBIG
        {6, {11, true}},     // EAGAIN
        {51, {101, false}},  // no space: "Disk full"
        {19, {101, false}},  // over the quota too
        {44, {2, false}},    {37, {3, false}}, {33, {4, false}}, {41, {4, false}},
        {2, {5, false}},     {63, {5, false}},
        {76, {76, true}},    // ENOTCAPABLE, which Linux lacks: WASI's own number
        {200, {200, true}},  // beyond the table
    };
    for (const Case& c : cases) EXPECT_EQ(IoErrorForWasiError(c.wasi), c.expected) << c.wasi;
}

}  // namespace
}  // namespace console::shell::wasi
