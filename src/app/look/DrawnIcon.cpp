/*
 * Wraps a drawing callback in an icon engine, so the picture is drawn anew for the size and mode
 * asked instead of being stretched from a bitmap. Pixmap requests pass through scaledPixmap and
 * end in the same paint that serves direct drawing.
 */
#include "app/look/DrawnIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <utility>

namespace {

class TDrawnIconEngine : public QIconEngine
{
public:
    explicit TDrawnIconEngine(TIconDrawing draw) : m_draw(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = QApplication::palette();
        const QColor ink = mode == QIcon::Disabled ? palette.color(QPalette::Disabled, QPalette::ButtonText)
                                                   : palette.color(QPalette::Active, QPalette::ButtonText);
        painter->save();
        painter->translate(rect.topLeft());
        // A 32 x 32 rect gives a factor of 2, so the grid point (8, 8) lands 16 units from the
        // rect's corner.
        painter->scale(rect.width() / 16.0, rect.height() / 16.0);
        m_draw(*painter, ink);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(size * scale);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(0, 0), size * scale), mode, state);
        }
        // Set after painting, so that paint works in device pixels: size 16 x 16 at scale 2 is
        // drawn into 32 x 32.
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new TDrawnIconEngine(m_draw); }
    QString key() const override { return QStringLiteral("TDrawnIconEngine"); }

private:
    TIconDrawing m_draw;
};

} // namespace

QIcon DrawnIcon(TIconDrawing draw)
{
    // QIcon takes ownership of the engine.
    return QIcon(new TDrawnIconEngine(std::move(draw)));
}
