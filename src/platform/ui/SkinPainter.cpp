// The painters of the skin elements: flat shapes, borders and gradients drawn
// with antialiasing off, so an element looks the same wherever it is drawn.
#include "platform/ui/Skins.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

QColor rgb(TColor c) { return ToQColor(ColorToRGB(c)); }

// t = 0 gives a, t = 1 gives b.
QColor mix(TColor a, TColor b, double t)
{
    const QColor x = rgb(a), y = rgb(b);
    auto ch = [t](int u, int v) { return int(u + (v - u) * t + 0.5); };
    return QColor(ch(x.red(), y.red()), ch(x.green(), y.green()), ch(x.blue(), y.blue()));
}

TColor lightLine(const SkinColors& c)
{
    return (c.BevelLight == clNone || c.BevelLight == clDefault) ? clWhite : c.BevelLight;
}

void verticalGradient(QPainter& p, const QRect& r, const QColor& top, const QColor& bottom)
{
    if (r.isEmpty()) return;
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

// A one-pixel frame on the outermost pixels of r.
void frame(QPainter& p, const QRect& r, const QColor& c)
{
    if (r.isEmpty()) return;
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

void paintButton(QPainter& p, const QRect& r, const SkinColors& c, TdxSkinElementState state)
{
    QColor top, bottom, border;
    switch (state) {
    case esHot:
        top = mix(c.Accent, clWhite, 0.5), bottom = rgb(c.Accent), border = rgb(c.AccentDark);
        break;
    case esPressed:
    case esActive:
        top = rgb(c.AccentDark), bottom = rgb(c.Accent), border = mix(c.AccentDark, clBlack, 0.2);
        break;
    case esDisabled:
        top = bottom = rgb(c.EditorDisabled), border = rgb(c.Tick);
        break;
    default:
        top = rgb(c.Editor), bottom = mix(c.EditorDisabled, c.BevelDark, 0.25), border = rgb(c.BevelDark);
        break;
    }
    verticalGradient(p, r.adjusted(1, 1, -1, -1), top, bottom);
    if (state == esNormal || state == esHot)
        p.fillRect(QRect(r.left() + 1, r.top() + 1, qMax(0, r.width() - 2), 1),
                   state == esNormal ? rgb(lightLine(c)) : mix(c.Accent, clWhite, 0.75));
    frame(p, r, border);
}

void paintCaption(QPainter& p, const QRect& r, const SkinColors& c)
{
    verticalGradient(p, r, rgb(c.CaptionLight), rgb(c.CaptionDark));
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), rgb(c.BevelDark));
}

void paintTabHeader(QPainter& p, const QRect& r, const SkinColors& c, TdxSkinElementState state)
{
    const QColor side = rgb(c.BevelDark);
    if (state == esPressed || state == esActive) {
        p.fillRect(r, rgb(c.Editor));
        p.fillRect(QRect(r.left(), r.top(), r.width(), 2), rgb(c.FocusBorder));
    } else {
        if (state == esHot)
            verticalGradient(p, r, mix(c.Accent, clWhite, 0.6), rgb(c.Editor));
        else
            verticalGradient(p, r, rgb(c.Content), rgb(c.EditorDisabled));
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), side);
    }
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), side);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), side);
}

void paintFormCaption(QPainter& p, const QRect& r, const SkinColors& c)
{
    verticalGradient(p, r, rgb(c.CaptionLight), rgb(c.CaptionDark));
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), mix(c.CaptionLight, clWhite, 0.5));
}

void paintFormFrame(QPainter& p, const QRect& r, const SkinColors& c, SkinElementKind kind,
                    TdxSkinElementState state)
{
    p.fillRect(r, state == esActive ? rgb(c.CaptionDark) : mix(c.CaptionDark, c.Content, 0.5));
    const QColor edge = rgb(c.BevelDark);
    if (kind == SkinElementKind::FormFrameLeft)
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), edge);
    else if (kind == SkinElementKind::FormFrameRight)
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), edge);
    else
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), edge);
}

void paintCloseButton(QPainter& p, const QRect& r, const SkinColors& c, TdxSkinElementState state)
{
    if (state == esHot) {
        p.fillRect(r, rgb(c.Accent));
        frame(p, r, rgb(c.AccentDark));
    } else if (state == esPressed) {
        p.fillRect(r, rgb(c.AccentDark));
        frame(p, r, mix(c.AccentDark, clBlack, 0.2));
    }
    // A cross two pixels thick, centred.
    const int n = qMin(r.width(), r.height()) / 2;
    if (n < 2) return;
    const int x0 = r.left() + (r.width() - n) / 2, y0 = r.top() + (r.height() - n) / 2;
    const QColor glyph = rgb(c.CaptionText);
    for (int i = 0; i < n; ++i) {
        p.fillRect(QRect(x0 + i, y0 + i, 2, 1), glyph);
        p.fillRect(QRect(x0 + n - 1 - i - 1, y0 + i, 2, 1), glyph);
    }
}

} // namespace

void TdxSkinElement::Draw(QPainter& canvas, const QRect& r, int imageIndex,
                          TdxSkinElementState state) const
{
    Q_UNUSED(imageIndex);
    if (r.isEmpty()) return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const SkinColors& c = m_colors;
    switch (m_kind) {
    case SkinElementKind::Button: paintButton(canvas, r, c, state); break;
    case SkinElementKind::Caption: paintCaption(canvas, r, c); break;
    case SkinElementKind::TabHeader: paintTabHeader(canvas, r, c, state); break;
    case SkinElementKind::FormCaption: paintFormCaption(canvas, r, c); break;
    case SkinElementKind::FormFrameLeft:
    case SkinElementKind::FormFrameRight:
    case SkinElementKind::FormFrameBottom: paintFormFrame(canvas, r, c, m_kind, state); break;
    case SkinElementKind::CloseButton: paintCloseButton(canvas, r, c, state); break;
    case SkinElementKind::Separator:
        canvas.fillRect(QRect(r.left(), r.top(), r.width(), 1), rgb(c.BevelDark));
        canvas.fillRect(QRect(r.left(), r.top() + 1, r.width(), qMin(1, r.height() - 1)), rgb(lightLine(c)));
        break;
    case SkinElementKind::GroupHeader:
        canvas.fillRect(r, rgb(c.EditorDisabled));
        canvas.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), rgb(c.BevelDark));
        break;
    }
    canvas.restore();
}
