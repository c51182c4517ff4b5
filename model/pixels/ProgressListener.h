// Progress reports of long operations, mapped into a part of the main window's progress display.
#pragma once

#include <cstdint>

// What a long operation reports to: the number of steps, then the steps done, then the end.
class GProgressListener {
public:
    virtual ~GProgressListener() = default;
    virtual void begin(uint32_t total) = 0;
    virtual void step(uint32_t done) = 0;
    virtual void end() = 0;
};

// Shows the steps of one operation as the percentage range from..to of the progress display, so
// that several operations in a row can share one bar.
class ProgressListener : public GProgressListener {
public:
    ProgressListener() = default;
    void setRange(int from, int to);

    void begin(uint32_t total) override;
    // Shows (done x (to - from)) / total + from when that differs from the last value shown.
    void step(uint32_t done) override;
    // Hides the bar when this range ends at 100; otherwise the next operation takes over.
    void end() override;

private:
    int32_t from_ = 0;
    int32_t to_ = 100;
    uint32_t total_ = 0;
    int32_t last_ = 0;
};
