/*
 * Finds, closes and drives windows of another program on the X display. WaitForWindow and
 * RequestClose each open a short-lived Connection, which ignores X errors while it is open, so a
 * window that vanishes mid-request fails no test. PressKey and MovePointer run xdotool through the
 * shell instead, and StayConnected keeps one extra connection for the rest of the process.
 */
#include "XWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace XWindow {

// Windows of the program under test come and go while we look at them: a
// window that vanished between two requests is no error of ours.
static int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// A connection of its own that ignores errors while it is open.
class Connection {
public:
    // Members initialize in declaration order, so the ignoring handler is installed before the
    // display opens. The handler is process-wide, not tied to this connection.
    Connection()
        : previous(XSetErrorHandler(IgnoreErrors)), display(XOpenDisplay(nullptr))
    {
    }
    // The display closes before the old handler comes back, so errors flushed while closing are
    // still ignored.
    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
        XSetErrorHandler(previous);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    XErrorHandler previous;
    Display* display;
};

// Searches depth-first, testing a window's own name before its children's names, and the first
// name containing `name` wins. Returns 0 when nothing matches.
static unsigned long FindWindow(Display* display, Window window, const std::string& name)
{
    char* windowName = nullptr;
    if (XFetchName(display, window, &windowName) && windowName) {
        bool match = std::strstr(windowName, name.c_str()) != nullptr;
        XFree(windowName);
        if (match)
            return window;
    }
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = FindWindow(display, children[i], name);
        if (children)
            XFree(children);
    }
    return found;
}

unsigned long WaitForWindow(const std::string& name, double seconds)
{
    Connection connection;
    Display* display = connection.display;
    if (!display)
        return 0;
    // With seconds of 0 or less the loop never runs and no search is made.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    unsigned long found = 0;
    while (!found && std::chrono::steady_clock::now() < deadline) {
        found = FindWindow(display, DefaultRootWindow(display), name);
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return found;
}

bool RequestClose(unsigned long window)
{
    Connection connection;
    Display* display = connection.display;
    if (!display)
        return false;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    // XSync waits until the server has handled the send, so the event is out and any error has
    // arrived before the connection closes.
    XSync(display, False);
    return sent != 0;
}

bool PressKey(const std::string& keysymName)
{
    std::string command = "xdotool key " + keysymName;
    return std::system(command.c_str()) == 0;
}

bool MovePointer(int x, int y)
{
    std::string command = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y);
    return std::system(command.c_str()) == 0;
}

bool StayConnected()
{
    // Opened on the first call only and never closed; if the first open fails, later calls do not
    // retry it.
    static Display* display = XOpenDisplay(nullptr);
    return display != nullptr;
}

} // namespace XWindow
