#pragma once
// The wallpaper preview of the options dialog: its layout in the monitor's
// proportions with the calendar area kept inside it, and its picture for the
// page shown. The dialog shows PreviewImage and, on the "Desktop" page,
// copies the tinted CalendarAreaTintBitmap into the calendar area. Main
// thread only.
#include <QImage>
#include <QString>

// The pages whose preview differs (the dialog's first four pages).
enum class TOptionsPage { General, Desktop, Calendar, Fonts };

struct TOptionsPreview
{
    // The width of the panel that the frame is centred in; the dialog sets it.
    int PanelWidth = 0;
    // The picture surface's margins inside its frame.
    int FrameMarginLeft = 2, FrameMarginRight = 2;
    // The frame's left and width.
    int FrameLeft = 0, FrameWidth = 0;
    // PreviewImage (and the surface showing it); the width is 0 until laid out.
    int PreviewHeight = 240, PreviewWidth = 0;
    // CalendarAreaPB's largest size.
    int AreaMaxWidth = 0, AreaMaxHeight = 0;
    bool CalendarAreaVisible = true;
    // The page the dialog shows; the dialog keeps it up to date.
    TOptionsPage ShownPage = TOptionsPage::General;
    QImage PreviewImage;
    QImage CalendarAreaTintBitmap;
};
TOptionsPreview& OptionsPreview();

// Sizes the preview to the proportions of the monitor that carries the
// calendar (the primary unless the dialog chose the other of exactly two),
// limits the calendar area to it, with placeDefault moves the area to its
// default place (vertically centred, near the right edge), keeps the area
// inside the preview and saves it when it moved.
void LayoutOptionsPreview(bool placeDefault);

// Paints the preview for the page from the dialog's values: the background
// of the monitor the dialog chose, on "General" with the calendar, scaled
// down smoothly (Lanczos3; a plain stretch should that fail); on "Desktop"
// the tinted copy is made, on "Calendar" and "Fonts" the real-size sample is
// drawn on the small picture.
void RenderOptionsPreview(const QString& path, TOptionsPage page);

// The preview mixed with yellow, pixel by pixel (24 bits per pixel).
QImage TintCalendarArea(const QImage& preview);
