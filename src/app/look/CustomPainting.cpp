#include "app/look/CustomPainting.h"

#include "app/look/SkinPalette.h"
#include "platform/ui/GdiPaint.h"
#include "platform/ui/LookAndFeel.h"
#include "platform/ui/PaintBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// The classic rectangle coordinates of a QRect.
int L(const QRect& r) { return r.x(); }
int T(const QRect& r) { return r.y(); }
int R(const QRect& r) { return r.x() + r.width(); }
int B(const QRect& r) { return r.y() + r.height(); }

const TdxSkinElement* paintingElement(const char* group, const char* element)
{
    return GetSkinElement(PaintingSkinName(), QString::fromLatin1(group), QString::fromLatin1(element));
}

// Whether a low surrogate at i completes the pair begun at i - 1.
bool completesPair(const QString& text, qsizetype i)
{
    return i > 0 && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate();
}

// Where each of the first count characters of the text ends (a surrogate pair
// is one character, a lone surrogate another): ends[k - 1] is the length of
// the first k characters. Stops at the text's end.
std::vector<qsizetype> characterEnds(const QString& text, qsizetype count)
{
    std::vector<qsizetype> ends;
    for (qsizetype i = 0; i < text.size() && qsizetype(ends.size()) < count; ++i) {
        if (i + 1 < text.size() && completesPair(text, i + 1)) ++i;
        ends.push_back(i + 1);
    }
    return ends;
}

void fitAndDraw(QPainter& canvas, const QRect& r, const QString& text, TColor color,
                gdi::TextAlign align = gdi::AlignLeft)
{
    gdi::DrawTextLine(canvas, r, FitTextWithEllipsis(text, canvas, r.width()), color, align);
}

void setBold(QPainter& canvas, bool underline = false)
{
    QFont f = canvas.font();
    f.setBold(true);
    if (underline) f.setUnderline(true);
    canvas.setFont(f);
}

} // namespace

QString FitTextWithEllipsis(const QString& text, const QFontMetrics& metrics, int maxWidth)
{
    // The shortened text is the longest prefix (at least one character) that
    // fits with "..."; prefix widths grow with their length, so it is found by
    // halving instead of one measure per removed character. Only a prefix that
    // may fit is ever measured: prefixes of 64, 128, 256... characters are
    // tried until one is wider than maxWidth, so a title of megabytes costs no
    // more than the few hundred characters a cell can show.
    const QString dots = QStringLiteral("...");
    auto widthOf = [&](qsizetype length, bool withDots) {
        return metrics.horizontalAdvance(withDots ? text.left(length) + dots : text.left(length));
    };

    qsizetype probe = 64;
    std::vector<qsizetype> ends = characterEnds(text, probe);
    // ends.back() < text.size() while the probe is a true prefix.
    while (!ends.empty() && ends.back() < text.size() && widthOf(ends.back(), false) <= maxWidth) {
        probe *= 2;
        ends = characterEnds(text, probe);
    }
    const bool wholeText = ends.empty() || ends.back() == text.size();
    if (wholeText && metrics.horizontalAdvance(text) <= maxWidth) return text;

    // Characters kept: the largest k in [2, ends.size()] whose prefix fits
    // with "...", else 1 (or 0 for an empty text). The prefix that ended the
    // probing is too wide already, so it is only a candidate when it is the
    // whole text.
    qsizetype fits = std::min<qsizetype>(qsizetype(ends.size()), 1);
    qsizetype tooWide = wholeText ? qsizetype(ends.size()) + 1 : qsizetype(ends.size());
    while (tooWide - fits > 1) {
        const qsizetype k = fits + (tooWide - fits) / 2;
        if (k >= 2 && widthOf(ends[size_t(k - 1)], true) <= maxWidth)
            fits = k;
        else
            tooWide = k;
    }
    return text.left(fits > 0 ? ends[size_t(fits - 1)] : 0) + dots;
}

QString FitTextWithEllipsis(const QString& text, const QPainter& canvas, int maxWidth)
{
    return FitTextWithEllipsis(text, QFontMetrics(canvas.font()), maxWidth);
}

void FillGradient(QPainter& canvas, const QRect& r, TColor start, TColor end, bool vertical)
{
    const TColor s = ColorToRGB(start), e = ColorToRGB(end);
    const int sr = GetRValue(s), sg = GetGValue(s), sb = GetBValue(s);
    const int er = GetRValue(e), eg = GetGValue(e), eb = GetBValue(e);
    const int n = vertical ? r.height() : r.width();
    for (int i = 0; i < n; ++i) {
        // C++ division truncates toward zero, as the bands require.
        const TColor c = RGBColor(sr - (sr - er) * i / n, sg - (sg - eg) * i / n, sb - (sb - eb) * i / n);
        if (vertical)
            gdi::FillRect(canvas, gdi::Rect(L(r), T(r) + i, R(r), T(r) + i + 1), c);
        else
            gdi::FillRect(canvas, gdi::Rect(L(r) + i, T(r), L(r) + i + 1, B(r)), c);
    }
}

void DrawCaptionBar(QPainter& canvas, const TPaintBox& box)
{
    const QRect r = box.rect();
    TColor textColor = PaletteTextColor;
    if (const TdxSkinElement* caption = paintingElement("NavPane", "Caption")) {
        caption->Draw(canvas, r, 0, esNormal);
        textColor = caption->TextColor();
    } else {
        gdi::FillRect(canvas, r, PaletteDisabledColor);
    }
    canvas.setFont(box.font());
    const QRect text = gdi::Rect(L(r) + 6, T(r), R(r) - r.height(), B(r));
    fitAndDraw(canvas, text, box.Hint(), textColor);
}

void DrawCollapseButton(QPainter& canvas, QSize captionBarSize, QSize buttonSize, bool hot, bool pressed,
                        bool autoHide)
{
    const int H = captionBarSize.height(), W = captionBarSize.width();
    const int Bh = buttonSize.height(), Bw = buttonSize.width();
    const int d = H - Bh;
    const int m = d - d / 2;
    if (const TdxSkinElement* caption = paintingElement("NavPane", "Caption"))
        caption->Draw(canvas, gdi::Rect(-(W - m - Bw), -m, Bw + m, Bh + d / 2), 0, esNormal);

    const QRect client(0, 0, Bw, Bh);
    TColor glyph = PaletteTextColor;
    if (const TdxSkinElement* button = paintingElement("Editors", "EditorButton")) {
        button->Draw(canvas, client, 0, hot ? esHot : pressed ? esPressed : esNormal);
        glyph = button->TextColor();
    }
    DrawPinGlyph(canvas, client, glyph, !autoHide);
}

void DrawPinGlyph(QPainter& canvas, const QRect& r, TColor color, bool pinned)
{
    const int cx = L(r) + (R(r) - L(r)) / 2;
    const int cy = T(r) + (B(r) - T(r)) / 2;
    struct Segment { int x0, y0, x1, y1; };
    const Segment upright[] = {
        {cx - 2, cy - 4, cx + 3, cy - 4}, {cx - 3, cy + 1, cx + 4, cy + 1}, {cx - 2, cy - 3, cx - 2, cy + 1},
        {cx - 1, cy - 3, cx - 1, cy + 1}, {cx + 2, cy - 3, cx + 2, cy + 1}, {cx, cy + 2, cx, cy + 5},
    };
    const Segment lying[] = {
        {cx + 3, cy - 3, cx + 3, cy + 2}, {cx - 2, cy - 4, cx - 2, cy + 3}, {cx - 1, cy - 3, cx + 3, cy - 3},
        {cx - 1, cy - 2, cx + 3, cy - 2}, {cx - 1, cy + 1, cx + 3, cy + 1}, {cx - 3, cy - 1, cx - 6, cy - 1},
    };
    for (const Segment& s : pinned ? upright : lying) gdi::Line(canvas, s.x0, s.y0, s.x1, s.y1, color);
}

void DrawDateHeader(QPainter& canvas, QRect& r, bool highlighted, const QString& text, bool underlined,
                    bool chevronsAtRight, bool collapsed)
{
    if (!highlighted) {
        gdi::FillRect(canvas, r, PaletteDisabledColor);
    } else {
        // Pale edges, light centre; with an odd width the middle column is the right half's.
        const int half = (R(r) - L(r)) / 2;
        FillGradient(canvas, gdi::Rect(L(r), T(r), R(r) - half, B(r)), PaletteDisabledColor, PaletteEditorColor, false);
        FillGradient(canvas, gdi::Rect(L(r) + half, T(r), R(r), B(r)), PaletteEditorColor, PaletteDisabledColor, false);
    }
    gdi::Line(canvas, L(r), T(r), R(r), T(r), PaletteFrameColor);
    gdi::Line(canvas, L(r), T(r) + 1, R(r), T(r) + 1, PaletteBevelColor2);
    gdi::Line(canvas, L(r), B(r) - 1, R(r), B(r) - 1, PaletteBevelColor1);

    const int h = (B(r) - T(r)) / 2;
    const int x = chevronsAtRight ? R(r) - h : L(r) + h;
    const int y = T(r) + h;
    const TColor c = PaletteDisabledTextColor;
    if (collapsed) {
        for (int y0 : {y, y - 4}) {
            gdi::Line(canvas, x, y0, x - 4, y0 + 4, c);
            gdi::Line(canvas, x, y0 + 1, x - 3, y0 + 4, c);
            gdi::Line(canvas, x, y0, x + 4, y0 + 4, c);
            gdi::Line(canvas, x, y0 + 1, x + 3, y0 + 4, c);
        }
    } else {
        for (int y0 : {y, y + 4}) {
            gdi::Line(canvas, x, y0, x - 4, y0 - 4, c);
            gdi::Line(canvas, x, y0 - 1, x - 4, y0 - 4, c);
            gdi::Line(canvas, x, y0, x + 4, y0 - 4, c);
            gdi::Line(canvas, x, y0 - 1, x + 4, y0 - 4, c);
        }
    }

    const int height = B(r) - T(r);
    r = chevronsAtRight ? gdi::Rect(L(r) + 5, T(r), R(r) - height, B(r))
                        : gdi::Rect(L(r) + height + 5, T(r), R(r) - 5, B(r));
    canvas.save();
    setBold(canvas, underlined);
    fitAndDraw(canvas, r, text, PaletteTextColor);
    canvas.restore();
}

void DrawCalendarAreaFrame(QPainter& canvas, const TPaintBox& box, QPoint previewTopLeft,
                           const QImage& calendarAreaTintBitmap)
{
    const int W = box.width(), H = box.height();
    const int dx = box.x() - previewTopLeft.x(), dy = box.y() - previewTopLeft.y();

    // The tinted preview under the box shows through; what lies outside the
    // bitmap comes out black.
    if (W > 10 && H > 10) {
        const QImage part = calendarAreaTintBitmap.copy(QRect(dx + 5, dy + 5, W - 10, H - 10));
        canvas.save();
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        canvas.drawImage(QPoint(5, 5), part);
        canvas.restore();
    }

    const QRect frame = gdi::Rect(4, 4, W - 4, H - 4);
    gdi::Rectangle(canvas, frame, clWhite, std::nullopt);
    gdi::DottedFrame(canvas, frame, clBlack);

    const int w2 = W / 2, h2 = H / 2;
    const QRect handles[] = {
        gdi::Rect(0, 0, 10, 10),           gdi::Rect(w2 - 5, 0, w2 + 5, 10),     gdi::Rect(W - 10, 0, W, 10),
        gdi::Rect(0, h2 - 5, 10, h2 + 5),  gdi::Rect(W - 10, h2 - 5, W, h2 + 5), gdi::Rect(0, H - 10, 10, H),
        gdi::Rect(w2 - 5, H - 10, w2 + 5, H), gdi::Rect(W - 10, H - 10, W, H),
    };
    for (const QRect& h : handles) gdi::Rectangle(canvas, h, clBlack, clWhite);

    canvas.setFont(box.font());
    const QFontMetrics fm(canvas.font());
    const QString caption = FitTextWithEllipsis(box.Hint(), fm, W - 30);
    const int x = (W - fm.horizontalAdvance(caption)) / 2;
    const int y = std::min((H - fm.height()) / 2, 20);
    gdi::TextOut(canvas, x, y, caption, 0x191919);
    gdi::TextOut(canvas, x - 1, y - 1, caption, clYellow);
}

void DrawOptionsPageTitle(QPainter& canvas, const TPaintBox& box, const QList<QPixmap>& images, int imageIndex)
{
    const QRect r = box.rect();
    FillGradient(canvas, r, PaletteEditorColor, PaletteDisabledColor, false);
    gdi::Rectangle(canvas, r, PaletteBevelColor1, std::nullopt);
    canvas.setFont(box.font());
    setBold(canvas);
    fitAndDraw(canvas, gdi::Rect(L(r) + 5, T(r), R(r) - 23, B(r)), box.Hint(), PaletteTextColor);
    if (imageIndex >= 0 && imageIndex < images.size())
        canvas.drawPixmap(QPoint((R(r) - L(r)) - 23, ((B(r) - T(r)) - 20) / 2), images.at(imageIndex));
}

void DrawOptionsTabHeader(QPainter& canvas, const TPaintBox& box)
{
    const QRect r = box.rect();
    TColor textColor = FromQColor(canvas.pen().color());
    const TdxSkinElement* tab = paintingElement("Docking", "TabHeader");
    switch (box.Tag) {
    case 0:
        if (tab) tab->Draw(canvas, r, 0, esNormal);
        textColor = PaletteTabTextColor;
        break;
    case 1:
        if (tab) tab->Draw(canvas, r, 0, esPressed);
        textColor = PaletteActiveTabTextColor;
        break;
    case 2:
        if (tab) tab->Draw(canvas, r, 0, esHot);
        textColor = PaletteHotTabTextColor;
        break;
    default:
        break;
    }
    canvas.setFont(box.font());
    fitAndDraw(canvas, r, box.Hint(), textColor, gdi::AlignCenter);
}

void DrawLineStyleItem(QPainter& canvas, int index, bool selected, const QRect& r, TColor textColor)
{
    const TColor background = selected ? ColorToRGB(clHighlight) : PaletteEditorColor;
    gdi::Rectangle(canvas, r, background, background);
    const int t = T(r) + (B(r) - T(r)) / 2 - index / 2;
    gdi::Rectangle(canvas, gdi::Rect(L(r) + 4, t, R(r) - 4, t + index + 1), textColor, textColor);
}

void DrawOptionsTreeItem(QStyleOptionViewItem& option, bool treeFocused, bool editing)
{
    if (!(option.state & QStyle::State_Selected) || treeFocused || editing) return;
    const TColor background = LookAndFeelController().NativeStyle ? PaletteFrameColor : PaletteBevelColor1;
    option.palette.setColor(QPalette::Highlight, ToQColor(background));
    option.palette.setColor(QPalette::HighlightedText, Qt::black);
}

void TOptionsTreeItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QWidget* tree = option->widget;
    if (!tree) return;
    // An open editor holds the focus inside the tree.
    const QWidget* focus = QApplication::focusWidget();
    const bool editing = focus && focus != tree && tree->isAncestorOf(focus);
    DrawOptionsTreeItem(*option, tree->hasFocus(), editing);
}

void DrawEntriesListFrame(QPainter& canvas, TEntriesListFrame& popup)
{
    const int W = popup.Size.width(), H = popup.Size.height(), C = popup.CaptionHeight;
    TColor textColor = PaletteTextColor;
    if (const TdxSkinElement* caption = paintingElement("Form", "FormCaption")) {
        caption->Draw(canvas, gdi::Rect(0, 0, W, C), 0, esNormal);
        textColor = caption->TextColor();
    }
    int b = popup.GridMargins.bottom();
    if (const TdxSkinElement* bottom = paintingElement("Form", "FormFrameBottom")) {
        b = bottom->Size().height();
        if (popup.GridMargins.bottom() != b) popup.GridMargins.setBottom(b);
        bottom->Draw(canvas, gdi::Rect(0, H - b, W, H), 0, esActive);
    }
    if (const TdxSkinElement* left = paintingElement("Form", "FormFrameLeft")) {
        const int l = left->Size().width();
        if (popup.GridMargins.left() != l) {
            popup.GridMargins.setLeft(l);
            popup.DockMargins.setLeft(l);
        }
        left->Draw(canvas, gdi::Rect(0, C, l, H - b), 0, esActive);
    }
    if (const TdxSkinElement* right = paintingElement("Form", "FormFrameRight")) {
        const int rw = right->Size().width();
        if (popup.GridMargins.right() != rw) {
            popup.GridMargins.setRight(rw);
            popup.DockMargins.setRight(rw);
        }
        right->Draw(canvas, gdi::Rect(W - rw, C, W, H - b), 0, esActive);
    }
    canvas.save();
    setBold(canvas);
    fitAndDraw(canvas,
               gdi::Rect(popup.GridMargins.left(), 0,
                         W - popup.GridMargins.right() - popup.CloseButtonWidth - 5, C),
               popup.Caption, textColor);
    canvas.restore();
}

void DrawEntriesListCloseButton(QPainter& canvas, QWidget& box, const TEntriesListFrame* popup, bool hot,
                                bool pressed)
{
    const TcxLookAndFeelController& look = LookAndFeelController();
    if (!popup || look.NativeStyle) return;
    const TdxSkinElement* close =
        GetSkinElement(look.SkinName, QStringLiteral("Form"), QStringLiteral("SmallFormButtonClose"));
    if (!close) return;
    const QSize size = close->Size();
    if (box.size() != size) box.resize(size);
    const QPoint place(popup->Size.width() - popup->DockMargins.right() - size.width(),
                       (popup->CaptionHeight - size.height()) / 2);
    if (box.pos() != place) box.move(place);
    close->Draw(canvas, QRect(QPoint(0, 0), size), 0, hot ? esHot : pressed ? esPressed : esNormal);
}

void DrawPreviewHeaderGradient(QPainter& canvas, const QWidget& box)
{
    FillGradient(canvas, box.rect(), 0xFFFFFF, 0xF6DAB7, false);
}

void DrawPreviewFooterGradient(QPainter& canvas, const QWidget& box)
{
    FillGradient(canvas, box.rect(), 0xEBA753, 0xF7DDBD, false);
}
