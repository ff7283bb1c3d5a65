#pragma once
// Shared pieces of the wallpaper pipeline tests: a recording desktop backend,
// a fixture with temporary settings, an options window, a fake monitor list
// and the pipeline's global state put back afterwards, and picture helpers.
#include "app/settings/RegistryFunctions.h"
#include "options/OptionSettings.h"
#include "desktop/DesktopMonth.h"
#include "desktop/DesktopWallpaper.h"
#include "desktop/OptionsPreview.h"
#include "desktop/WallpaperChanger.h"
#include "options/OptionsForm.h"
#include "platform/core/TDateTime.h"
#include "platform/desktop/GSettingsGlue.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryError.h"
#include "platform/ui/MessageBox.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>

namespace wallpapertest {

inline MonitorInfo Monitor(const QRect& geometry, bool primary, const QString& name = QStringLiteral("test"))
{
    return {geometry, geometry, primary, name};
}

// A desktop that keeps what it is told and records every change, with
// whether the rebuild's busy flag was on at that moment.
class FakeWallpaperBackend : public WallpaperBackend
{
public:
    struct Call
    {
        QString what; // "wallpaper" or "colour"
        QString path;
        WallpaperStyle style = WallpaperStyle::Stretch;
        bool span = false;
        TColor color = 0;
        bool busy = false;
    };

    QString Name() const override { return QStringLiteral("fake"); }
    QString CurrentWallpaper() const override { return wallpaper; }
    WallpaperStyle CurrentStyle() const override { return style; }
    bool SetWallpaper(const QString& path, WallpaperStyle s, bool span = false) override
    {
        calls.append({QStringLiteral("wallpaper"), path, s, span, 0, WallpaperState().WallpaperBusy});
        if (refuse) return Fail(QStringLiteral("refused"));
        wallpaper = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
        style = s;
        return true;
    }
    TColor DesktopColor() const override { return color; }
    bool SetDesktopColor(TColor c) override
    {
        calls.append({QStringLiteral("colour"), QString(), WallpaperStyle::Stretch, false, c,
                      WallpaperState().WallpaperBusy});
        color = c;
        return true;
    }
    bool IsOurWallpaper(const QString& path) const override { return SameWallpaperFile(wallpaper, path); }

    int Count(const QString& what) const
    {
        int n = 0;
        for (const Call& c : calls) n += c.what == what;
        return n;
    }

    QString wallpaper;
    WallpaperStyle style = WallpaperStyle::Stretch;
    TColor color = 0x102030;
    bool refuse = false;
    QList<Call> calls;
};

// Temporary settings and program folder, an options window, a fake desktop
// and monitors (one of 1920 x 1080), a preview 384 pixels wide; the month
// shown is July 2024.
class WallpaperFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetRegistryErrorReporter([this](const QString& m) { storeReports << m; });
        m_calendar = std::exchange(DesktopCalendar(), TDesktopCalendar{});
        DesktopCalendar().Shown.ShowDate(QDate(2024, 7, 17));
        DesktopCalendar().MonitorList = &m_monitorList;
        WallpaperState() = {};
        OptionsPreview() = {};
        OptionsPreview().PreviewWidth = 384;
        auto fake = std::make_unique<FakeWallpaperBackend>();
        desktop = fake.get();
        SetDesktopWallpaperBackend(std::move(fake));
        form = std::make_unique<TOptionsFrm>();
        // Colour cells, so the calendar's pixels are plain to find.
        values().ChooseCellMode(2);
        values().ChooseBackgroundMode(0);
        values().BackgroundColor = Background;
        // Scaled by 5 on a 1920-pixel monitor: x 995 to 1840, y 100 to 1065.
        values().CalendarAreaPB.SetBounds(200, 21, 169, 193);
        values().CacheOptionValues();
    }
    void TearDown() override
    {
        form.reset();
        SetDesktopWallpaperBackend(nullptr);
        DesktopCalendar() = m_calendar;
        SetChangerOptionsView(nullptr);
        WallpaperState() = {};
        OptionsPreview() = {};
        SetRegistryErrorReporter({});
    }

    TOptionValues& values() { return form->Values; }

    // Saves the dialog's background values as the options would.
    void saveBackground()
    {
        values().CacheOptionValues();
        ASSERT_TRUE(SaveDesktopBackgroundSettings(values()));
    }

    static int savedInt(const QString& name)
    {
        TRegistry reg;
        EXPECT_TRUE(reg.OpenKeyReadOnly(ProductSubKey(CalendarOptionsSubKey)));
        return reg.ValueExists(name) ? reg.ReadInteger(name) : -12345;
    }
    static QString savedText(const QString& name)
    {
        TRegistry reg;
        EXPECT_TRUE(reg.OpenKeyReadOnly(ProductSubKey(CalendarOptionsSubKey)));
        return reg.ValueExists(name) ? reg.ReadString(name) : QStringLiteral("<missing>");
    }

    static constexpr TColor Background = 0x996633; // $BBGGRR: red 0x33, green 0x66, blue 0x99

    testsupport::ScopedTestHome home;
    ScopedClock clock{TDateTime::FromDateTime(2024, 7, 17, 12, 0)};
    MessageAnswerer boxes;
    QStringList storeReports;
    QList<MonitorInfo> monitors{Monitor(QRect(0, 0, 1920, 1080), true, QStringLiteral("primary"))};
    FakeWallpaperBackend* desktop = nullptr;
    std::unique_ptr<TOptionsFrm> form;

private:
    // The desktop calendar's monitors are the fixture's.
    struct MonitorList : IMonitorList
    {
        explicit MonitorList(const QList<MonitorInfo>& list) : list(list) {}
        QList<MonitorInfo> Monitors() const override { return list; }
        const QList<MonitorInfo>& list;
    };
    MonitorList m_monitorList{monitors};
    TDesktopCalendar m_calendar;
};

// One text key of a GSettings schema (`dir` empty: the system's compiled
// schemas); a failure of the test when it cannot be read or written.
inline std::string GSettingsGet(const std::string& schema, const std::string& dir, const std::string& key)
{
    std::vector<std::string> v;
    const auto status = gsettingsglue::GetStrings(schema, dir, {key}, v);
    EXPECT_TRUE(status.ok) << status.error;
    return v.empty() ? std::string() : v[0];
}
inline void GSettingsSet(const std::string& schema, const std::string& dir, const std::string& key,
                         const std::string& value)
{
    const auto status = gsettingsglue::SetStrings(schema, dir, {{key, value}});
    ASSERT_TRUE(status.ok) << status.error;
}
// A file's path as GNOME's picture keys hold it.
inline std::string PictureUri(const QString& path)
{
    return gsettingsglue::FileNameToUri(QFile::encodeName(path).toStdString());
}

// The file a GNOME picture key's value names.
inline QString PicturePath(const std::string& uri)
{
    return QFile::decodeName(QByteArray::fromStdString(gsettingsglue::UriToFileName(uri)));
}

// GNOME shows our bitmap under a numbered name beside it: the key's value
// names such a file, and it holds our bitmap's bytes.
inline testing::AssertionResult ShowsOurBitmap(const std::string& uri)
{
    const QString shown = PicturePath(uri), ours = ProgramWallpaperPath();
    const QFileInfo info(shown);
    if (info.absolutePath() != QFileInfo(ours).absolutePath() ||
        !info.fileName().contains(QRegularExpression(QStringLiteral("^Morvanta-\\d+\\.bmp$"))))
        return testing::AssertionFailure() << uri << " is no numbered name beside " << ours.toStdString();
    if (testsupport::readFile(shown) != testsupport::readFile(ours))
        return testing::AssertionFailure() << uri << " does not hold what " << ours.toStdString() << " holds";
    return testing::AssertionSuccess();
}

// The numbered bitmaps beside ours ("Morvanta-<n>.bmp", "MorvantaDark-<n>.bmp",
// "MorvantaLight-<n>.bmp"), sorted by name.
inline QStringList NumberedBitmaps()
{
    QStringList names = QFileInfo(ProgramWallpaperPath()).dir().entryList(QDir::Files, QDir::Name);
    return names.filter(QRegularExpression(QStringLiteral("^Morvanta(Dark|Light)?-\\d+\\.bmp$")));
}

inline QColor Pixel(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

// The BMP file's bits per pixel (offset 28 of the file).
inline int BmpBitsPerPixel(const QString& path)
{
    const QByteArray bytes = testsupport::readFile(path);
    if (bytes.size() < 30 || !bytes.startsWith("BM")) return -1;
    return uchar(bytes[28]) | (uchar(bytes[29]) << 8);
}

} // namespace wallpapertest
