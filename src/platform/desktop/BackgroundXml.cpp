/*
 * Turns the bytes of a background XML into a list of slides, then picks the path to draw for a
 * given moment and screen size. ParseBackgroundXml passes one stream reader down to the element
 * readers; each is entered on its start element and, in sound XML, leaves the reader on the
 * matching end, so the calling loop keeps its place. Unreadable values become zero, an empty size
 * or no start instead of an error. BackgroundXmlPictureAt works on the parsed result alone and
 * leaves the choice among sizes to BestSize.
 */
#include "platform/desktop/BackgroundXml.h"

#include <QDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The longest a slide is taken to last: more is a damaged number, and the
// show's length must stay a sum that time can be divided by.
constexpr double MaxSlideSeconds = 1e9;

double Seconds(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0) return 0;
    return std::min(value, MaxSlideSeconds);
}

// Empty text stays empty so that callers can tell a missing picture; joined to the folder it would
// name the folder itself.
QString PathIn(const QString& folder, const QString& text)
{
    const QString path = text.trimmed();
    if (path.isEmpty() || QDir::isAbsolutePath(path) || folder.isEmpty()) return path;
    return QDir(folder).filePath(path);
}

int Dimension(const QXmlStreamAttributes& attributes, const char* name)
{
    bool ok = false;
    const int value = attributes.value(QLatin1String(name)).toInt(&ok);
    return ok && value > 0 ? value : 0;
}

// A picture element ("file", "from", "to"): its text, or its "size" children.
BackgroundXmlPicture ReadPictureElement(QXmlStreamReader& xml, const QString& folder)
{
    BackgroundXmlPicture picture;
    QString text;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Child elements are consumed whole below, so an end element met here is the picture's
        // own.
        if (token == QXmlStreamReader::EndElement) break;
        if (token == QXmlStreamReader::Characters) {
            // Character data can arrive in several pieces, split by a comment or a child, so it is
            // gathered.
            text += xml.text();
        } else if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("size") && picture.files.size() < BackgroundXmlMaxSizes) {
                // The attributes must be taken before readElementText moves the reader off this
                // start element.
                const QSize size(Dimension(xml.attributes(), "width"), Dimension(xml.attributes(), "height"));
                const QString path = PathIn(folder, xml.readElementText(QXmlStreamReader::SkipChildElements));
                // One unreadable dimension drops both: a width of 1920 with no height is kept as a
                // file without a size.
                if (!path.isEmpty()) picture.files.append({size.isEmpty() ? QSize() : size, path});
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    // The element's own text counts only when no "size" child gave a path.
    const QString path = PathIn(folder, text);
    if (picture.files.isEmpty() && !path.isEmpty()) picture.files.append({QSize(), path});
    return picture;
}

std::optional<QDateTime> ReadStart(QXmlStreamReader& xml)
{
    // A missing month or day stays -1, which no date accepts, so there is no start; missing time
    // parts mean midnight.
    int parts[6] = {-1, -1, -1, 0, 0, 0};
    static const char* const Names[6] = {"year", "month", "day", "hour", "minute", "second"};
    while (xml.readNextStartElement()) {
        int index = -1;
        for (int i = 0; i < 6; ++i)
            if (xml.name() == QLatin1String(Names[i])) index = i;
        // Read for unknown elements too, since this is what moves the reader past them.
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (index >= 0 && ok) parts[index] = value;
    }
    const QDate date(parts[0], parts[1], parts[2]);
    const QTime time(parts[3], parts[4], parts[5]);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    const QDateTime start(date, time);
    if (!start.isValid()) return std::nullopt;
    return start;
}

// A static slide's "file" is stored in `from`, so `to` stays empty unless the slide is a
// transition.
BackgroundXmlSlide ReadSlide(QXmlStreamReader& xml, const QString& folder, bool transition)
{
    BackgroundXmlSlide slide;
    slide.transition = transition;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("duration"))
            slide.seconds = Seconds(xml.readElementText(QXmlStreamReader::SkipChildElements));
        else if (xml.name() == QLatin1String(transition ? "from" : "file"))
            slide.from = ReadPictureElement(xml, folder);
        else if (transition && xml.name() == QLatin1String("to"))
            slide.to = ReadPictureElement(xml, folder);
        else
            xml.skipCurrentElement();
    }
    return slide;
}

// The first pass takes only files that cover the screen, the second takes them all. For 1920x1080
// with 1600x1200, 2560x1440 and 3840x2160, the first is too narrow; the others match in shape, and
// 2560x1440 wins with a distance of 640 + 360 = 1000 against 3000.
QString BestSize(const BackgroundXmlPicture& picture, const QSize& screen)
{
    if (picture.files.isEmpty()) return {};
    const double screenShape = screen.isEmpty() ? 0 : double(screen.width()) / screen.height();
    for (const bool coveringOnly : {true, false}) {
        const BackgroundXmlPicture::Sized* best = nullptr;
        double bestShape = std::numeric_limits<double>::max();
        qint64 bestDistance = std::numeric_limits<qint64>::max();
        for (const BackgroundXmlPicture::Sized& file : picture.files) {
            const QSize size = file.size;
            // A file without a size cannot be shown to cover the screen, so it waits for the
            // second pass.
            if (coveringOnly && (size.isEmpty() || size.width() < screen.width() || size.height() < screen.height()))
                continue;
            // A file without a size counts as fitting the screen exactly.
            const double shape = size.isEmpty() || screenShape == 0
                                     ? 0
                                     : std::abs(double(size.width()) / size.height() - screenShape);
            const qint64 distance = size.isEmpty() ? 0
                                                   : std::abs(qint64(size.width()) - screen.width()) +
                                                         std::abs(qint64(size.height()) - screen.height());
            // Shapes within a hundredth count as the same.
            if (!best || shape < bestShape - 0.01 || (shape < bestShape + 0.01 && distance < bestDistance)) {
                best = &file;
                bestShape = shape;
                bestDistance = distance;
            }
        }
        if (best) return best->path;
    }
    return picture.files.constFirst().path;
}

} // namespace

bool LooksLikeBackgroundXml(const QByteArray& head)
{
    QXmlStreamReader xml(head.left(4096));
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) return xml.name() == QLatin1String("background");
        // Bytes that are not XML end here, and so does a root tag cut off by the 4 KiB limit.
        if (token == QXmlStreamReader::Invalid) return false;
    }
    return false;
}

std::optional<BackgroundXml> ParseBackgroundXml(const QByteArray& bytes, const QString& folder)
{
    if (bytes.size() > BackgroundXmlMaxBytes) return std::nullopt;
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("background")) return std::nullopt;
    BackgroundXml show;
    while (xml.readNextStartElement()) {
        const bool isStatic = xml.name() == QLatin1String("static");
        const bool isTransition = xml.name() == QLatin1String("transition");
        if (xml.name() == QLatin1String("starttime")) {
            // A later start time replaces an earlier one, even when it cannot be read.
            show.start = ReadStart(xml);
        } else if ((isStatic || isTransition) && show.slides.size() < BackgroundXmlMaxSlides) {
            show.slides.append(ReadSlide(xml, folder, isTransition));
        } else {
            // Slides past the limit are skipped rather than ending the loop, so a start time after
            // them is still read.
            xml.skipCurrentElement();
        }
    }
    // A damaged end after a complete slide still names its picture, as the
    // desktop shows it; a show that names none is no picture.
    const bool named = std::any_of(show.slides.cbegin(), show.slides.cend(), [](const BackgroundXmlSlide& slide) {
        return !slide.from.files.isEmpty() || !slide.to.files.isEmpty();
    });
    if (!named) return std::nullopt;
    return show;
}

// With slides of 100, 10 (a transition) and 50 seconds, 265 seconds after the start is 105 into
// the round of 160: 5 seconds into the transition, which is half of it, so `to` is shown.
QString BackgroundXmlPictureAt(const BackgroundXml& show, const QDateTime& now, const QSize& screen)
{
    if (show.slides.isEmpty()) return {};
    double total = 0;
    for (const BackgroundXmlSlide& slide : show.slides) total += slide.seconds;
    int index = 0;
    double into = 0;
    // Without a start or any duration the first slide is used; a total of 0 would make fmod give
    // NaN.
    if (total > 0 && show.start && now.isValid()) {
        const double elapsed = double(show.start->msecsTo(now)) / 1000.0;
        double at = std::fmod(elapsed, total);
        // fmod keeps the sign of `elapsed`, so a time before the start is negative: -30 of 160
        // becomes 130.
        if (at < 0) at += total;
        // Stopping before the last slide keeps `index` in range whatever rounding leaves over;
        // slides of zero length are stepped past.
        for (index = 0; index < show.slides.size() - 1; ++index) {
            if (at < show.slides[index].seconds) break;
            at -= show.slides[index].seconds;
        }
        into = at;
    }
    // A slide without a picture of its own (a damaged one) gives way to the next that has one.
    for (int tried = 0; tried < show.slides.size(); ++tried) {
        const BackgroundXmlSlide& slide = show.slides[(index + tried) % show.slides.size()];
        // `into` belongs to the slide found by time, so a transition reached only as a substitute
        // starts with its `from`.
        const bool second = slide.transition && !slide.to.files.isEmpty() &&
                            (slide.from.files.isEmpty() || (tried == 0 && into >= slide.seconds / 2));
        const QString path = BestSize(second ? slide.to : slide.from, screen);
        if (!path.isEmpty()) return path;
    }
    return {};
}
