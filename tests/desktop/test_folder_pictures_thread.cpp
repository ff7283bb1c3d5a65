// The thumbnail thread: thumbnails of good, broken and huge pictures, and a
// thread stopped by a folder change, by the list going away, and over and
// over again.
#include "desktop/FolderPictures.h"
#include "desktop/FolderThumbnailThread.h"
#include "options/OptionValues.h"
#include "FolderPicturesTestSupport.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QCoreApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace folderpictures;

namespace {

QRgb centre(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }

// 8000 x 8000 in one colour: a few kilobytes on disk, 64 million pixels to decode.
void writeHugePng(const QString& path)
{
    QImage huge(8000, 8000, QImage::Format_Mono);
    huge.setColorTable({qRgb(0, 128, 0), qRgb(255, 255, 255)});
    huge.fill(0);
    ASSERT_TRUE(huge.save(path, "PNG"));
}

TEST(FitThumbnailRect, FitsThePictureIntoTheFramedBox)
{
    struct Case
    {
        QSize picture;
        QRect expected;
    } cases[] = {
        {{400, 100}, {2, 20, 46, 11}},  // wider than the 46 x 47 box
        {{100, 400}, {19, 2, 11, 47}},  // taller
        {{46, 47}, {2, 2, 46, 47}},     // the box's own proportions
        {{92, 94}, {2, 2, 46, 47}},
        {{10, 10}, {2, 2, 46, 46}},     // a square is relatively wider
        {{8000, 8000}, {2, 2, 46, 46}},
        {{1, 1000}, {25, 2, 0, 47}},    // too thin to show
        {{0, 10}, {}},
        {{10, 0}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitThumbnailRect(c.picture), c.expected) << c.picture.width() << "x" << c.picture.height();
}

// A stop asked while a picture is being read abandons it at the decoder's
// next read, in every format, without a thumbnail and without calling it failed.
TEST(MakeFolderThumbnail, AStopWhileReadingAbandonsThePicture)
{
    QTemporaryDir dir;
    for (const char* format : {"PNG", "JPEG", "BMP"}) {
        SCOPED_TRACE(format);
        const QString path = dir.filePath(QString("noise.%1").arg(QString(format).toLower()));
        ASSERT_TRUE(testsupport::writeFile(path, noisePicture(format, 400)));
        int reads = 0;
        const std::function<bool()> stopAfterFirstRead = [&] { return ++reads > 1; };
        const TThumbnailResult stopped = MakeFolderThumbnail(path, stopAfterFirstRead);
        EXPECT_TRUE(stopped.Stopped);
        EXPECT_FALSE(stopped.Failed);
        EXPECT_TRUE(stopped.Thumbnail.isNull());

        const std::function<bool()> never = [] { return false; };
        const TThumbnailResult made = MakeFolderThumbnail(path, never);
        EXPECT_FALSE(made.Stopped);
        EXPECT_FALSE(made.Failed);
        EXPECT_EQ(made.Thumbnail.size(), QSize(50, 50));
    }
}

class ThumbnailThreadTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        EXPECT_TRUE(waitForThumbnailThread(list));
        EXPECT_EQ(TFPicThread::RunningCount(), 0);
    }

    QString addFile(QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(testsupport::writeFile(path, bytes)) << name.toStdString();
        return path;
    }
    // Pictures named p00.png, p01.png ... of one colour.
    void addPictures(QTemporaryDir& folder, int count, QColor color)
    {
        for (int i = 0; i < count; ++i)
            addFile(folder, QString("p%1.png").arg(i, 2, 10, QLatin1Char('0')), encodedPicture(20, 20, color));
    }
    const TFolderPictureItem& item(const QString& name)
    {
        const int index = FindFolderPicture(list, name);
        EXPECT_GE(index, 0) << name.toStdString();
        return list.cxTreeViewFolderImages[std::max(index, 0)];
    }
    const QImage& thumbnail(const QString& name) { return list.ImageListFolderPictures[item(name).ImageIndex]; }

    QTemporaryDir dir;
    TOptionValues values;
    TFolderPictureList list{values};
};

TEST_F(ThumbnailThreadTest, GoodPicturesGetThumbnailsAndBrokenOnesAreMarkedFailed)
{
    const QByteArray png = noisePicture("PNG");
    const QByteArray jpeg = noisePicture("JPEG");
    struct Case
    {
        QString name;
        QByteArray bytes;
        bool failed;
    } cases[] = {
        {"wide.png", encodedPicture(400, 100, Qt::red), false},
        {"tall.bmp", encodedPicture(100, 400, Qt::blue, "BMP"), false},
        {"photo.jpg", encodedPicture(60, 60, Qt::green, "JPEG"), false},
        {"anim.gif", redGif(), false},
        {"cut.png", png.left(png.size() / 2), true},
        {"header-only.jpg", jpeg.left(40), true},
        {"text.jpg", "This is not a picture at all.\n", true},
        {"empty.png", QByteArray(), true},
        {"png-inside.jpg", png, true}, // the extension decides the format
        {"drawing.wmf", QByteArray(64, '\1'), true},
        {"vanishes.png", encodedPicture(20, 20, Qt::red), true},
    };
    for (const Case& c : cases) addFile(dir, c.name, c.bytes);
    // One file is deleted after the list was made, just before its turn.
    ScopedPictureHook hook([](int, const QString& path, const std::function<bool()>&) {
        if (path.endsWith("/vanishes.png")) QFile::remove(path);
    });
    LoadFolderPictures(list, dir.path());
    ASSERT_TRUE(waitForThumbnailThread(list));
    ASSERT_EQ(list.FolderPictureCount, int(std::size(cases)));

    for (const Case& c : cases) {
        const TFolderPictureItem& entry = item(c.name);
        EXPECT_EQ(entry.Data, c.failed ? 1 : 0) << c.name.toStdString();
        EXPECT_EQ(entry.State, c.failed ? TThumbnailState::Failed : TThumbnailState::Ready) << c.name.toStdString();
        const QImage& image = thumbnail(c.name);
        EXPECT_EQ(image.size(), QSize(50, 50)) << c.name.toStdString();
        if (c.failed) {
            EXPECT_EQ(image, TFolderPictureList::ImageListDefaultPictures().at(1)) << c.name.toStdString();
        }
    }

    // The 400 x 100 picture lies 46 x 11 at (2, 20) inside its frame.
    const QImage wide = thumbnail("wide.png");
    const QRgb frame = qRgb(0x90, 0x90, 0x90), white = qRgb(255, 255, 255), red = qRgb(255, 0, 0);
    EXPECT_EQ(wide.pixel(0, 0), white);
    EXPECT_EQ(wide.pixel(1, 1), frame);
    EXPECT_EQ(wide.pixel(48, 10), frame);
    EXPECT_EQ(wide.pixel(10, 49), frame);
    EXPECT_EQ(wide.pixel(49, 10), white);
    EXPECT_EQ(wide.pixel(2, 20), red);
    EXPECT_EQ(wide.pixel(47, 30), red);
    EXPECT_EQ(wide.pixel(2, 19), white);
    EXPECT_EQ(wide.pixel(2, 31), white);
    // The 100 x 400 one 11 x 47 at (19, 2).
    const QImage tall = thumbnail("tall.bmp");
    EXPECT_EQ(tall.pixel(19, 2), qRgb(0, 0, 255));
    EXPECT_EQ(tall.pixel(29, 48), qRgb(0, 0, 255));
    EXPECT_EQ(tall.pixel(18, 20), white);
    EXPECT_EQ(tall.pixel(30, 20), white);
}

// A picture far larger than a thumbnail, decoded at thumbnail size where the
// format allows; the files stay small (one colour).
TEST_F(ThumbnailThreadTest, HugePicturesGetThumbnails)
{
    writeHugePng(dir.filePath("huge.png"));
    QImage grey(8000, 6000, QImage::Format_Grayscale8);
    grey.fill(0x80);
    ASSERT_TRUE(grey.save(dir.filePath("huge.jpg"), "JPEG"));
    grey = QImage();
    addPictures(dir, 2, Qt::red);

    LoadFolderPictures(list, dir.path());
    ASSERT_TRUE(waitForThumbnailThread(list));

    EXPECT_EQ(item("huge.png").State, TThumbnailState::Ready);
    EXPECT_EQ(centre(thumbnail("huge.png")), qRgb(0, 128, 0));
    EXPECT_EQ(item("huge.jpg").State, TThumbnailState::Ready);
    EXPECT_NEAR(qGray(centre(thumbnail("huge.jpg"))), 0x80, 2);
    // 8000 x 6000 is relatively wider than the box: 46 x 34 at (2, 8).
    EXPECT_EQ(thumbnail("huge.jpg").pixel(2, 7), qRgb(255, 255, 255));
    EXPECT_NEAR(qGray(thumbnail("huge.jpg").pixel(2, 8)), 0x80, 2);
    EXPECT_EQ(item("p00.png").State, TThumbnailState::Ready);
}

TEST_F(ThumbnailThreadTest, FolderChangeStopsTheOldThreadAndDropsItsThumbnails)
{
    QTemporaryDir other;
    addPictures(dir, 6, Qt::red);
    addPictures(other, 3, Qt::green);
    const QString oldFolder = dir.path() + QLatin1Char('/');
    QSemaphore reached;
    // Holds the old folder's thread at its fourth picture until it is told to stop.
    ScopedPictureHook hook([&](int index, const QString& path, const std::function<bool()>& stop) {
        if (index != 3 || !path.startsWith(oldFolder)) return;
        reached.release();
        while (!stop()) QThread::msleep(1);
    });

    LoadFolderPictures(list, dir.path());
    const QPointer<TFPicThread> oldThread = list.FolderThumbnailThread;
    ASSERT_FALSE(oldThread.isNull());
    // Three thumbnails of the old folder are posted now and not yet taken.
    ASSERT_TRUE(reached.tryAcquire(1, 120000));
    QSignalSpy replaced(&list, &TFolderPictureList::ThumbnailReplaced);

    LoadFolderPictures(list, other.path());

    ASSERT_FALSE(oldThread.isNull());
    EXPECT_TRUE(oldThread->isFinished());
    EXPECT_NE(list.FolderThumbnailThread, oldThread.data());
    ASSERT_TRUE(waitForThumbnailThread(list));
    EXPECT_EQ(replaced.count(), 3); // the new folder's own
    ASSERT_EQ(list.FolderPictureCount, 3);
    for (const TFolderPictureItem& entry : list.cxTreeViewFolderImages) {
        EXPECT_EQ(entry.State, TThumbnailState::Ready) << entry.Text.toStdString();
        EXPECT_EQ(centre(list.ImageListFolderPictures[entry.ImageIndex]), qRgb(0, 255, 0)) << entry.Text.toStdString();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldThread.isNull()); // it freed itself once it had ended
}

TEST(ThumbnailThreadExit, TheListGoingAwayStopsAndJoinsItsThread)
{
    QTemporaryDir dir;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(testsupport::writeFile(dir.filePath(QString("p%1.png").arg(i)), encodedPicture(20, 20, Qt::red)));
    QSemaphore reached;
    ScopedPictureHook hook([&](int index, const QString&, const std::function<bool()>& stop) {
        if (index != 2) return;
        reached.release();
        while (!stop()) QThread::msleep(1);
    });
    TOptionValues values;
    auto list = std::make_unique<TFolderPictureList>(values);
    QSignalSpy replaced(list.get(), &TFolderPictureList::ThumbnailReplaced);
    LoadFolderPictures(*list, dir.path());
    const QPointer<TFPicThread> thread = list->FolderThumbnailThread;
    ASSERT_TRUE(reached.tryAcquire(1, 120000));

    list.reset();

    EXPECT_TRUE(thread.isNull()); // ended, then freed with the list
    EXPECT_EQ(TFPicThread::RunningCount(), 0);
    // The two thumbnails posted to the list that went are dropped with it.
    QCoreApplication::processEvents();
    EXPECT_EQ(replaced.count(), 0);
}

TEST_F(ThumbnailThreadTest, RepeatedStartAndStopLeavesNoThreadRunning)
{
    QTemporaryDir other;
    addPictures(dir, 8, Qt::red);
    writeHugePng(dir.filePath("huge.png"));
    addPictures(other, 8, Qt::green);
    std::vector<QPointer<TFPicThread>> threads;

    for (int round = 0; round < 20; ++round) {
        LoadFolderPictures(list, round % 2 == 0 ? dir.path() : other.path());
        threads.push_back(list.FolderThumbnailThread);
        if (round % 3 == 0) QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitForThumbnailThread(list));

    for (const QPointer<TFPicThread>& thread : threads)
        if (thread) {
            EXPECT_TRUE(thread->isFinished());
        }
    ASSERT_EQ(list.FolderPictureCount, 8);
    for (const TFolderPictureItem& entry : list.cxTreeViewFolderImages) {
        EXPECT_EQ(entry.State, TThumbnailState::Ready) << entry.Text.toStdString();
        EXPECT_EQ(centre(list.ImageListFolderPictures[entry.ImageIndex]), qRgb(0, 255, 0)) << entry.Text.toStdString();
    }
}

} // namespace
