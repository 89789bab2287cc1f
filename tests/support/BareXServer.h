#pragma once

#include <dlfcn.h>

namespace quenmara::test
{
// Lets JUCE open real windows on an X server without a window manager, such as the
// one xvfb-run starts.
//
// JUCE looks up a few window-manager atoms (WM_PROTOCOLS, WM_STATE, _NET_WM_STATE
// and the like) only if they already exist, and later passes them to the server
// unchecked. On a bare server nobody has created them, so JUCE sends atom 0 and the
// server answers BadAtom; outside a JUCE application nothing catches that error,
// and Xlib's default handler ends the process. Creating the atoms first removes the
// cause. It must happen before JUCE opens its own display connection (its look-ups
// are made once, then), and the connection stays open for the life of the process,
// because a server whose last client leaves resets and forgets its atoms.
//
// Xlib is loaded at run time, as JUCE itself does, so nothing links against it.
// Returns false where there is no X server to talk to.
inline bool prepareBareXServer()
{
    static const bool prepared = []
    {
        using Display = struct _XDisplay;
        using OpenDisplay = Display* (*) (const char*);
        using InternAtom = unsigned long (*) (Display*, const char*, int);

        auto* xlib = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
        if (xlib == nullptr)
            return false;

        auto openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (xlib, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (::dlsym (xlib, "XInternAtom"));
        if (openDisplay == nullptr || internAtom == nullptr)
            return false;

        auto* display = openDisplay (nullptr);
        if (display == nullptr)
            return false;

        // XInternAtom waits for the server's answer, so each atom exists on return.
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            internAtom (display, name, 0);

        return true; // `display` stays open on purpose
    }();
    return prepared;
}
} // namespace quenmara::test
