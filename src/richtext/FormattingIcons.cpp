#include "richtext/FormattingIcons.h"

#include "app/look/DrawnIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

enum class TGlyph {
    Bold, Italic, Underline, Strikeout, Superscript, Subscript, Grow, Shrink,
    AlignLeft, AlignCenter, AlignRight, Justify, Bullets, Numbering, IndentDec, IndentInc
};

struct TIconRow
{
    const char* action;
    TGlyph glyph;
};

const TIconRow kIcons[] = {
    {"rvActionFontBold1", TGlyph::Bold},           {"rvActionFontItalic1", TGlyph::Italic},
    {"rvActionFontUnderline1", TGlyph::Underline}, {"rvActionFontStrikeout1", TGlyph::Strikeout},
    {"rvActionSuperscript1", TGlyph::Superscript}, {"rvActionSubscript1", TGlyph::Subscript},
    {"rvActionFontGrowOnePoint1", TGlyph::Grow},   {"rvActionFontShrinkOnePoint1", TGlyph::Shrink},
    {"rvActionAlignLeft1", TGlyph::AlignLeft},     {"rvActionAlignCenter1", TGlyph::AlignCenter},
    {"rvActionAlignRight1", TGlyph::AlignRight},   {"rvActionAlignJustify1", TGlyph::Justify},
    {"rvActionParaBullets1", TGlyph::Bullets},     {"rvActionParaNumbering1", TGlyph::Numbering},
    {"rvActionIndentDec1", TGlyph::IndentDec},     {"rvActionIndentInc1", TGlyph::IndentInc},
};

// Draws on a 16 x 16 grid, scaled to the rectangle asked for.
void drawGlyph(QPainter& p, TGlyph glyph, const QColor& ink)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(ink);
    auto letter = [&](const QString& text, QRectF box, double size, bool bold, bool italic, bool serif = false) {
        QFont font(serif ? QStringLiteral("Serif") : QStringLiteral("Sans Serif"));
        font.setPointSizeF(size);
        font.setBold(bold);
        font.setItalic(italic);
        // The letter is fitted to its box as a path, whatever the font's size.
        QPainterPath path;
        path.addText(0, 0, font, text);
        const QRectF r = path.boundingRect();
        const double scale = std::min(box.width() / r.width(), box.height() / r.height());
        QTransform t;
        t.translate(box.center().x(), box.center().y());
        t.scale(scale, scale);
        t.translate(-r.center().x(), -r.center().y());
        p.save();
        p.setPen(Qt::NoPen);
        p.drawPath(t.map(path));
        p.restore();
    };
    auto lines = [&](std::initializer_list<std::pair<double, double>> spans, double top = 2.5, double step = 3.5) {
        double y = top;
        for (const auto& [from, to] : spans) {
            p.drawLine(QPointF(from, y), QPointF(to, y));
            y += step;
        }
    };
    switch (glyph) {
    case TGlyph::Bold: letter(QStringLiteral("B"), {3, 2, 10, 12}, 12, true, false); break;
    case TGlyph::Italic: letter(QStringLiteral("I"), {5, 2, 6, 12}, 12, false, true, true); break;
    case TGlyph::Underline:
        letter(QStringLiteral("U"), {3.5, 1, 9, 10.5}, 12, false, false);
        p.drawLine(QPointF(3, 14), QPointF(13, 14));
        break;
    case TGlyph::Strikeout:
        letter(QStringLiteral("S"), {4, 2, 8, 12}, 12, false, false);
        p.drawLine(QPointF(2, 8), QPointF(14, 8));
        break;
    case TGlyph::Superscript:
        letter(QStringLiteral("x"), {1.5, 6, 8, 8.5}, 12, false, false);
        letter(QStringLiteral("2"), {10, 1, 5, 6.5}, 12, true, false);
        break;
    case TGlyph::Subscript:
        letter(QStringLiteral("x"), {1.5, 1.5, 8, 8.5}, 12, false, false);
        letter(QStringLiteral("2"), {10, 8.5, 5, 6.5}, 12, true, false);
        break;
    case TGlyph::Grow:
    case TGlyph::Shrink: {
        const bool grow = glyph == TGlyph::Grow;
        letter(QStringLiteral("A"), grow ? QRectF(0.5, 2, 10, 13) : QRectF(1, 5, 8, 10), 12, false, false);
        QPolygonF arrow = grow ? QPolygonF({QPointF(11, 6), QPointF(15.5, 6), QPointF(13.25, 2)})
                               : QPolygonF({QPointF(11, 2.5), QPointF(15.5, 2.5), QPointF(13.25, 6.5)});
        p.setPen(Qt::NoPen);
        p.drawPolygon(arrow);
        break;
    }
    case TGlyph::AlignLeft: lines({{1.5, 14.5}, {1.5, 10}, {1.5, 14.5}, {1.5, 10}}); break;
    case TGlyph::AlignCenter: lines({{1.5, 14.5}, {4, 12}, {1.5, 14.5}, {4, 12}}); break;
    case TGlyph::AlignRight: lines({{1.5, 14.5}, {6, 14.5}, {1.5, 14.5}, {6, 14.5}}); break;
    case TGlyph::Justify: lines({{1.5, 14.5}, {1.5, 14.5}, {1.5, 14.5}, {1.5, 10}}); break;
    case TGlyph::Bullets:
        lines({{6, 14.5}, {6, 14.5}, {6, 14.5}}, 3, 5);
        p.setPen(Qt::NoPen);
        for (double y : {3.0, 8.0, 13.0}) p.drawEllipse(QPointF(2.75, y), 1.4, 1.4);
        break;
    case TGlyph::Numbering:
        lines({{6.5, 14.5}, {6.5, 14.5}, {6.5, 14.5}}, 3, 5);
        letter(QStringLiteral("1"), {0.5, 0.5, 4, 5}, 12, true, false);
        letter(QStringLiteral("2"), {0.5, 5.5, 4, 5}, 12, true, false);
        letter(QStringLiteral("3"), {0.5, 10.5, 4, 5}, 12, true, false);
        break;
    case TGlyph::IndentDec:
    case TGlyph::IndentInc: {
        lines({{1.5, 14.5}, {7.5, 14.5}, {7.5, 14.5}, {1.5, 14.5}}, 2.5, 3.7);
        const bool in = glyph == TGlyph::IndentInc;
        QPolygonF arrow = in ? QPolygonF({QPointF(1.5, 5.5), QPointF(1.5, 11), QPointF(5.5, 8.25)})
                             : QPolygonF({QPointF(5.5, 5.5), QPointF(5.5, 11), QPointF(1.5, 8.25)});
        p.setPen(Qt::NoPen);
        p.drawPolygon(arrow);
        break;
    }
    }
}

} // namespace

QIcon FormattingIcon(const QString& actionName)
{
    for (const TIconRow& row : kIcons)
        if (actionName == QLatin1String(row.action))
            return DrawnIcon([glyph = row.glyph](QPainter& p, const QColor& ink) { drawGlyph(p, glyph, ink); });
    return {};
}
