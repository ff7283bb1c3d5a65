#pragma once
// Fills the options dialog's services (OptionsDialogServices) from the
// desktop calendar and the main window, and makes the options window the
// wallpaper changer's view of the dialog. Called once the options window
// exists, before the desktop calendar is set up.
void InstallOptionsDialogServices();
