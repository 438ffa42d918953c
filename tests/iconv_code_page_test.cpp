// The tests' own code page 866 table (cp866_texts.cpp) against the C
// library's converter, byte for byte in both directions; and the layer's
// own table, which shows a console's text where the system has no
// converter (or no memory for it), checked here, where there is a C library
// to check it against.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "code_page_866.h"
#include "cp866_texts.h"
#include "escaped.h"

namespace {

TEST(CodePage866, TheTestsAndTheLayersTablesAreTheCLibrarys) {
    iconv_t cd = iconv_open("UTF-8", "CP866");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(transcript::Escaped(std::string(1, static_cast<char>(b))));
        char in[1] = {static_cast<char>(b)}, out[8];
        char* src = in;
        char* dst = out;
        std::size_t src_left = 1, dst_left = sizeof out;
        ASSERT_NE(iconv(cd, &src, &src_left, &dst, &dst_left), static_cast<std::size_t>(-1));
        const std::string utf8(out, sizeof out - dst_left);
        EXPECT_EQ(transcript::Utf8FromCp866(std::string(in, 1)), utf8);
        EXPECT_EQ(transcript::Cp866(utf8), std::string(in, 1));
        char shell[3];
        EXPECT_EQ(std::string(shell, console::shell::Utf8Of866(static_cast<unsigned char>(b), shell)), utf8);
    }
    iconv_close(cd);
}

}  // namespace
