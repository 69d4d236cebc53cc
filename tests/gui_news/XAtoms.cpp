// A bare X server (Xvfb, no window manager) lacks the window-manager atoms that JUCE
// looks up "if they exist" and then sets anyway, which ends the process with BadAtom.
// JUCE reads the atoms once, when the message manager starts (before any test), so
// they are created from a static initialiser, before main.

#include <X11/Xlib.h>

namespace
{
struct CreateWindowManagerAtoms
{
    CreateWindowManagerAtoms()
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return; // no display: the GUI tests fail on their own

        static const char* const names[] = {
            "KWM_WIN_DECORATION", "WM_CHANGE_STATE", "WM_DELETE_WINDOW", "WM_PROTOCOLS", "WM_STATE", "WM_TAKE_FOCUS",
            "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_MOTIF_WM_HINTS", "_NET_ACTIVE_WINDOW", "_NET_FRAME_EXTENTS",
            "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_RESIZE",
            "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ICON", "_NET_WM_PID", "_NET_WM_PING", "_NET_WM_STATE",
            "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_MAXIMIZED_HORZ",
            "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_USER_TIME", "_NET_WM_WINDOW_TYPE",
            "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WORKAREA", "_WIN_HINTS",
        };

        for (const auto* name : names)
            XInternAtom (display, name, False);

        // Kept open for the life of the process: Xvfb forgets its atoms when its last
        // client disconnects, which could happen before JUCE connects.
        XSync (display, False);
    }
};

const CreateWindowManagerAtoms createWindowManagerAtoms;
} // namespace
