#pragma once
// Finds the player executable's top-level window on a display, for tests that run the player in a window
// and read it back from the server.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstring>

// The top-level window of class "HalvoPlayer" (the test servers run no window manager), or 0.
inline Window FindPlayerWindow(Display* display)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && found == 0; ++i)
    {
        XClassHint hint = {};
        if (XGetClassHint(display, children[i], &hint))
        {
            if (hint.res_class != nullptr && std::strcmp(hint.res_class, "HalvoPlayer") == 0)
                found = children[i];
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    XFree(children);
    return found;
}
