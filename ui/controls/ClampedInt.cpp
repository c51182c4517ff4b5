// Reading a clamped integer out of an edit box.
#include "ui/controls/ClampedInt.h"

#include "platform/vcl/StdCtrls.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

void rewrite(TCustomEdit& edit, int value)
{
    edit.SetText(std::to_string(value));
    edit.SetModified(true);
}

} // namespace

bool readClampedInt(TCustomEdit& edit, int& value, int min, int max, int fallback)
{
    const std::string text = edit.Text();
    long long v = 0;
    bool number = true;
    if (!(text.empty() || text == "-" || text == "-0")) {
        const char* begin = text.c_str();
        char* end = nullptr;
        errno = 0;
        v = std::strtoll(begin, &end, 10);
        // Leading blanks or a "+" are not part of what a number field takes.
        number = end != begin && *end == '\0' && (text[0] == '-' || (text[0] >= '0' && text[0] <= '9'));
        if (number && errno == ERANGE)
            v = text[0] == '-' ? (long long)min - 1 : (long long)max + 1;
    }
    if (!number) {
        value = fallback;
        rewrite(edit, value);
    } else if (v < min) {
        value = min;
        rewrite(edit, value);
    } else if (v > max) {
        value = max;
        rewrite(edit, value);
    } else {
        value = int(v);
    }
    return edit.Modified();
}
