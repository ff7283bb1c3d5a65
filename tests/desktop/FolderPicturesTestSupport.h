#pragma once
// Helpers of the picture-folder tests: picture files made on the fly and a
// wait for the thumbnail thread.
#include "desktop/FolderPictures.h"
#include "desktop/FolderThumbnailThread.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRandomGenerator>
#include <QTest>

namespace folderpictures {

// A picture of one colour, encoded in the format.
inline QByteArray encodedPicture(int width, int height, QColor color, const char* format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A one-pixel red GIF (Qt reads GIF but cannot write it).
inline QByteArray redGif()
{
    static const unsigned char bytes[] = {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                          0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                                          0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A picture of noise, so that its compressed data is long enough to be cut.
inline QByteArray noisePicture(const char* format, int size = 96)
{
    QImage image(size, size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, random.generate() | 0xFF000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// True once the list's thread has ended and every thumbnail it posted has
// been taken (its end is posted after them).
inline bool waitForThumbnailThread(TFolderPictureList& list)
{
    return QTest::qWaitFor([&] { return list.FolderThumbnailThread == nullptr && TFPicThread::RunningCount() == 0; },
                           120000);
}

// Removes the test's picture hook when the test ends.
struct ScopedPictureHook
{
    explicit ScopedPictureHook(TFPicThread::TPictureHook hook) { TFPicThread::SetPictureHookForTesting(std::move(hook)); }
    ~ScopedPictureHook() { TFPicThread::SetPictureHookForTesting({}); }
    ScopedPictureHook(const ScopedPictureHook&) = delete;
    ScopedPictureHook& operator=(const ScopedPictureHook&) = delete;
};

} // namespace folderpictures
