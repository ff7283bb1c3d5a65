#include "platform/desktop/WallpaperPicture.h"

#include "platform/desktop/BackgroundXml.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

namespace {

QSize PrimaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

// The file's first bytes; empty when it cannot be read or is no regular file
// (a pipe named as a picture would never end).
QByteArray Head(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return {};
    return file.read(bytes);
}

} // namespace

QString ShownPictureFile(const QString& path, const QSize& screen, const QDateTime& now)
{
    if (path.isEmpty() || !LooksLikeBackgroundXml(Head(path, 4096))) return path;
    QFile file(path);
    if (file.size() > BackgroundXmlMaxBytes || !file.open(QIODevice::ReadOnly)) return {};
    const std::optional<BackgroundXml> show =
        ParseBackgroundXml(file.read(BackgroundXmlMaxBytes + 1), QFileInfo(path).absolutePath());
    if (!show) return {};
    const QString shown = BackgroundXmlPictureAt(*show, now, screen.isEmpty() ? PrimaryScreenSize() : screen);
    // A show that names another show is no picture: nothing goes round.
    if (shown.isEmpty() || LooksLikeBackgroundXml(Head(shown, 4096))) return {};
    return shown;
}

QImage ReadWallpaperPicture(const QString& path, QString* error, const QSize& screen)
{
    const QString file = ShownPictureFile(path, screen);
    if (file.isEmpty()) {
        if (error) *error = QStringLiteral("The background \"%1\" names no picture that can be shown.").arg(path);
        return {};
    }
    return ReadPictureFile(file, error);
}

QImage ReadPictureFile(const QString& file, QString* error)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull()) {
        // The name told a format the content is not (an SVG saved as ".jpg"):
        // the content decides.
        const QByteArray format = QImageReader::imageFormat(file);
        if (!format.isEmpty() && format != reader.format()) {
            QImageReader byContent(file, format);
            byContent.setAutoTransform(true);
            picture = byContent.read();
        }
    }
    if (picture.isNull() && error) *error = reader.errorString();
    return picture;
}
