/*
 * Sizes the options preview to the monitor's proportions, keeps the calendar area inside it and
 * paints its picture for the page shown. Layout and painting share the one TOptionsPreview object:
 * the layout sets PreviewWidth, which painting needs as its target size and requests itself while
 * it is still 0. Both read the dialog's values and do nothing while the dialog does not exist.
 * Results are left in the shared object for the dialog to show.
 */
#include "desktop/OptionsPreview.h"

#include "app/settings/RegistryFunctions.h"
#include "options/OptionSettings.h"
#include "desktop/BackgroundPicture.h"
#include "desktop/MonthRenderer.h"
#include "desktop/DesktopMonth.h"
#include "desktop/Resample.h"
#include "options/OptionsForm.h"

#include <cstdint>
#include <algorithm>
#include <exception>

TOptionsPreview& OptionsPreview()
{
    static TOptionsPreview preview;
    return preview;
}

void LayoutOptionsPreview(bool placeDefault)
{
    if (!OptionsFrm) return;
    TOptionValues& v = OptionsFrm->Values;
    TOptionsPreview& p = OptionsPreview();
    const bool onPrimary = DesktopMonitors().size() != 2 || v.ShowOnPrimaryMonitor;
    const std::optional<MonitorInfo> monitor = FindMonitor(onPrimary);
    if (!monitor || monitor->geometry.height() <= 0) return;

    const float r = float(monitor->geometry.width()) / float(monitor->geometry.height());
    // Truncated, not rounded: a 1920 x 1080 monitor gives 240 x 1.778 = 426.67, so 426, and a
    // frame 430 wide with the default margins.
    const int pw = int(float(p.PreviewHeight) * r);
    p.FrameWidth = pw + p.FrameMarginLeft + p.FrameMarginRight;
    p.FrameLeft = (p.PanelWidth - p.FrameWidth) / 2;
    p.PreviewWidth = pw;
    p.AreaMaxHeight = p.PreviewHeight;
    p.AreaMaxWidth = pw;

    TAreaBox& area = v.CalendarAreaPB;
    const TAreaBox before = area;
    // The area never grows past its largest size.
    area.Width = std::min(area.Width, p.AreaMaxWidth);
    area.Height = std::min(area.Height, p.AreaMaxHeight);
    if (placeDefault) {
        area.Top = (p.PreviewHeight - area.Height) / 2;
        // The right gap is one and a half times the top gap: an area of 200 x 180 in a 426 x 240
        // preview gets top 30 and left 426 - 200 - 45 = 181. A wide, low area can come out
        // negative here, which the limit to 0 below catches.
        area.Left = int(pw - area.Width - 1.5 * area.Top);
    }
    area.Left = std::max(area.Left, 0);
    area.Top = std::max(area.Top, 0);
    // Stored sides can be anything: the sums are taken in 64 bits so that a
    // huge side is pulled back onto the monitor instead of wrapping around.
    if (int64_t(area.Left) + area.Width > pw) {
        area.Left = pw - area.Width;
        if (area.Left < 0) {
            area.Left = 0;
            area.Width = pw;
        }
    }
    if (int64_t(area.Top) + area.Height > p.PreviewHeight) {
        area.Top = p.PreviewHeight - area.Height;
        if (area.Top < 0) {
            area.Top = 0;
            area.Height = p.PreviewHeight;
        }
    }
    // Compared with the area as it came in, so a layout that changes nothing writes nothing; a
    // changed size counts as well as a move.
    if (area.Left != before.Left || area.Top != before.Top || area.Width != before.Width ||
        area.Height != before.Height)
        SaveCalendarArea(v);
}

QImage TintCalendarArea(const QImage& preview)
{
    // In this format the bytes of a pixel are red, green, blue, which the blending below relies
    // on: the first two go towards 255, the third towards 0.
    QImage tint = preview.convertToFormat(QImage::Format_RGB888);
    const int width = tint.width(), height = tint.height(); // calls into Qt: asked once
    for (int y = 0; y < height; ++y) {
        uchar* line = tint.scanLine(y);
        for (int x = 0; x < width; ++x) {
            uchar* px = line + 3 * x;
            px[0] = uchar(BlendChannel(px[0], 255, 200));
            px[1] = uchar(BlendChannel(px[1], 255, 200));
            px[2] = uchar(BlendChannel(px[2], 0, 200));
        }
    }
    return tint;
}

void RenderOptionsPreview(const QString& path, TOptionsPage page)
{
    if (!OptionsFrm) return;
    TOptionValues& v = OptionsFrm->Values;
    TOptionsPreview& p = OptionsPreview();
    const bool onSecondary = !v.ShowOnPrimaryMonitor && DesktopMonitors().size() == 2;
    QImage bitmap;
    RenderBackgroundPicture(bitmap, path, true, FindMonitor(!onSecondary));
    if (bitmap.isNull()) return;
    // Drawn before the shrink, so the calendar gets smaller with the background; the sample
    // further down is drawn after it and keeps its real size.
    if (page == TOptionsPage::General) RenderDesktopCalendar(bitmap, TMonthRenderMode::Preview, true);

    if (p.PreviewWidth <= 0) LayoutOptionsPreview(false);
    const QSize size(p.PreviewWidth, p.PreviewHeight);
    // The layout returns early without a usable monitor and then leaves the width at 0.
    if (size.isEmpty()) return;
    QImage small;
    try {
        small = Strecth(bitmap, size, TResampleFilter::Lanczos3, 3.0);
    } catch (const std::exception&) {
        small = bitmap.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    // Frees the full-size picture, which is no longer needed once the small one exists.
    bitmap = QImage();

    if (page == TOptionsPage::Desktop)
        p.CalendarAreaTintBitmap = TintCalendarArea(small);
    else if (page == TOptionsPage::Calendar || page == TOptionsPage::Fonts)
        RenderDesktopCalendar(small, TMonthRenderMode::Sample, true);
    p.PreviewImage = small;
}
