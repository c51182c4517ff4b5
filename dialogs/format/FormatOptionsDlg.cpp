// Reading the option set of a format option dialog.
#include "dialogs/format/FormatOptionsDlg.h"

#include "libs/GCL/GParamSet.h"

int FormatOptionsDlg::ReadInt(const char* key, int fallback) const
{
    int32_t v = fallback;
    return options_.getInt(key, v) ? v : fallback;
}

bool FormatOptionsDlg::ReadBool(const char* key, bool fallback) const
{
    bool v = fallback;
    return options_.getBool(key, v) ? v : fallback;
}
