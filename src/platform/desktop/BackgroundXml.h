#pragma once
// GNOME's background XML ("<background>"): a desktop picture given as a list
// of pictures, each of several sizes, shown in turn for set durations from a
// start time (a timed slideshow), or one picture for good. GNOME and Debian
// name such a file as the desktop's picture (desktop-base's
// "desktop-background.xml"); the calendar draws the picture it shows now.
// A reader of outside data: any bytes give a result or nothing, never more
// than the limits below.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// One picture of the show in the sizes it comes in; a size of (0, 0) is a
// file given without one.
struct BackgroundXmlPicture
{
    struct Sized
    {
        QSize size;
        QString path;
    };
    QList<Sized> files;
};

struct BackgroundXmlSlide
{
    double seconds = 0;     // how long it shows; at least 0
    bool transition = false; // from one picture to the next (`to`)
    BackgroundXmlPicture from;
    BackgroundXmlPicture to;
};

struct BackgroundXml
{
    // Local time at which the first slide begins; none: the show starts
    // with its first slide whenever it is looked at.
    std::optional<QDateTime> start;
    QList<BackgroundXmlSlide> slides;
};

// Larger files, more slides or more sizes are not a background a desktop
// ships; they are refused or cut there.
inline constexpr qint64 BackgroundXmlMaxBytes = 1 << 20;
inline constexpr int BackgroundXmlMaxSlides = 1000;
inline constexpr int BackgroundXmlMaxSizes = 64;

// The bytes begin (after an optional XML declaration, comments and white
// space) with the element "<background": GNOME's background XML, not a
// picture. Looks at the first 4 KiB at most.
bool LooksLikeBackgroundXml(const QByteArray& head);

// Reads the XML; paths that are not absolute are taken from `folder` (the
// file's own). None when the bytes are no background XML or name no picture
// at all.
std::optional<BackgroundXml> ParseBackgroundXml(const QByteArray& xml, const QString& folder);

// The picture the show puts on a screen of `screen` at `now`: the slide whose
// time it is (the show repeats; a transition shows its first picture in its
// first half and the next one after), and of its sizes the one GNOME takes:
// among those at least as large as the screen the one closest in shape, then
// in size; when none is, the same among all. Empty when the show names none.
QString BackgroundXmlPictureAt(const BackgroundXml& show, const QDateTime& now, const QSize& screen);
