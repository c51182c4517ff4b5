// The progress display of the effect environment, as the document model reaches it.
#pragma once

// What shows the progress: the main window's status bar once it exists. The effect framework
// installs its implementation; without one, progress reports go nowhere.
class EnvProgressDisplay {
public:
    virtual ~EnvProgressDisplay() = default;
    // Sets the bar to the percentage and shows or hides it.
    virtual void setProgress(int percent, bool visible) = 0;
};

// Installs the display (not owned; null removes it) and forgets the last percentage shown.
void setEnvProgressDisplay(EnvProgressDisplay* display);
EnvProgressDisplay* envProgressDisplay();

// Shows done x 100 / total per cent. An unchanged percentage does nothing; a percentage below 1 or
// above 99 sets the bar and hides it, any other shows it, so envProgress(0, 1) hides the bar.
// A total of 0 or less shows nothing. Main thread only.
void envProgress(int done, int total);
// envProgress(percent, 100).
void envProgressPercent(int percent);
