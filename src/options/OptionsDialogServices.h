#pragma once
// What the options dialog uses of the libraries above it: the desktop
// calendar's preview, wallpaper and picture-folder list, and the main window's
// grid columns and list fonts. The options library sits below them, so they
// fill this table (InstallOptionsDialogServices in options/desktop); a service
// left empty does nothing.
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

struct TOptionsDialogServices
{
    // The preview in the monitor's proportions; with placeDefault the calendar
    // area goes to its default place.
    std::function<void(bool placeDefault)> LayoutPreview;
    // Renders the preview for a tab (0 General, 1 Desktop, 2 Calendar, 3 Fonts).
    std::function<void(const QString& picturePath, int tab)> RenderPreview;
    std::function<QImage()> PreviewImage;
    std::function<QImage()> TintedPreview;
    // The preview's size and the calendar area's largest size.
    std::function<QSize()> PreviewSize;
    // The background picture from the dialog's values (true) or the saved ones.
    std::function<QString(bool fromDialog)> BackgroundPicturePath;
    std::function<void(const QString& path, bool drawCalendar)> BuildWallpaper;
    std::function<void()> ComputeNextPictureChangeTime;

    // The picture-folder list: an object that emits ListRebuilt() and
    // ThumbnailReplaced(int), its entries' names and thumbnails, and the stop
    // of its thumbnail thread (waited for).
    std::function<QObject*()> FolderList;
    std::function<QStringList()> FolderPictureNames;
    std::function<QImage(int index)> FolderThumbnail;
    std::function<void()> StopThumbnails;
    std::function<bool()> ThumbnailsRunning;

    std::function<void(bool mainGrid, bool dayPopup)> ApplyGridColumns;
    std::function<void()> ApplyListFonts;
    // Starts the main window's update check timer unless it runs already; OK
    // and Apply call it when the automatic check is on and has not run today.
    std::function<void()> EnableUpdateTimer;
};
TOptionsDialogServices& OptionsDialogServices();
