#include "desktop/DesktopTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace desktoptest {

void ExpectMatchesGolden(const QImage& image, const QString& name)
{
    const QString golden = QStringLiteral(MORVANTA_DESKTOP_GOLDEN_DIR) + "/" + name + ".png";
    const QImage actual = image.convertToFormat(QImage::Format_RGB888);
    if (qEnvironmentVariable("MORVANTA_UPDATE_GOLDEN") == QLatin1String("1")) {
        QDir().mkpath(QFileInfo(golden).path());
        ASSERT_TRUE(actual.save(golden, "PNG", 9)) << golden.toStdString();
        return;
    }
    QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << "missing golden image " << golden.toStdString()
                                    << " (run with MORVANTA_UPDATE_GOLDEN=1 to write it)";
    expected = expected.convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(expected.size(), actual.size()) << name.toStdString();
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (PixelColor(actual, x, y) != PixelColor(expected, x, y)) {
                if (differing++ == 0) firstX = x, firstY = y;
            }
    if (differing > 0) {
        const QString out = QCoreApplication::applicationDirPath() + "/" + name + ".actual.png";
        actual.save(out, "PNG");
        ADD_FAILURE() << name.toStdString() << ": " << differing << " pixels differ, the first at (" << firstX << ", "
                      << firstY << "); the image is in " << out.toStdString();
    }
}

} // namespace desktoptest
