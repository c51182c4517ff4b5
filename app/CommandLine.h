// The command line of the editor: splitting it into arguments and handing them to a main window
// as copy-data requests.
#pragma once
#include "libs/GCL/GString.h"
#include "platform/vcl/VclTypes.h"

// Splits the command line (without the program's path). A line that names an existing file or
// folder as a whole is one argument; otherwise a blank outside double quotes ends a piece, the
// quotes are dropped, two blanks give an empty piece and the rest after the last blank (maybe
// empty) is the last piece. An empty line gives none.
void splitCommandLine(const GString& commandLine, GStringVector& arguments);

// Sends the arguments to the window as requests, one at a time and in order, each handled before
// the next goes: by the first argument's switch ("-dvdlayoutbackground", "-dvdlayout", "-assi",
// "-skineditor", "-templateeditor", "-p", any letter case) or, without one, a request 1 for every
// argument. Arguments that do not fit the switch send nothing; a path that does not fit its field
// is skipped (codes 1, 2, 10) or stops its request (codes 3, 4, 5, 11). A relative path is sent
// made absolute from this process's current folder, as the receiver's is another (captions and
// empty paths go as they are). Nothing for window 0 or no arguments. Answers the paths not sent
// because they do not fit a request, for reportPathsTooLong.
GStringVector forwardCommandLine(HWND window, const GStringVector& arguments);

// The path forwardCommandLine sends first to be opened as a picture (request 1, made absolute),
// when it sends one: empty for a switch's arguments, no arguments, or a path that does not fit.
GString firstPictureToOpen(const GStringVector& arguments);

// Tells the user of each path a start could not hand over because it is too long.
void reportPathsTooLong(const GStringVector& paths);

// The command line of a program started with argv: the arguments after the program's path,
// joined by blanks, each holding a blank (or empty) in double quotes, so that splitCommandLine
// gives them back (double quotes inside an argument are lost, as on the system). For the
// registration switches, which only the whole line makes; the arguments themselves are
// argumentsOf's.
GString commandLineOf(int argc, const char* const* argv);
// The arguments after the program's path, each as the system handed it over: quotes, blanks and
// every other byte stay as they are.
GStringVector argumentsOf(int argc, const char* const* argv);
