// Message texts by numeric id from the program's string table, and their loaders.
#pragma once
#include <cstdint>

#include "libs/GCL/GFileName.h"

// The string table: a UTF-8 text file, one entry a line, "<id><TAB><text>", where "\n", "\r", "\t"
// and "\\" in the text stand for a line feed, a carriage return, a tab and a backslash (texts that
// hold the items of a list have one item a line, separated by CR LF). Lines that do not start with an
// id and a tab are ignored (comments, blank lines); the first entry of an id counts.
//
// The table is read once, on first use, from "strings.txt" in the program folder. loadStringTable
// reads another file in its place (tests, tools); false when it cannot be read, and the table is
// then empty. Either reads the table as a small file of its own cap: a missing file and anything
// that is not a plain file within the cap (a pipe, a device, a huge file) count as unreadable, at
// once.
[[nodiscard]] bool loadStringTable(const GFileName& path);
// "strings.txt" in the program folder.
GFileName programStringTablePath();
// Reads the program's table unless a table was loaded already; whether the table in use was read.
// The program's start asks first, as nothing can be said in the user's language without it.
[[nodiscard]] bool stringTableRead();

// The text of an id, cut to 1023 characters; a text that is exactly "XXX" stands for "". An id
// without a text (or with an empty one) shows a stop box "LoadRStr(<id>) failed!" under the
// system's error caption and answers "".
GString LoadRStr(int id);
// The same text; an id without a text answers "" and shows nothing.
GString LoadRStrG(int id);
