#pragma once
// The wallpaper changer: when the background is a picture folder and the
// changer is on, the main window's one-second timer calls
// ChangeToNextFolderPicture once ChangerTime is due; each step installs the
// next usable picture of the folder list and schedules the next step.
// Main thread only.
#include <QString>

class TFolderPictureList;
class TOptionValues;

// ChangerTime's "not set": the first step then comes at the first tick.
inline constexpr double ChangerTimeNotSet = -700000.0;

// Set while a changer step runs; the timer starts no step while it is set.
extern bool WallpaperChangerBusy;

// What a step asks of the options dialog, registered for the dialog while it
// exists; with none registered a step asks nothing. (The wallpaper itself is
// rebuilt through the desktop calendar's registered IDesktopWallpaper, with
// the path it gives for the dialog's values.)
class IChangerOptionsView
{
public:
    virtual ~IChangerOptionsView() = default;
    // Redraws the options preview for the picture on the dialog's page.
    virtual void RenderOptionsPreview(const QString& picturePath) = 0;
    // Disables the options dialog's Apply button.
    virtual void DisableApplyButton() = 0;
};
IChangerOptionsView* ChangerOptionsView();
// Registers a view (null: none). A view that goes away clears its own
// registration with ClearChangerOptionsView.
void SetChangerOptionsView(IChangerOptionsView* view);
// Clears the registration when it is this view's.
void ClearChangerOptionsView(const IChangerOptionsView* view);

// One changer step over the list and its option values: the next picture
// after the current one (wrapping, at most one round) whose file exists and
// that did not fail to load becomes the current picture, the next step is
// scheduled, the wallpaper rebuilt (calendar drawn, no repeat), the preview
// redrawn and the background values saved. With no
// current name, fewer than two pictures or no other usable picture the
// changer switches itself off (EnableRotation) and the values are saved.
void ChangeToNextFolderPicture(TFolderPictureList& list);
// The same on FolderPictureList; nothing while none is installed.
void ChangeToNextFolderPicture();

// Sets ChangerTime to the next due time: RotationValue units (RotationValue,
// RotationValueType: seconds, minutes, hours, days) after ChangerTime, or after now
// when it is not set, with the time of day cut down to the unit; when that
// is not later than now, the same from now. It reaches the registry with the
// caller's next save.
void ComputeNextPictureChangeTime(TOptionValues& values);
// The same on the values of FolderPictureList; nothing while none is installed.
void ComputeNextPictureChangeTime();
