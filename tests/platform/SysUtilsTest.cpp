// Number conversions as the VCL makes them, and C's "%G" whatever the locale.
#include "platform/vcl/SysUtils.h"

#include <gtest/gtest.h>

namespace {

// Sets the decimal separator for a scope.
struct Separator {
    // The constructor saves the global DecimalSeparator before replacing it, and the destructor
    // puts it back. Nested scopes therefore unwind in reverse order, and later tests see the
    // separator they had before.
    explicit Separator(char c) : saved(DecimalSeparator) { DecimalSeparator = c; }
    ~Separator() { DecimalSeparator = saved; }
    char saved;
};

// FloatToStrF with precision 4 and 2 digits rounds to 4 significant digits first, then prints 2
// decimals. So 1234.5 becomes 1235, giving "1235.00", and 999.96 becomes 1000, giving "1000.00".
// 12345.678 has 5 integer digits, more than the precision, so it switches to exponent form
// "1.235E04". -0.001 rounds to zero and loses its sign.
TEST(SysUtils, FloatToStrFFixedRoundsToPrecisionThenDecimals)
{
    Separator dot('.');
    struct Case {
        long double value;
        const char* text;
    } cases[] = {
        {0, "0.00"},       {80, "80.00"},     {1.23456L, "1.23"}, {12.3456L, "12.35"}, {-2.5L, "-2.50"},
        {999.96L, "1000.00"}, {0.004L, "0.00"}, {-0.001L, "0.00"}, {1234.5L, "1235.00"},
        {12345.678L, "1.235E04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToStrF(c.value, ffFixed, 4, 2), c.text);
    }
    // The comma scope is destroyed before the dot scope, so the comma applies only to the last
    // check, where it replaces the dot in the output.
    Separator comma(',');
    EXPECT_EQ(FloatToStrF(12.5L, ffFixed, 4, 2), "12,50");
}

TEST(SysUtils, StrToFloatReadsTheUsersSeparatorOnly)
{
    Separator comma(',');
    EXPECT_DOUBLE_EQ(double(StrToFloat(" 12,5 ")), 12.5);
    EXPECT_DOUBLE_EQ(double(StrToFloat("-1,5e2")), -150.0);
    EXPECT_DOUBLE_EQ(double(StrToFloat("+3")), 3.0);
    for (const char* bad : {"12.5", "", "-", "abc", "1,2,3", "1e", "inf", "nan", "0x10", "1 2"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(StrToFloat(bad), EConvertError);
    }
}

TEST(SysUtils, StrToIntReadsDecimalAndHexWithinThirtyTwoBits)
{
    EXPECT_EQ(StrToInt("250"), 250);
    EXPECT_EQ(StrToInt(" -17 "), -17);
    // A leading "$" reads the digits as hex: 1F is 31. 2147483648 is one past the largest 32-bit
    // int, so it throws.
    EXPECT_EQ(StrToInt("$1F"), 31);
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    for (const char* bad : {"", "-", "abc", "1.5", "2147483648", "12a", "\xC4\xB1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(StrToInt(bad), EConvertError);
    }
}

TEST(SysUtils, FormatGIsCsGeneralFormatWithADot)
{
    // FormatG ignores the comma set here and always writes a dot. 1234567 has 7 digits, beyond
    // %G's 6 significant digits, so it becomes 1.23457E+06.
    Separator comma(',');
    EXPECT_EQ(FormatG(0), "0");
    EXPECT_EQ(FormatG(0.5), "0.5");
    EXPECT_EQ(FormatG(100), "100");
    EXPECT_EQ(FormatG(1234567), "1.23457E+06");
    EXPECT_EQ(FormatG(0.00001), "1E-05");
    EXPECT_EQ(FormatG(-12.25), "-12.25");
}

} // namespace
