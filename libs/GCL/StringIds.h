// Ids of the program's own texts that the string table holds from 50480 up. Ids below 50480 are
// named where they are used; each text here has one named constant, so that a test can check that
// every entry of strings.txt above 50479 is one of these.
//
// Blocks by area keep additions apart:
//   50480..50599 windows, menus and input
//   50600..50639 start-up and the single instance
//   50640..50719 effects
//   50720..50759 colours and gradients
//   50760..50799 browsing controls
//   50800..50849 companion programs
//   50850..       later areas, in blocks of 50
#pragma once

namespace StrId {
// Browsing controls (50760..50799).
constexpr int ShellComputer = 50760;     // the computer's item in the folder tree
constexpr int ShellFileSystem = 50761;   // the file system's root among the volumes
} // namespace StrId
