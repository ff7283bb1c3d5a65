#pragma once
// Hands the memory that start-up used and freed back to the system, once,
// before the program settles into its event loop.
void TrimWorkingSet();
