// GNOME's background XML (a desktop picture setting): any bytes are read
// without a crash, within the limits, and the picture chosen for any time and
// screen is one the file names.
#include "FuzzCheck.h"
#include "platform/desktop/BackgroundXml.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    LooksLikeBackgroundXml(bytes);
    const std::optional<BackgroundXml> show = ParseBackgroundXml(bytes, QStringLiteral("/folder"));
    if (!show) return 0;
    FUZZ_CHECK(!show->slides.isEmpty());
    FUZZ_CHECK(show->slides.size() <= BackgroundXmlMaxSlides);
    QStringList named;
    for (const BackgroundXmlSlide& slide : show->slides) {
        FUZZ_CHECK(slide.seconds >= 0);
        for (const BackgroundXmlPicture* picture : {&slide.from, &slide.to}) {
            FUZZ_CHECK(picture->files.size() <= BackgroundXmlMaxSizes);
            for (const BackgroundXmlPicture::Sized& file : picture->files) named << file.path;
        }
    }
    const QDateTime times[] = {QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QDateTime(QDate(2038, 6, 1), QTime(12, 30)),
                               QDateTime::currentDateTime(), QDateTime()};
    const QSize screens[] = {QSize(), QSize(1024, 768), QSize(1, 100000), QSize(7680, 4320)};
    for (const QDateTime& now : times)
        for (const QSize& screen : screens) {
            const QString picture = BackgroundXmlPictureAt(*show, now, screen);
            FUZZ_CHECK(!picture.isEmpty());
            FUZZ_CHECK(named.contains(picture));
        }
    return 0;
}
