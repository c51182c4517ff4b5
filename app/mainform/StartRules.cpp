// The rules of the start-up offers.
#include "app/mainform/StartRules.h"

#include <cstdlib>
#include <string>

namespace startrules {

bool updateReminderDue(std::int64_t now, const GString& lastUpdateDate)
{
    if (lastUpdateDate.isEmpty())
        return false;
    // strtod takes "1000", " 1000.75" and "1e3" alike; the fraction is cut off.
    const double stored = std::strtod(lastUpdateDate.c_str(), nullptr);
    // Non-positive values, NaN and values of 9e15 and above read as 0. For example, "1000" with
    // now at 2593001 gives 2592001, which is above 2592000, so the reminder is due.
    const std::int64_t reference = stored > 0 && stored < 9.0e15 ? std::int64_t(stored) : 0;
    return now - reference > kReminderInterval;
}

bool upgradeOfferDue(int startCount, int delay, int frequency)
{
    if (frequency == 0)
        frequency = 1;
    // With delay 2 and frequency 3, starts 3, 6 and 9 are due: (3-2-1)%3 and (6-2-1)%3 are both 0.
    return frequency > 0 && delay >= 0 && startCount > delay && (startCount - delay - 1) % frequency == 0;
}

GString expandLineBreaks(const GString& text)
{
    std::string s(text.c_str());
    // The search resumes one past the replacement, because the new line break is a single
    // character.
    for (std::size_t at = s.find("\\n"); at != std::string::npos; at = s.find("\\n", at + 1))
        s.replace(at, 2, "\n");
    return GString(s.c_str());
}

} // namespace startrules
