#pragma once

#include <xcb/xcb.h>

// The app's connection to the X server, or null when it runs on another
// platform (Wayland, offscreen) or before the application exists.
xcb_connection_t* x11Connection();
