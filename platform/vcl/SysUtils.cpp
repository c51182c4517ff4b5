// Number conversions as the VCL makes them.
#include "platform/vcl/SysUtils.h"

#include <QLocale>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Only a single printable ASCII character is taken, so the separator stays one byte that can be
// compared with and appended to the chars of a std::string.
char localeSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point[0].unicode() < 0x80 && point[0].unicode() > 0x20)
        return char(point[0].unicode());
    return '.';
}

// Strips only spaces and tabs; a line break or other blank stays in the text and then fails the
// parse.
std::string trimmed(const std::string& s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.substr(a, b - a);
}

[[noreturn]] void notANumber(const std::string& text, const char* kind)
{
    throw EConvertError("'" + text + "' is not a valid " + kind);
}

// The value in scientific form with `significant` digits: mantissa digits and decimal exponent.
struct Decimal {
    std::string digits;   // significant digits, no leading zeros ("0" for zero)
    int exponent = 0;     // value = 0.d1d2... * 10^exponent
    bool negative = false;
};

// Rounds the digits half away from zero to keep digits (0 or less: to the nearest unit of the
// first place left out).
void roundDigits(Decimal& d, int keep)
{
    // With keep 0 the whole digit string is dropped and only the first digit decides: digits "72",
    // exponent 0 (0.72) becomes "1", exponent 1 (1), while "42" becomes zero.
    if (keep >= int(d.digits.size()))
        return;
    // A negative keep rounds to a place at least ten times the value's leading place, so the
    // result is always zero.
    if (keep < 0) {
        d.digits = "0";
        d.exponent = 1;
        return;
    }
    const bool up = d.digits[std::size_t(keep)] >= '5';
    d.digits.resize(std::size_t(keep));
    if (up) {
        // The carry runs left over nines; when it passes the first digit a new leading 1 raises
        // the exponent: 0.9996 (digits "9996", exponent 0) at keep 3 gives "1000", exponent 1,
        // stripped below to "1", i.e. 1.
        int i = keep - 1;
        for (; i >= 0 && d.digits[std::size_t(i)] == '9'; --i)
            d.digits[std::size_t(i)] = '0';
        if (i >= 0)
            ++d.digits[std::size_t(i)];
        else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    // Trailing zeros carry no value in this form, and zero is always written as digits "0",
    // exponent 1, which the callers test for.
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty() || d.digits == "0") {
        d.digits = "0";
        d.exponent = 1;
    }
}

// The value's decimal digits, rounded half away from zero to `significant` digits.
Decimal toDecimal(long double value, int significant)
{
    Decimal d;
    // The value is narrowed to double, so the digits are those of the nearest double; the sign is
    // dropped for zero so "-0" is never written.
    d.negative = std::signbit(value);
    const double v = std::fabs(double(value));
    if (v == 0) {
        d.digits = "0";
        d.exponent = 1;
        d.negative = false;
        return d;
    }
    // Seventeen digits tell every double apart; rounding is then done on them.
    char buf[64];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 16);
    std::string s(buf, r.ptr);
    const std::size_t e = s.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            d.digits += s[i];
    // The exponent is one more than the scientific one for the 0.d1d2... form: 123.45 gives
    // "1.2345000000000000e+02", digits "12345000000000000", exponent 3.
    d.exponent = std::atoi(s.c_str() + e + 1) + 1;
    roundDigits(d, significant);
    return d;
}

// Pads the exponent with zeros and writes "+" only when asked: (-5, 3, true) gives "E-005", (8, 0,
// false) gives "E8".
std::string exponentText(int exponent, int minDigits, bool plus)
{
    std::string n = std::to_string(std::abs(exponent));
    while (int(n.size()) < minDigits)
        n.insert(n.begin(), '0');
    return std::string("E") + (exponent < 0 ? "-" : (plus ? "+" : "")) + n;
}

std::string general(long double value, int precision, int digits)
{
    Decimal d = toDecimal(value, precision);
    // roundDigits returns early when precision reaches the 17 digits, leaving their trailing
    // zeros, so they are stripped here.
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    std::string out = d.negative ? "-" : "";
    const int n = int(d.digits.size());
    // Scientific form when the integer digits exceed precision or the value is below 0.001: 0.0001
    // (exponent -3) gives "0.0001", 0.00001 gives "1E-5", and 123456789 at precision 7 gives
    // "1.234568E8".
    if (d.exponent > precision || d.exponent < -3) {
        out += d.digits[0];
        if (n > 1)
            out += DecimalSeparator + d.digits.substr(1);
        out += exponentText(d.exponent - 1, digits, false);
    } else if (d.exponent <= 0) {
        out += std::string("0") + DecimalSeparator + std::string(std::size_t(-d.exponent), '0') + d.digits;
    } else {
        // Digits "125", exponent 2 give "12.5"; digits "5", exponent 3 give "500".
        out += d.digits.substr(0, std::size_t(std::min(n, d.exponent)));
        if (n < d.exponent)
            out += std::string(std::size_t(d.exponent - n), '0');
        if (n > d.exponent)
            out += DecimalSeparator + d.digits.substr(std::size_t(d.exponent));
    }
    return out;
}

} // namespace

// Read once at static initialization; later changes of the system locale are not seen unless the
// variable is set.
char DecimalSeparator = localeSeparator();

std::string FloatToStrF(long double value, TFloatFormat format, int precision, int digits)
{
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);
    if (!std::isfinite(double(value)))
        return std::isnan(double(value)) ? "NAN" : (value < 0 ? "-INF" : "INF");
    switch (format) {
    case ffExponent: {
        const Decimal d = toDecimal(value, precision);
        std::string out = d.negative ? "-" : "";
        out += d.digits[0];
        // Zeros pad the mantissa to precision digits: 1.5 at precision 4 gives "1.500E+000", and
        // zero gives "0.000E+000".
        out += DecimalSeparator + d.digits.substr(1) + std::string(std::size_t(precision) - d.digits.size(), '0');
        return out + exponentText(d.digits == "0" ? 0 : d.exponent - 1, std::max(digits, 3), true);
    }
    case ffFixed: {
        // Seventeen digits first, so the integer digit count is known before rounding: 12345.678
        // at precision 4 has exponent 5 and goes to general as "1.235E4".
        Decimal d = toDecimal(value, 17);
        if (d.exponent > precision)
            return general(value, precision, digits);
        // One rounding, to precision significant digits or to the decimals shown, whichever
        // keeps fewer.
        roundDigits(d, std::min(precision, d.exponent + digits));
        std::string out = (d.negative && d.digits != "0") ? "-" : "";
        const int n = int(d.digits.size());
        // Places outside the digits read as '0', giving the zeros after the separator for small
        // values and the padding past the last digit.
        auto digitAt = [&](int i) { return (i >= 0 && i < n) ? d.digits[std::size_t(i)] : '0'; };
        if (d.digits == "0")
            d.exponent = 1;
        if (d.exponent <= 0)
            out += '0';
        for (int i = 0; i < d.exponent; ++i)
            out += digitAt(i);
        if (digits > 0) {
            out += DecimalSeparator;
            for (int i = 0; i < digits; ++i)
                out += digitAt(d.exponent + i);
        }
        return out;
    }
    case ffGeneral:
    default:
        return general(value, precision, digits);
    }
}

long double StrToFloat(const std::string& text)
{
    std::string s = trimmed(text);
    std::size_t at = 0;
    std::string c;
    // A '+' is dropped because std::from_chars accepts no leading plus.
    if (at < s.size() && (s[at] == '+' || s[at] == '-'))
        c += s[at++] == '-' ? "-" : "";
    bool mantissa = false, exponent = false, separator = false;
    for (; at < s.size(); ++at) {
        const char ch = s[at];
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            c += ch;
            mantissa = true;
        } else if (ch == DecimalSeparator && !separator && !exponent) {
            c += '.';
            separator = true;
        } else if ((ch == 'e' || ch == 'E') && mantissa && !exponent) {
            c += 'e';
            exponent = true;
            // "1e" and "1e+" are refused: an exponent sign or letter needs a digit after it.
            if (at + 1 < s.size() && (s[at + 1] == '+' || s[at + 1] == '-'))
                c += s[++at];
            if (at + 1 >= s.size())
                notANumber(text, "floating point value");
        } else {
            notANumber(text, "floating point value");
        }
    }
    if (!mantissa)
        notANumber(text, "floating point value");
    // Parsed as a double, so a value beyond its range such as "1e400" fails here and throws.
    double v = 0;
    const auto r = std::from_chars(c.data(), c.data() + c.size(), v);
    if (r.ec != std::errc() || r.ptr != c.data() + c.size())
        notANumber(text, "floating point value");
    return v;
}

int StrToInt(const std::string& text)
{
    std::string s = trimmed(text);
    bool negative = false;
    std::size_t at = 0;
    if (at < s.size() && (s[at] == '+' || s[at] == '-'))
        negative = s[at++] == '-';
    int base = 10;
    if (at < s.size() && s[at] == '$') {
        base = 16;
        ++at;
    } else if (s.size() > at + 1 && s[at] == '0' && (s[at + 1] == 'x' || s[at + 1] == 'X')) {
        base = 16;
        at += 2;
    }
    // Read in 64 bits so the range check below sees the signed value: "-2147483648" parses as
    // 2147483648, is negated to INT32_MIN and accepted.
    std::int64_t v = 0;
    const char* first = s.data() + at;
    const char* last = s.data() + s.size();
    const auto r = std::from_chars(first, last, v, base);
    if (first == last || r.ec != std::errc() || r.ptr != last)
        notANumber(text, "integer value");
    if (negative)
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        notANumber(text, "integer value");
    return int(v);
}

std::string FormatG(double value)
{
    char buf[64];
    // std::to_chars in general form with precision 6 follows printf's %g and is
    // locale-independent; uppercasing gives 1234567.0 as "1.23457E+06" and infinity as "INF".
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    std::string s(buf, r.ptr);
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
