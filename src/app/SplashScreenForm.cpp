#include "app/SplashScreenForm.h"

// The splash window itself comes with the start-up sequence; until it exists
// there is nothing to hide.
void HideSplashScreen() {}
