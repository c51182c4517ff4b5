// Windows of the program on an X server use the screen's default colormap.
#pragma once

// Qt gives every window it creates on X11 a colormap of its own, even when the window uses the
// screen's default visual. Tools that read the screen window by window (xwd, import and other
// screen captures that handle several visuals) group windows by visual and colormap and read
// each group through its first window: a second top-level window of the program (a dialog, a
// menu) then comes out black where it covers the first. Windows of the default visual are moved
// to the default colormap as they are created, which shows the same pixels (a true-colour
// colormap maps them the same way) and lets those tools read the screen as it is.
// Does nothing on other platforms; called once, after the application object is made.
void useDefaultColormapOnX11();
