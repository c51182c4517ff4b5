// The rules of the start-up offers: when the recommendation question and the update reminder come.
#pragma once
#include "libs/GCL/GString.h"

#include <cstdint>

namespace startrules {

// Seconds after which the update reminder comes again: 30 days.
inline constexpr std::int64_t kReminderInterval = 2592000;

// The recommendation is asked at every seventh start.
inline bool recommendationDue(int startCount) { return startCount > 0 && startCount % 7 == 0; }
// The reminder is due when the stored time (whole seconds since 1970; a text that is no number
// reads as 0) lies more than 30 days before now; an empty stored time never makes it due.
bool updateReminderDue(std::int64_t now, const GString& lastUpdateDate);
// The upgrade offer at a start or an exit: n the start count (this start included), d the delay,
// f the frequency (0 counts as 1). The first offer comes at start d + 1, then every f-th; a
// negative delay or frequency switches it off.
bool upgradeOfferDue(int startCount, int delay, int frequency);
// "\n" written as a backslash and an n stands for a line break in the installation texts.
GString expandLineBreaks(const GString& text);

} // namespace startrules
