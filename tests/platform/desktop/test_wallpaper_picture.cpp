// Desktop pictures read as the desktop reads them: GNOME's background XML
// (the size nearest the screen, the slide whose time it is, damaged files)
// and pictures whose name does not tell their format.
#include "platform/desktop/BackgroundXml.h"
#include "platform/desktop/WallpaperPicture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <iostream>

namespace {

// Feeds hand-written background XML and small generated pictures to the parser and the picture
// reader, then compares the file chosen or the pixels read with fixed expectations. The XML tests
// stay in memory: text is parsed first, and a time and screen size then pick one path from the
// result, so the pictures named need not exist. The picture tests write real files to a temporary
// folder, because there the content has to be opened and followed. The last test does the same
// with installed files, and is skipped where they are absent.
const QString SizedXml = QStringLiteral(
    "<?xml version='1.0'?>\n<!-- sizes -->\n<background><static><duration>8640000.0</duration><file>"
    "<size width='1280' height='800'>/p/1280x800.svg</size>"
    "<size width='1280' height='1024'>/p/1280x1024.svg</size>"
    "<size width='1600' height='1200'>/p/1600x1200.svg</size>"
    "<size width='1920' height='1080'>/p/1920x1080.svg</size>"
    "<size width='1920' height='1200'>/p/1920x1200.svg</size>"
    "<size width='3840' height='2160'>/p/3840x2160.svg</size>"
    "</file></static></background>");

// Starts 2024-01-01 00:00:00; a: 100 s, a to b: 20 s, b: 80 s; the show lasts 200 s.
const QString SlideShow = QStringLiteral(
    "<background><starttime><year>2024</year><month>1</month><day>1</day><hour>0</hour><minute>0</minute>"
    "<second>0</second></starttime>"
    "<static><duration>100</duration><file>a.png</file></static>"
    "<transition type='overlay'><duration>20</duration><from>a.png</from><to>/abs/b.png</to></transition>"
    "<static><duration>80</duration><file>/abs/b.png</file></static></background>");

// Counts from the same midnight as SlideShow's starttime, so the argument is the position in the
// show; a negative one lies before the start.
QDateTime ShowTime(int seconds) { return QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(seconds); }

// Parses and picks in one step. The base folder "/folder" shows in the result whether a relative
// name was joined to it: a.png becomes /folder/a.png, while /abs/b.png stays as it is.
QString ShownIn(const QString& xml, const QDateTime& now, const QSize& screen)
{
    const std::optional<BackgroundXml> show = ParseBackgroundXml(xml.toUtf8(), QStringLiteral("/folder"));
    // The marker keeps a refused parse apart from a parsed show that yields an empty path.
    return show ? BackgroundXmlPictureAt(*show, now, screen) : QStringLiteral("<none>");
}

} // namespace

TEST(BackgroundXml, PicksTheSizeAndTheSlideTheDesktopShows)
{
    struct Case
    {
        const char* name;
        QString xml;
        QDateTime now;
        // Left as {} this is an invalid QSize, which stands for an unknown screen.
        QSize screen;
        QString expected;
    };
    // Any time will do for the rows that use it: their XML has no starttime, so the clock must not
    // influence the result.
    const QDateTime now = QDateTime::currentDateTime();
    // For 1024x768 (4:3), 1280x1024 also covers the screen and is smaller, but 1600x1200 has
    // exactly its shape. For 1600x1000, 1280x800 has the exact shape but is too small, so
    // 1920x1200 wins. In SlideShow the transition runs from second 100 to 120 and changes over at
    // 110, hence 109 and 111. Second 200010 wraps to 10, in the first slide; -10 wraps to 190, in
    // the last.
    const Case cases[] = {
        {"exact size", SizedXml, now, {1920, 1080}, "/p/1920x1080.svg"},
        {"same shape, larger", SizedXml, now, {1024, 768}, "/p/1600x1200.svg"},
        {"covering beats a closer shape that is too small", SizedXml, now, {1600, 1000}, "/p/1920x1200.svg"},
        {"none covers: the closest shape", SizedXml, now, {7680, 4320}, "/p/3840x2160.svg"},
        {"no screen known", SizedXml, now, {}, "/p/1280x800.svg"},
        {"first slide", SlideShow, ShowTime(50), {}, "/folder/a.png"},
        {"transition, first half", SlideShow, ShowTime(109), {}, "/folder/a.png"},
        {"transition, second half", SlideShow, ShowTime(111), {}, "/abs/b.png"},
        {"last slide", SlideShow, ShowTime(150), {}, "/abs/b.png"},
        {"the show repeats", SlideShow, ShowTime(200 * 1000 + 10), {}, "/folder/a.png"},
        {"before its start it runs backwards", SlideShow, ShowTime(-10), {}, "/abs/b.png"},
        {"no start time: the first slide", QStringLiteral("<background><static><duration>5</duration><file>x.jpg</file>"
                                                          "</static><static><duration>5</duration><file>y.jpg</file>"
                                                          "</static></background>"),
         ShowTime(7), {}, "/folder/x.jpg"},
        {"no durations", QStringLiteral("<background><starttime><year>2024</year><month>1</month><day>1</day>"
                                        "</starttime><static><file>x.jpg</file></static>"
                                        "<static><file>y.jpg</file></static></background>"),
         ShowTime(7), {}, "/folder/x.jpg"},
        {"a slide without a picture gives way", QStringLiteral("<background><static><duration>5</duration></static>"
                                                               "<static><file>z.jpg</file></static></background>"),
         now, {}, "/folder/z.jpg"},
        {"cut off after a complete slide", QStringLiteral("<background><static><file>z.jpg</file></static><sta"), now,
         {}, "/folder/z.jpg"},
        {"names no picture", QStringLiteral("<background><static><duration>5</duration></static></background>"), now,
         {}, "<none>"},
        {"not a background", QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg'/>"), now, {}, "<none>"},
        {"not XML", QStringLiteral("\x89PNG\r\n"), now, {}, "<none>"},
        {"empty", QString(), now, {}, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownIn(c.xml, c.now, c.screen), c.expected);
    }
    // The root element decides: here a declaration and a comment stand before it, in SlideShow
    // nothing does, and the declaration alone is not enough for the svg below.
    EXPECT_TRUE(LooksLikeBackgroundXml(SizedXml.toUtf8()));
    EXPECT_TRUE(LooksLikeBackgroundXml(SlideShow.toUtf8()));
    EXPECT_FALSE(LooksLikeBackgroundXml("<?xml version='1.0'?><svg/>"));
    EXPECT_FALSE(LooksLikeBackgroundXml(QByteArray("\xff\xd8\xff\xe0", 4)));
}

TEST(BackgroundXml, RefusesWhatNoDesktopShips)
{
    // Too large a file, and a show of more slides or sizes than the limits
    // take: refused, or cut to the limit.
    QByteArray large = "<background><static><file>x.jpg</file></static>";
    // The padding alone reaches the limit, so the whole is above it. The slide before it is
    // complete, and a cut-off file with a complete slide is otherwise accepted, so only the size
    // can cause the refusal.
    large += QByteArray(BackgroundXmlMaxBytes, ' ') + "</background>";
    EXPECT_FALSE(ParseBackgroundXml(large, {}).has_value());

    QByteArray many = "<background>";
    for (int i = 0; i < BackgroundXmlMaxSlides + 50; ++i)
        many += "<static><duration>1</duration><file><size width='10' height='10'>a</size>"
                "<size width='20' height='20'>b</size></file></static>";
    many += "</background>";
    const std::optional<BackgroundXml> show = ParseBackgroundXml(many, {});
    ASSERT_TRUE(show.has_value());
    // Surplus slides are dropped and the rest of the show stays usable, unlike the oversized file,
    // which is refused whole.
    EXPECT_EQ(show->slides.size(), BackgroundXmlMaxSlides);

    QByteArray sizes = "<background><static><file>";
    for (int i = 1; i <= BackgroundXmlMaxSizes + 10; ++i)
        sizes += QStringLiteral("<size width='%1' height='%1'>p%1</size>").arg(i).toUtf8();
    sizes += "</file></static></background>";
    const std::optional<BackgroundXml> sized = ParseBackgroundXml(sizes, {});
    ASSERT_TRUE(sized.has_value());
    // The limit on sizes holds within a single slide; a static slide keeps its files in "from".
    EXPECT_EQ(sized->slides[0].from.files.size(), BackgroundXmlMaxSizes);

    // Damaged numbers: no endless or negative time.
    const std::optional<BackgroundXml> damaged = ParseBackgroundXml(
        "<background><starttime><year>99999</year></starttime><static><duration>nan</duration><file>a</file></static>"
        "<static><duration>-5</duration><file>b</file></static><static><duration>1e400</duration><file>c</file>"
        "</static></background>",
        {});
    ASSERT_TRUE(damaged.has_value());
    // An impossible year leaves the show without a start instead of failing the parse.
    EXPECT_FALSE(damaged->start.has_value());
    // A NaN would fail this too, since it compares false with every number.
    for (const BackgroundXmlSlide& slide : damaged->slides) EXPECT_GE(slide.seconds, 0);
    // Without a start the first slide shows, and the empty base folder leaves its name as written.
    EXPECT_EQ(BackgroundXmlPictureAt(*damaged, QDateTime::currentDateTime(), {}), "a");
}

TEST(WallpaperPicture, PicturesAreReadByTheirContent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Returns the full path for use in the table. The check is EXPECT because ASSERT cannot be
    // used in a function that returns a value. The file is closed when the lambda returns, so its
    // bytes are on disk before anything reads them.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // Size and colour both differ from the PNG's below, so a result tells which of the two was
    // really read.
    const QByteArray svg = "<?xml version='1.0'?>\n<!-- drawn -->\n<svg xmlns='http://www.w3.org/2000/svg' "
                           "width='64' height='48'><rect width='64' height='48' fill='#102030'/></svg>";
    QImage png(30, 20, QImage::Format_RGB32);
    png.fill(QColor(0x40, 0x50, 0x60));
    ASSERT_TRUE(png.save(dir.filePath("real.png")));

    struct Case
    {
        QString path;
        QSize size; // empty: cannot be read
        QColor colour;
    };
    // The table's entries are evaluated in order and all files are written before the loop reads
    // the first. Hence show.xml can name "default", and loop.xml fails because it leads to another
    // XML, not because its target is absent.
    const Case cases[] = {
        {write("default", svg), {64, 48}, QColor(0x10, 0x20, 0x30)},
        {write("svg-named.jpg", svg), {64, 48}, QColor(0x10, 0x20, 0x30)},
        {write("png-named.svg", [&] {
             QFile f(dir.filePath("real.png"));
             f.open(QIODevice::ReadOnly);
             return f.readAll();
         }()),
         {30, 20}, QColor(0x40, 0x50, 0x60)},
        {write("show.xml", "<background><static><file>default</file></static></background>"), {64, 48},
         QColor(0x10, 0x20, 0x30)},
        // Named without an extension, the XML is found by its content too.
        {write("show", "<?xml version='1.0'?><background><static><file>./png-named.svg</file></static></background>"),
         {30, 20}, QColor(0x40, 0x50, 0x60)},
        {write("missing.xml", "<background><static><file>gone.png</file></static></background>"), {}, {}},
        {write("loop.xml", "<background><static><file>show.xml</file></static></background>"), {}, {}},
        {write("garbage.png", "not a picture at all"), {}, {}},
        {dir.filePath("absent.png"), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString error;
        // The screen size helps to choose a file but does not scale the picture: the 64x48 drawing
        // is still expected at 64x48.
        const QImage picture = ReadWallpaperPicture(c.path, &error, QSize(1920, 1080));
        if (c.size.isEmpty()) {
            EXPECT_TRUE(picture.isNull());
            // A failure must come with a reason as well as a null picture.
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        // Stops the test on a wrong size, before a pixel is asked for that may lie outside the
        // picture.
        ASSERT_EQ(picture.size(), c.size) << error.toStdString();
        EXPECT_EQ(picture.pixelColor(c.size.width() / 2, c.size.height() / 2), c.colour);
    }
    // The picture stays named by the file the desktop names; only what is
    // shown now is resolved.
    EXPECT_EQ(ShownPictureFile(dir.filePath("default")), dir.filePath("default"));
    EXPECT_EQ(ShownPictureFile(dir.filePath("show.xml")), dir.filePath("default"));
    // XML that leads to more XML gives an empty name, not the name of the inner file.
    EXPECT_EQ(ShownPictureFile(dir.filePath("loop.xml")), QString());
}

// Debian's own: desktop-base's XML names its SVG in eleven sizes, and the
// extension-less "default" is one of them.
TEST(WallpaperPicture, DebiansDefaultBackgroundsAreRead)
{
    const QString xml = QStringLiteral("/usr/share/images/desktop-base/desktop-background.xml");
    const QString plain = QStringLiteral("/usr/share/images/desktop-base/default");
    // Both files are needed, since the loop below reads each of them.
    if (!QFileInfo(xml).isFile() || !QFileInfo(plain).isFile())
        GTEST_SKIP() << "desktop-base is not installed (scripts/install-deps installs it)";
    const QString shown = ShownPictureFile(xml, QSize(1920, 1080));
    EXPECT_TRUE(shown.endsWith(QLatin1String("/1920x1080.svg"))) << shown.toStdString();
    EXPECT_TRUE(ShownPictureFile(xml, QSize(1024, 768)).endsWith(QLatin1String("/1600x1200.svg")));
    // The XML goes through the choice by size while the plain file is read directly; both must end
    // in a picture of 1920x1080.
    for (const QString& path : {xml, plain}) {
        QString error;
        const QImage picture = ReadWallpaperPicture(path, &error, QSize(1920, 1080));
        EXPECT_EQ(picture.size(), QSize(1920, 1080)) << path.toStdString() << ": " << error.toStdString();
    }
}
