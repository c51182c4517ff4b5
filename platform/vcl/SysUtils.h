// Number conversions as the VCL makes them: the user's decimal separator for floating point,
// EConvertError for a text that is no number.
#pragma once
#include <stdexcept>
#include <string>

class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The decimal separator of floating-point texts: the user's locale's at start ('.' when the
// locale's is not a single ASCII character). Programs and tests may set it.
extern char DecimalSeparator;

enum TFloatFormat { ffGeneral, ffExponent, ffFixed };

// ffFixed: rounded to precision significant digits and to digits decimals, written with digits
// decimals; a number with more integer digits than precision is written in ffGeneral instead.
// ffGeneral: the shortest of plain and scientific form with precision significant digits, no
// trailing zeros, at least digits exponent digits. ffExponent: d.ddd (precision digits) E+ddd.
std::string FloatToStrF(long double value, TFloatFormat format, int precision, int digits);
// Blanks around the number are allowed; the decimal separator is DecimalSeparator; an exponent
// may follow. Throws EConvertError for any other text.
long double StrToFloat(const std::string& text);
// A decimal (or "$" hexadecimal) 32-bit integer with an optional sign and blanks around it.
// Throws EConvertError for any other text or a number out of range.
int StrToInt(const std::string& text);

// C's "%G" (six significant digits, "E" exponent form for large and small values, no trailing
// zeros), always with "." whatever the locale.
std::string FormatG(double value);
