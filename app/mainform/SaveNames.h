// The file name of the copy that a save writes when the user keeps the original.
#pragma once
#include "libs/GCL/GString.h"

namespace savenames {

// The stem (the name without folder and extension) ends with "_pm", compared byte by byte.
bool isCopyName(const GString& path);
// Folder + stem + "_pm" + "." + the old extension as it was written; without an extension,
// folder + stem + "_pm".
GString copyName(const GString& path);

} // namespace savenames
