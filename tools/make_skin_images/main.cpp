// Writes the shipped cell picture "SkinImages/Yellow.bmp" (the first run's
// picture of picture cells) into the file given as the only argument: a
// 24-bit Windows bitmap of a soft yellow gradient with a faint paper grain.
// The desktop calendar stretches it to the cell size, so a small picture
// with smooth shading is enough. The output depends on nothing but this code,
// so every build ships the same bytes.
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int Width = 96;
constexpr int Height = 96;

void put16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void put32(QByteArray& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// A small integer hash: the same grain on every build and machine.
uint32_t grain(uint32_t x, uint32_t y)
{
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

uint8_t clampByte(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

QByteArray yellowBitmap()
{
    const int rowBytes = (Width * 3 + 3) & ~3; // rows are padded to whole 32-bit words
    const uint32_t pixelBytes = uint32_t(rowBytes * Height);
    QByteArray out;
    // BITMAPFILEHEADER
    out.append("BM", 2);
    put32(out, 14 + 40 + pixelBytes);
    put32(out, 0);
    put32(out, 14 + 40);
    // BITMAPINFOHEADER: bottom-up rows, 24 bits, no compression, 72 dpi
    put32(out, 40);
    put32(out, uint32_t(Width));
    put32(out, uint32_t(Height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, pixelBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);

    // Pale cream at the top to a warm butter yellow at the bottom, lit from
    // the upper left.
    const double top[3] = {255, 248, 200}, bottom[3] = {250, 222, 120};
    for (int row = Height - 1; row >= 0; --row) { // the file starts with the bottom row
        const double t = double(row) / (Height - 1);
        for (int x = 0; x < Width; ++x) {
            const double dx = double(x) / (Width - 1), dy = t;
            const double light = 10.0 * std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / 1.2);
            const double noise = double(grain(uint32_t(x), uint32_t(row)) % 5) - 2.0; // -2..2
            double rgb[3];
            for (int c = 0; c < 3; ++c) rgb[c] = top[c] + (bottom[c] - top[c]) * t + light + noise;
            out.append(char(clampByte(rgb[2]))); // stored as blue, green, red
            out.append(char(clampByte(rgb[1])));
            out.append(char(clampByte(rgb[0])));
        }
        out.append(QByteArray(rowBytes - Width * 3, '\0'));
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_skin_images <output file>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QByteArray bytes = yellowBitmap();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "make_skin_images: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
