#pragma once
// The thumbnail thread of the picture-folder list. It works from the folder
// and the picture names copied when it was made, loads one picture after the
// other, draws its 50 x 50 thumbnail and posts it to the list's thread, where
// the list takes it (TFolderPictureList::ReplaceThumbnail). It never reads or
// changes the list itself.
//
// Asked to stop (requestInterruption), it gives up at the next picture, or
// inside the picture it is reading: the file it reads from refuses further
// reads, so even a huge picture is abandoned quickly.
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

class TFolderPictureList;

// Where a picture of the given size is drawn inside a thumbnail: a box two
// pixels in from the left, top and right and one from the bottom, the picture
// fitted into it keeping its proportions and centred. Empty for an empty size.
QRect FitThumbnailRect(QSize picture, QSize thumbnail = QSize(50, 50));

struct TThumbnailResult
{
    QImage Thumbnail;     // RGB32, of the thumbnail size; null when Stopped
    bool Failed = false;  // the file was missing or not a readable picture
    bool Stopped = false; // stop answered true before the picture was done
};

// Makes the thumbnail of one picture file: white, a grey frame and the
// picture fitted inside; for a missing or unreadable file the list's failed
// picture. The picture is decoded at the fitted size where its format allows.
// The format is taken from the file's extension. stop is asked before each
// read from the file.
TThumbnailResult MakeFolderThumbnail(const QString& path, const std::function<bool()>& stop = {},
                                     QSize thumbnailSize = QSize(50, 50));

class TFPicThread : public QThread
{
    Q_OBJECT
public:
    // The list is only the receiver of the posted thumbnails (and the
    // thread's parent); listSerial tells the list which filling they are for.
    TFPicThread(TFolderPictureList& list, quint64 listSerial, const QString& folder, const QStringList& names);
    // Stops and waits when still running.
    ~TFPicThread() override;

    quint64 ListSerial() const { return m_listSerial; }

    // Threads of this class inside their work, in the whole process.
    static int RunningCount();

    // Tests only: called on the thread before each picture with its index,
    // its path and a function that tells whether the thread is asked to stop.
    using TPictureHook =
        std::function<void(int index, const QString& path, const std::function<bool()>& stopRequested)>;
    static void SetPictureHookForTesting(TPictureHook hook);

protected:
    void run() override;

private:
    TFolderPictureList* const m_list;
    const quint64 m_listSerial;
    const QString m_folder;
    const QStringList m_names;
    // Worker-side state of the thumbnail being handed over.
    int ThumbnailIndex = -1;
    bool ThumbnailFailed = false;
};
