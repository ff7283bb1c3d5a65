#include "desktop/FolderThumbnailThread.h"

#include "desktop/FolderPictures.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <atomic>

namespace {

std::atomic<int> g_running{0};

QMutex g_hookMutex;
TFPicThread::TPictureHook g_pictureHook;

constexpr int PictureAllocationLimitMB = 512;
constexpr QRgb FrameColor = qRgb(0x90, 0x90, 0x90);

// A file that refuses every further read once stop answers true, so that a
// decoder in the middle of a large picture gives up at its next read.
class TStoppableFile final : public QFile
{
public:
    TStoppableFile(const QString& path, const std::function<bool()>& stop) : QFile(path), m_stop(stop) {}
    bool Stopped() const { return m_stopped; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_stop && m_stop()) {
            m_stopped = true;
            return -1;
        }
        return QFile::readData(data, maxSize);
    }

private:
    const std::function<bool()>& m_stop;
    bool m_stopped = false;
};

// The image format of a picture extension; empty for the formats we cannot
// read (the metafiles).
QByteArray formatOfFile(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : path.mid(dot + 1).toLower();
    if (ext == QLatin1String("png")) return "png";
    if (ext == QLatin1String("gif")) return "gif";
    if (ext == QLatin1String("bmp") || ext == QLatin1String("dib") || ext == QLatin1String("rle")) return "bmp";
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe") ||
        ext == QLatin1String("jfif"))
        return "jpeg";
    if (ext == QLatin1String("ico")) return "ico";
    return {};
}

// Reads the picture at the size it is drawn in a thumbnail. fit receives the
// place of the picture inside the thumbnail.
QImage readFittedPicture(TStoppableFile& file, const QByteArray& format, QSize thumbnailSize, QRect& fit)
{
    if (format.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&file, format);
    // The extension decides the format, as for every picture of the folder.
    reader.setAutoDetectImageFormat(false);
    // Room for large wallpapers (an 8K picture needs about 130 MB while it is
    // decoded), still refusing sizes that only a damaged file claims.
    reader.setAllocationLimit(PictureAllocationLimitMB);
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty()) {
        fit = FitThumbnailRect(full, thumbnailSize);
        // Only the JPEG decoder really decodes at a smaller size; the others
        // decode in full and scale smoothly, which loses the colours of
        // two-colour pictures, so those are stretched below instead.
        if (format == "jpeg") reader.setScaledSize(fit.size().expandedTo(QSize(1, 1)));
    }
    QImage picture = reader.read();
    if (picture.isNull()) return {};
    if (!full.isValid() || full.isEmpty()) fit = FitThumbnailRect(picture.size(), thumbnailSize);
    return picture;
}

} // namespace

QRect FitThumbnailRect(QSize picture, QSize thumbnail)
{
    const qint64 pw = picture.width(), ph = picture.height();
    const qint64 w = thumbnail.width() - 4, h = thumbnail.height() - 3;
    if (pw <= 0 || ph <= 0 || w <= 0 || h <= 0) return {};
    const float pictureRatio = float(pw) / float(ph);
    const float boxRatio = float(w) / float(h);
    qint64 fw = w, fh = h;
    if (pictureRatio > boxRatio)
        fh = ph * w / pw;
    else if (pictureRatio < boxRatio)
        fw = pw * h / ph;
    return QRect(int(2 + (w - fw) / 2), int(2 + (h - fh) / 2), int(fw), int(fh));
}

TThumbnailResult MakeFolderThumbnail(const QString& path, const std::function<bool()>& stop, QSize thumbnailSize)
{
    TThumbnailResult result;
    QImage picture;
    QRect fit;
    if (QFileInfo(path).isFile()) {
        TStoppableFile file(path, stop);
        picture = readFittedPicture(file, formatOfFile(path), thumbnailSize, fit);
        if (file.Stopped()) {
            result.Stopped = true;
            return result;
        }
    }
    if (picture.isNull()) {
        result.Failed = true;
        result.Thumbnail = TFolderPictureList::ImageListDefaultPictures().at(1).scaled(thumbnailSize);
        return result;
    }

    const int W = thumbnailSize.width(), H = thumbnailSize.height();
    QImage thumbnail(thumbnailSize, QImage::Format_RGB32);
    thumbnail.fill(Qt::white);
    QPainter painter(&thumbnail);
    // The frame runs from (1, 1) to (W - 2, H - 1), both ends included.
    painter.fillRect(1, 1, W - 2, 1, QColor(FrameColor));
    painter.fillRect(1, H - 1, W - 2, 1, QColor(FrameColor));
    painter.fillRect(1, 1, 1, H - 1, QColor(FrameColor));
    painter.fillRect(W - 2, 1, 1, H - 1, QColor(FrameColor));
    if (!fit.isEmpty()) {
        const QImage scaled = picture.size() == fit.size()
                                  ? picture
                                  : picture.scaled(fit.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        painter.drawImage(fit.topLeft(), scaled);
    }
    painter.end();
    result.Thumbnail = thumbnail;
    return result;
}

TFPicThread::TFPicThread(TFolderPictureList& list, quint64 listSerial, const QString& folder, const QStringList& names)
    : QThread(&list), m_list(&list), m_listSerial(listSerial), m_folder(folder), m_names(names)
{
}

TFPicThread::~TFPicThread()
{
    requestInterruption();
    wait();
}

int TFPicThread::RunningCount() { return g_running.load(); }

void TFPicThread::SetPictureHookForTesting(TPictureHook hook)
{
    QMutexLocker lock(&g_hookMutex);
    g_pictureHook = std::move(hook);
}

void TFPicThread::run()
{
    ++g_running;
    struct Leave
    {
        ~Leave() { --g_running; }
    } leave;

    ThumbnailIndex = -1;
    const std::function<bool()> stopRequested = [this] { return isInterruptionRequested(); };
    const int n = int(m_names.size());
    if (stopRequested() || n == 0 || m_folder.isEmpty()) return;

    for (int i = 0; i < n && !stopRequested(); ++i) {
        TPictureHook hook;
        {
            QMutexLocker lock(&g_hookMutex);
            hook = g_pictureHook;
        }
        const QString path = m_folder + QLatin1Char('/') + m_names[i];
        if (hook) {
            hook(i, path, stopRequested);
            if (stopRequested()) break;
        }

        TThumbnailResult made = MakeFolderThumbnail(path, stopRequested);
        // A picture abandoned half-way is not handed over; the list that
        // asked us to stop has moved on anyway.
        if (made.Stopped || stopRequested()) break;
        ThumbnailFailed = made.Failed;
        ThumbnailIndex = i;

        // The list is only the receiver of the queued call; the call runs on
        // the list's thread, and is dropped if the list is gone by then.
        TFolderPictureList* list = m_list;
        QMetaObject::invokeMethod(
            m_list,
            [list, serial = m_listSerial, index = ThumbnailIndex, thumbnail = made.Thumbnail,
             failed = ThumbnailFailed] { list->ReplaceThumbnail(serial, index, thumbnail, failed); },
            Qt::QueuedConnection);
    }
}
