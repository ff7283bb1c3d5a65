#pragma once
// The picture-folder list: one entry per picture of the background folder,
// each with a 50 x 50 thumbnail. The list is filled at once with placeholder
// pictures; a TFPicThread then makes the real thumbnails and hands them over
// one by one. The wallpaper changer steps through the same list.
//
// The list belongs to the options window, which lives from start to exit, so
// it also serves while the dialog is closed. Main thread only; the thread
// never touches the list, it posts each finished thumbnail to it.
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TOptionValues;
class TFPicThread;

// The size of every picture of the list's image lists.
inline constexpr int FolderThumbnailSize = 50;

// The background folder's picture extensions, in lower case with the dot.
const QStringList& FolderPictureExtensions();
// Whether a file name carries one of them (any case).
bool IsFolderPictureName(const QString& fileName);

enum class TThumbnailState {
    Placeholder, // the thread has not reached the picture yet
    Ready,       // the thumbnail shows the picture
    Failed       // missing or unreadable: shows the failed picture
};

struct TFolderPictureItem
{
    QString Text;        // the file name, without folder
    int ImageIndex = -1; // its picture in ImageListFolderPictures
    int Data = 0;        // 1 when its picture failed to load; the changer skips it
    TThumbnailState State = TThumbnailState::Placeholder;
};

class TFolderPictureList : public QObject
{
    Q_OBJECT
public:
    // The list writes the current picture (FolderPictureName, FolderPictureIndex)
    // of these option values.
    explicit TFolderPictureList(TOptionValues& values, QObject* parent = nullptr);
    // Stops the thumbnail thread and waits for it.
    ~TFolderPictureList() override;

    TOptionValues& Values;

    QList<TFolderPictureItem> cxTreeViewFolderImages;
    QList<QImage> ImageListFolderPictures;
    int FolderPictureCount = 0;
    int SelectedIndex = -1; // the list's selected entry, -1 for none
    // The running thumbnail thread, or null.
    TFPicThread* FolderThumbnailThread = nullptr;

    // 0: the placeholder shown until a thumbnail is ready; 1: the picture of
    // a file that failed to load.
    static const QList<QImage>& ImageListDefaultPictures();

    void Select(int index);
    // Asks the running thumbnail thread to stop, waits until it has, and
    // clears FolderThumbnailThread. Safe to call with no thread.
    void StopThumbnailThread();

    // Puts a finished thumbnail into the list. A thumbnail made for an older
    // filling of the list (its thread was replaced) or for an index the list
    // no longer has is dropped.
    void ReplaceThumbnail(quint64 listSerial, int index, const QImage& thumbnail, bool failed);

Q_SIGNALS:
    void ListRebuilt();
    void ThumbnailReplaced(int index);
    void SelectionChanged(int index);

private:
    friend void LoadFolderPictures(TFolderPictureList& list, const QString& folder);
    void startThumbnailThread(const QString& folder, const QStringList& names);
    void thumbnailThreadFinished(TFPicThread* thread);

    quint64 m_serial = 0; // counts the fillings of the list
};

// Rebuilds the list for the folder: stops a running thumbnail thread, lists
// every file of the folder with a picture extension (in the order the file
// system gives them) with the placeholder picture, makes the first one the
// current picture (or empties the current picture when there is none) and
// starts a new thread for the thumbnails. An empty folder text only clears
// the list and leaves the current picture's name alone.
void LoadFolderPictures(TFolderPictureList& list, const QString& folder);
// The index of the first entry whose text equals the name exactly (case
// counts), -1 when there is none.
int FindFolderPicture(const TFolderPictureList& list, const QString& name);

// The options window's list; null while none is installed. The option load's
// picture-folder hooks and the changer's entry points without arguments work
// on it.
extern TFolderPictureList* FolderPictureList;
// Makes the list the program's one: sets FolderPictureList and the option
// load's LoadFolderPictures and FindFolderPicture hooks. The list takes both
// back when it goes.
void InstallFolderPictureList(TFolderPictureList& list);
