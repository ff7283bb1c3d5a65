/*
 * Draws the frames of picture tiles and keeps one of them selected. A left press on a tile emits
 * Clicked, which Add has connected to chooseTile; that moves the Tag, redraws the frames into the
 * bitmaps and emits Chosen. Select sets the Tags and redraws too but emits nothing, so presetting
 * a value is not reported as a choice.
 */
#include "richtext/pictures/ChoiceTiles.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

void DrawTileFrame(QImage& bitmap, bool selected)
{
    if (bitmap.isNull()) return;
    QPainter painter(&bitmap);
    QPen pen(selected ? QApplication::palette().color(QPalette::Highlight) : QColor(Qt::white));
    pen.setWidth(2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // drawRect strokes a QRect's outline one pixel past its right and bottom pixels, so the
    // adjustment brings the far edges to width - 2 and height - 2: 108 for a 110-pixel picture.
    painter.drawRect(QRect(QPoint(3, 3), QPoint(bitmap.width() - 2, bitmap.height() - 2)).adjusted(0, 0, -1, -1));
}

TChoiceTile::TChoiceTile(const QImage& picture, int value, QWidget* parent)
    : QWidget(parent), Bitmap(picture.convertToFormat(QImage::Format_RGB32)), Value(value)
{
    setFixedSize(Bitmap.size());
}

void TChoiceTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Bitmap);
}

void TChoiceTile::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) Q_EMIT Clicked();
}

void TChoiceTiles::Add(TChoiceTile* tile)
{
    m_tiles.append(tile);
    connect(tile, &TChoiceTile::Clicked, this, [this, tile] { chooseTile(tile); });
}

void TChoiceTiles::Select(int value)
{
    for (TChoiceTile* tile : m_tiles) tile->Tag = tile->Value == value ? 1 : 0;
    DrawFrames();
}

int TChoiceTiles::Selected() const
{
    for (const TChoiceTile* tile : m_tiles)
        if (tile->Tag == 1) return tile->Value;
    return -1;
}

void TChoiceTiles::DrawFrames()
{
    for (TChoiceTile* tile : m_tiles) {
        DrawTileFrame(tile->Bitmap, tile->Tag == 1);
        tile->update();
    }
}

void TChoiceTiles::chooseTile(TChoiceTile* tile)
{
    if (!tile || tile->Tag == 1) return;
    for (TChoiceTile* t : m_tiles) t->Tag = 0;
    tile->Tag = 1;
    DrawFrames();
    Q_EMIT Chosen(tile->Value);
}
