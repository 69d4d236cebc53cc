// JUCE 7.0.5 sets window properties through atoms it only looks up, never creates.
// On a bare virtual display (no window manager) some of them do not exist yet, and a
// window then draws an X protocol error, which ends a process that is not a JUCE
// application. A window manager creates these atoms; the GUI and host tests create
// them before JUCE opens the display, and keep their connection (so the atoms) alive.

#include <X11/Xlib.h>

#include <cstdio>

namespace
{
/** Xlib's default handler ends the process on any protocol error. A host installs its
    own; so do these tests, so that a stray error from a window JUCE opens is reported
    and the test goes on to check what it checks. */
int reportXError (Display* display, XErrorEvent* event)
{
    char text[256] = {};
    XGetErrorText (display, event->error_code, text, (int) sizeof (text));
    std::fprintf (stderr, "X error ignored: %s (request %d)\n", text, (int) event->request_code);
    return 0;
}

struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        XSetErrorHandler (reportXError);

        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;

        static const char* const names[] = {
            "WM_PROTOCOLS",
            "WM_TAKE_FOCUS",
            "WM_DELETE_WINDOW",
            "WM_CHANGE_STATE",
            "WM_STATE",
            "_NET_WM_PING",
            "_NET_WM_USER_TIME",
            "_NET_ACTIVE_WINDOW",
            "_NET_WM_PID",
            "_NET_WM_WINDOW_TYPE",
            "_NET_WM_WINDOW_TYPE_COMBO",
            "_NET_WM_WINDOW_TYPE_NORMAL",
            "_NET_WM_STATE",
            "_NET_WM_STATE_HIDDEN",
            "_NET_WM_STATE_FULLSCREEN",
            "_NET_WM_STATE_ABOVE",
            "_NET_WM_STATE_SKIP_TASKBAR",
            "_NET_WM_ALLOWED_ACTIONS",
            "_NET_WM_ACTION_RESIZE",
            "_NET_WM_ACTION_FULLSCREEN",
            "_NET_WM_ACTION_MINIMIZE",
            "_NET_WM_ACTION_CLOSE",
            "_NET_FRAME_EXTENTS",
            "_NET_WORKAREA",
            "_MOTIF_WM_HINTS",
        };

        for (const auto* name : names)
            XInternAtom (display, name, False);
        XSync (display, False);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

    Display* display = nullptr;
};

const WindowManagerAtoms atoms;
} // namespace
