// The worked examples that the core headers give in their contracts, so
// that a header never shows an example that is not true.
#include <gtest/gtest.h>

#include <string>

#include "extended_values.h"
#include "number_text.h"
#include "number_word.h"
#include "powers_of_ten.h"
#include "report.h"

namespace console {
namespace {

using testing_support::kInf;
using testing_support::SameBits;

TEST(HeaderExamples, NumberText) {
    // The magnitude of INT64_MIN does not fit in an int64, so plain negation would overflow here.
    EXPECT_EQ(IntegerText(INT64_MIN).view(), "-9223372036854775808");
    EXPECT_EQ(RealScientificText(1.5, 23).view(), " 1.50000000000000E+0000");
    // The value rounds to zero at three decimals, yet the minus sign stays.
    EXPECT_EQ(RealFixedText(-0.0004, 0, 3).view(), "-0.000");
    EXPECT_EQ(RealFixedText(0.0, 4, 1).view(), " 0.0");
    // x may run up to 16, so 12.5 stays unscaled with k = 0, while 150 becomes 1.5 with k = 2.
    const ScaledDecimal a = NormalizeDecimal(12.5), b = NormalizeDecimal(150.0);
    EXPECT_TRUE(SameBits(a.x, 12.5) && a.k == 0);
    EXPECT_TRUE(SameBits(b.x, 1.5) && b.k == 2);
    // D0 holds the tens, D1 the units and the rest seventeen decimals, hence the leading 0 of 1.5.
    const DigitString d = MakeDigitString(1.5);
    std::string digits;
    for (int i = 0; i <= 18; ++i) digits += static_cast<char>('0' + d.digits[i]);
    EXPECT_EQ(digits, "0150000000000000000");
}

TEST(HeaderExamples, NumberWord) {
    std::int64_t value = 0;
    // Hexadecimal digits give the bit pattern: 32 ones are -1 here, but 4294967295 at 64 bits.
    EXPECT_TRUE(ConvertIntegerWord("$FFFFFFFF", 32, value));
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(ConvertIntegerWord("1F", 32, value));
    // An invalid word yields its digits without point or sign, so -3.5e+ gives 35.
    const RealWord valid = ConvertRealWord("1.5e3"), invalid = ConvertRealWord("-3.5e+");
    EXPECT_TRUE(valid.valid && SameBits(valid.value, 1500.0));
    EXPECT_TRUE(!invalid.valid && SameBits(invalid.value, 35.0));
}

TEST(HeaderExamples, PowersOfTen) {
    EXPECT_TRUE(SameBits(ScaleByPowerOfTen(15, -1), 1.5));
    // The tables reach 31 + 480 + 4608 = 5119; from 5120 on the result is infinity.
    EXPECT_TRUE(SameBits(ScaleByPowerOfTen(1, 5120), kInf));
    // ScaleByPowerOfTen(2, 4932) overflows: failure_test.cpp runs it.
}

TEST(HeaderExamples, Report) {
    EXPECT_EQ(ComposeReport(FailureKind::EInOutError, "ringtest", 0x1A2B, "Invalid numeric input").view(),
              "Exception EInOutError in module ringtest at 00001A2B.\r\nInvalid numeric input.\r\n\r\n");
    EXPECT_EQ(IoErrorMessage(101, false).view(), "Disk full");
    EXPECT_EQ(IoErrorMessage(32, true).view(), "I/O error 32");
}

}  // namespace
}  // namespace console
