// Exits with 0 when no X client holds the pointer grabbed, 1 when one does
// (2 without a display). A click made while another client holds the
// pointer goes to that client: the window manager and the toolkit grab it
// for a few milliseconds around a window closing and another taking the
// focus, which a user's hand is never quick enough to meet, but xdotool is.
#include <X11/Xlib.h>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    const int grab = XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync, GrabModeAsync, None,
                                  None, CurrentTime);
    if (grab == GrabSuccess) XUngrabPointer(display, CurrentTime);
    XCloseDisplay(display);
    return grab == GrabSuccess ? 0 : 1;
}
