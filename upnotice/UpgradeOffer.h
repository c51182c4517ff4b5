// The upgrade-offer program: reads the editor's request from the upgrade block and lets the offer
// library show the offer.
#pragma once
#include "libs/GCL/GFileName.h"

#include <cstdint>

// The descriptor on which the editor hands the program the write end of a pipe; closing it tells
// the editor that the request was read and the block cleared.
inline constexpr int kReadyDescriptor = 3;

// The whole run: opens the block (a block this process had to create means nobody asked), reads
// and clears the request, tells the editor, and shows the offer. Answers the exit code, 0.
int runUpgradeOffer();

// The text a mode hands the library; null for a mode that is none of 0, 1, 2.
const char* upgradeModeText(std::int32_t mode);

// Loads the offer library from folder (ending with "/") and calls its export with folder +
// "tavix.ini", the mode's text, folder, "" and the window. False when the library or its export
// is missing or the mode is unknown (nothing is called then); result holds the library's answer.
bool showUpgradeOffer(const GFileName& folder, int& result, std::int32_t mode, std::uint32_t window);
