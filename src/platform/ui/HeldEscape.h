#pragma once
// Escape closes most of the program's windows, and the X server repeats a
// held key into whichever window has the focus. A window that opens while
// Escape is still down (a key held on past the window it closed, or a
// release the server never got, as a driving tool or a remote session may
// lose it) would close at once, and so would every window after it: no
// command would seem to open anything. A repeated Escape therefore reaches
// only the window the key first went down in; the other windows see Escape
// only when it is pressed anew.

// Installs the filter on the application (once; later calls do nothing).
void KeepHeldEscapeInItsWindow();
