#include "desktop/FolderPictures.h"

#include "desktop/FolderThumbnailThread.h"
#include "options/OptionValues.h"

#include <QDir>
#include <QDirIterator>
#include <QPainter>

TFolderPictureList* FolderPictureList = nullptr;

namespace {

// The default pictures are drawn here rather than shipped: a framed empty
// box while waiting, the same box crossed out for a file that failed.
QImage defaultPicture(bool failed)
{
    const int size = FolderThumbnailSize;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(0x90, 0x90, 0x90));
    painter.drawRect(1, 1, size - 3, size - 2);
    painter.fillRect(QRect(6, 6, size - 12, size - 11), QColor(0xE8, 0xE8, 0xE8));
    if (failed) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xC0, 0x30, 0x30), 3));
        painter.drawLine(QPointF(14, 14), QPointF(size - 14, size - 13));
        painter.drawLine(QPointF(size - 14, 14), QPointF(14, size - 13));
    }
    return image;
}

} // namespace

const QStringList& FolderPictureExtensions()
{
    static const QStringList extensions{".png", ".gif", ".dib", ".rle",  ".jpeg", ".jpe",
                                        ".jpg", ".jfif", ".emf", ".wmf", ".ico",  ".bmp"};
    return extensions;
}

bool IsFolderPictureName(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && FolderPictureExtensions().contains(fileName.mid(dot).toLower());
}

TFolderPictureList::TFolderPictureList(TOptionValues& values, QObject* parent) : QObject(parent), Values(values)
{
    // Made here, on the main thread, before any thread asks for them.
    ImageListDefaultPictures();
}

TFolderPictureList::~TFolderPictureList()
{
    StopThumbnailThread();
    if (FolderPictureList == this) {
        FolderPictureList = nullptr;
        OptionHooks().LoadFolderPictures = nullptr;
        OptionHooks().FindFolderPicture = nullptr;
    }
}

const QList<QImage>& TFolderPictureList::ImageListDefaultPictures()
{
    static const QList<QImage> pictures{defaultPicture(false), defaultPicture(true)};
    return pictures;
}

void TFolderPictureList::Select(int index)
{
    SelectedIndex = index;
    Q_EMIT SelectionChanged(index);
}

void TFolderPictureList::StopThumbnailThread()
{
    TFPicThread* thread = FolderThumbnailThread;
    if (!thread) return;
    FolderThumbnailThread = nullptr;
    thread->requestInterruption();
    thread->wait();
}

void TFolderPictureList::ReplaceThumbnail(quint64 listSerial, int index, const QImage& thumbnail, bool failed)
{
    // Thumbnails of a thread that was replaced may still be on their way.
    if (listSerial != m_serial || thumbnail.isNull() || index < 0 || index >= ImageListFolderPictures.size() ||
        index >= cxTreeViewFolderImages.size())
        return;
    ImageListFolderPictures[index] = thumbnail;
    TFolderPictureItem& item = cxTreeViewFolderImages[index];
    item.Data = failed ? 1 : 0;
    item.State = failed ? TThumbnailState::Failed : TThumbnailState::Ready;
    Q_EMIT ThumbnailReplaced(index);
}

void TFolderPictureList::startThumbnailThread(const QString& folder, const QStringList& names)
{
    auto* thread = new TFPicThread(*this, m_serial, folder, names);
    // The thread frees itself once it has ended; by then a newer thread may
    // have taken its place, which must stay in the pointer.
    connect(thread, &QThread::finished, this, [this, thread] { thumbnailThreadFinished(thread); });
    FolderThumbnailThread = thread;
    thread->start(QThread::NormalPriority);
}

void TFolderPictureList::thumbnailThreadFinished(TFPicThread* thread)
{
    if (FolderThumbnailThread == thread) FolderThumbnailThread = nullptr;
    thread->deleteLater();
}

void LoadFolderPictures(TFolderPictureList& list, const QString& folder)
{
    // Waiting here keeps a thread of the old folder from running on beside
    // the new one; it gives up within its current picture.
    list.StopThumbnailThread();
    ++list.m_serial;

    list.cxTreeViewFolderImages.clear();
    list.ImageListFolderPictures.clear();
    list.FolderPictureCount = 0;
    list.Values.FolderPictureIndex = -1;
    list.SelectedIndex = -1;

    QStringList names;
    if (!folder.isEmpty()) {
        const QImage& placeholder = TFolderPictureList::ImageListDefaultPictures().at(0);
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            it.next();
            const QString name = it.fileName();
            if (!IsFolderPictureName(name)) continue;
            TFolderPictureItem item;
            item.Text = name;
            item.ImageIndex = int(list.ImageListFolderPictures.size());
            list.ImageListFolderPictures.append(placeholder);
            list.cxTreeViewFolderImages.append(item);
            names.append(name);
            ++list.FolderPictureCount;
        }
        if (list.FolderPictureCount == 0) {
            list.Values.FolderPictureName.clear();
        } else {
            list.SelectedIndex = 0;
            list.Values.FolderPictureName = names.first();
            list.Values.FolderPictureIndex = 0;
        }
    }
    Q_EMIT list.ListRebuilt();
    Q_EMIT list.SelectionChanged(list.SelectedIndex);

    if (list.FolderPictureCount > 0) list.startThumbnailThread(folder, names);
}

int FindFolderPicture(const TFolderPictureList& list, const QString& name)
{
    for (int i = 0; i < list.cxTreeViewFolderImages.size(); ++i)
        if (list.cxTreeViewFolderImages[i].Text == name) return i;
    return -1;
}

void InstallFolderPictureList(TFolderPictureList& list)
{
    FolderPictureList = &list;
    TOptionHooks& hooks = OptionHooks();
    hooks.LoadFolderPictures = [&list](const QString& folder) { LoadFolderPictures(list, folder); };
    hooks.FindFolderPicture = [&list](const QString& name, QString& itemText) {
        const int index = FindFolderPicture(list, name);
        if (index >= 0) itemText = list.cxTreeViewFolderImages[index].Text;
        return index;
    };
}
