// Texts of the string table with one argument put in.
#pragma once
#include "libs/GCL/GString.h"

// The text with the first "%s" replaced by the argument; the string table is a file the user can
// edit, so it is never used as a printf format.
GString withArgument(const GString& text, const GString& argument);
// The string-table text of the id with the product title in place of its "%s"; empty when the
// text or the title is empty.
GString withProductTitle(int textId, bool withMaker, bool withVersion);
