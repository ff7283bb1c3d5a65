#pragma once
// The splash window shown while the program starts.

// Hides the splash window when it exists and is visible. Message boxes raised
// during start-up call it first, so no box hides behind the splash.
void HideSplashScreen();
