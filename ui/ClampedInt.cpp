// Reading a whole number from an edit field.
#include "ui/ClampedInt.h"

#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <string>

namespace {

// A decimal integer with an optional sign and nothing else; however many digits, the value is
// held within the range of long long, which is far beyond any field's range.
bool parseInteger(const std::string& text, long long& value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i == text.size())
        return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        if (v < INT64_MAX / 10)
            v = v * 10 + (text[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

void rewrite(TCustomEdit& edit, int value)
{
    edit.SetText(std::to_string(value));
    edit.SetModified(true);
}

} // namespace

bool readClampedInt(TCustomEdit& edit, int& value, int minimum, int maximum, int fallback)
{
    const std::string text = edit.Text();
    long long number = 0;
    if (text.empty() || text == "-" || text == "-0") {
        number = 0;
    } else if (!parseInteger(text, number)) {
        value = fallback;
        rewrite(edit, fallback);
        return edit.Modified();
    }
    if (number < minimum) {
        value = minimum;
        rewrite(edit, minimum);
    } else if (number > maximum) {
        value = maximum;
        rewrite(edit, maximum);
    } else {
        value = int(number);
    }
    return edit.Modified();
}
