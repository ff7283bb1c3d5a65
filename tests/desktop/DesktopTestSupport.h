#pragma once
// Helpers of the desktop calendar tests: the fixed test font, colours of
// Format_RGB888 pixels, the golden-image comparison, and fakes of what the
// desktop calendar asks of the layers above it.
#include "desktop/DesktopMonth.h"
#include "desktop/DesktopClicks.h"
#include "platform/core/TColor.h"

#include <QFontDatabase>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace desktoptest {

// DejaVu Sans from the Debian package, so text looks the same on every
// machine that runs the tests. Returns its family name.
inline QString TestFontFamily()
{
    static const QString family = [] {
        const char* dir = "/usr/share/fonts/truetype/dejavu/";
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(dir) + "DejaVuSans.ttf");
        QFontDatabase::addApplicationFont(QString::fromLatin1(dir) + "DejaVuSans-Bold.ttf");
        return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    }();
    return family;
}

// A pixel of a Format_RGB888 image as $00BBGGRR.
inline TColor PixelColor(const QImage& image, int x, int y)
{
    const uchar* p = image.constScanLine(y) + 3 * x;
    return RGBColor(p[0], p[1], p[2]);
}

inline QImage SolidImage(int w, int h, TColor color)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(ToQColor(color));
    return image;
}

// The blend of two colours, channel by channel, as the painters define it.
inline int Mix(int x, int y, int w) { return (w * x + (255 - w) * y) >> 8; }
inline TColor MixColor(TColor x, TColor y, int w)
{
    return RGBColor(Mix(GetRValue(x), GetRValue(y), w), Mix(GetGValue(x), GetGValue(y), w),
                    Mix(GetBValue(x), GetBValue(y), w));
}

// Compares the image with tests/data/desktop/<name>.png pixel for pixel.
// With MORVANTA_UPDATE_GOLDEN=1 the image is written as the new golden file
// instead. On a mismatch the image is written beside the test program as
// <name>.actual.png for inspection.
void ExpectMatchesGolden(const QImage& image, const QString& name);

// The program's desktop calendar replaced by a fresh one (no month, no
// services) for the scope, and put back after it.
class ScopedDesktopCalendar
{
public:
    ScopedDesktopCalendar() : m_saved(std::exchange(DesktopCalendar(), TDesktopCalendar{})) {}
    ~ScopedDesktopCalendar() { DesktopCalendar() = m_saved; }
    ScopedDesktopCalendar(const ScopedDesktopCalendar&) = delete;
    ScopedDesktopCalendar& operator=(const ScopedDesktopCalendar&) = delete;

private:
    TDesktopCalendar m_saved;
};

// A wallpaper pipeline that records what it is asked.
class FakeDesktopWallpaper : public IDesktopWallpaper
{
public:
    struct Rebuild
    {
        QString path;
        bool drawCalendar, repeatWhenNoPicture;
    };
    QString Path = QStringLiteral("/pictures/saved.jpg");
    std::vector<bool> PathRequests; // fromDialog of each request
    std::vector<Rebuild> Builds;

    QString BackgroundPicturePath(bool fromDialog) override
    {
        PathRequests.push_back(fromDialog);
        return Path;
    }
    void Build(const QString& path, bool drawCalendar, bool repeatWhenNoPicture) override
    {
        Builds.push_back({path, drawCalendar, repeatWhenNoPicture});
    }
};

// A fixed list of monitors.
class FakeMonitorList : public IMonitorList
{
public:
    QList<MonitorInfo> List;
    QList<MonitorInfo> Monitors() const override { return List; }
};

// The main window's side of a double click, recorded.
class FakeClickTarget : public IDesktopClickTarget
{
public:
    struct Shown
    {
        int column, row;
        TDateTime day;
    };
    std::vector<Shown> ShownDays;
    int BroughtToFront = 0;

    void ShowDayEntriesList(int column, int row, TDateTime day) override { ShownDays.push_back({column, row, day}); }
    void BringToFront() override { ++BroughtToFront; }
};

} // namespace desktoptest
