// The usage log as the lower subsystems count their events into it.
#pragma once

class GString;

// Counts named usage events (the application shell's usage log implements it); the image files
// count "LoadFileFormat..." and "SaveFileFormat..." through it.
class GUsageLog
{
public:
    virtual ~GUsageLog() = default;
    // Increments the counter of the named event, creating it with 1.
    virtual void count(const GString &name) = 0;
};
