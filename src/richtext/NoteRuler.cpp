#include "richtext/NoteRuler.h"

#include "app/language/ProgramTexts.h"
#include "app/language/RulerTexts.h"
#include "richtext/NoteEditor.h"
#include "richtext/RichTextActions.h"

#include <QAction>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int kRulerHeight = 24;
// A tab mark is hit from its position to 5 pixels right of it.
constexpr int kTabHitWidth = 5;
// How far above or below the ruler a dragged tab must go to be removed.
constexpr int kDragOffDistance = 12;
// The ruler's grey outside the text area.
const QColor kMarginColor(0xD2, 0xD2, 0xD2);
const QColor kMarkColor(0x40, 0x40, 0x40);

const char* const kRulerActions[] = {"ActionRulerLeft1", "ActionRulerCenter1", "ActionRulerRight1",
                                     "ActionRulerDecimal1", "ActionRulerWordBar1", "|", "ActionRulerDelete1"};

} // namespace

TNoteRuler::TNoteRuler(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RVRuler1"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (const TRulerTextKey& key : RulerTextKeys())
        m_texts.insert(key.slot, QString::fromUtf8(ProgramText(key.text).english));
}

TNoteRuler::~TNoteRuler() = default;

void TNoteRuler::SetEditor(TNoteEditor* editor)
{
    if (m_editor == editor) return;
    if (m_editor) {
        m_editor->removeEventFilter(this);
        m_editor->viewport()->removeEventFilter(this);
        disconnect(m_editor, nullptr, this, nullptr);
        m_editor->horizontalScrollBar()->disconnect(this);
    }
    m_editor = editor;
    m_tabUnderMouse = -1;
    m_dragTab = -1;
    if (editor) {
        // Follow the caret's paragraph, the document's margins and the
        // editor's place and scrolling.
        editor->installEventFilter(this);
        editor->viewport()->installEventFilter(this);
        connect(editor, &QTextEdit::cursorPositionChanged, this, qOverload<>(&QWidget::update));
        connect(editor, &QTextEdit::textChanged, this, qOverload<>(&QWidget::update));
        connect(editor->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
        connect(editor, &QObject::destroyed, this, [this] { update(); });
    }
    update();
}

TNoteEditor* TNoteRuler::Editor() const { return m_editor; }

void TNoteRuler::SetText(TRulerText slot, const QString& text) { m_texts.insert(slot, text); }

QString TNoteRuler::Text(TRulerText slot) const { return m_texts.value(slot); }

void TNoteRuler::ApplyTexts()
{
    ApplyRulerTexts([this](TRulerText slot, const QString& text) { SetText(slot, text); });
}

QMenu* TNoteRuler::TabMenu()
{
    if (m_menu) return m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("dxBarPopupMenuRuler"));
    bool pendingSeparator = false;
    for (const char* name : kRulerActions) {
        if (name[0] == '|') {
            pendingSeparator = !m_menu->actions().isEmpty();
            continue;
        }
        QAction* action = RichTextActionsDM ? RichTextActionsDM->Action(QString::fromLatin1(name)) : nullptr;
        if (!action) continue;
        if (pendingSeparator) m_menu->addSeparator();
        pendingSeparator = false;
        m_menu->addAction(action);
    }
    return m_menu;
}

// --- Geometry ---------------------------------------------------------------

qreal TNoteRuler::textLeft() const
{
    if (!m_editor) return 0;
    const QTextFrameFormat root = m_editor->document()->rootFrame()->frameFormat();
    const QPoint origin = m_editor->viewport()->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
    return origin.x() + root.leftMargin() + root.border() + root.padding() - m_editor->horizontalScrollBar()->value();
}

qreal TNoteRuler::textWidth() const
{
    if (!m_editor) return 0;
    const QTextDocument* doc = m_editor->document();
    const QTextFrameFormat root = doc->rootFrame()->frameFormat();
    const qreal page = doc->textWidth() > 0 ? doc->textWidth() : m_editor->viewport()->width();
    const qreal frame = root.leftMargin() + root.rightMargin() + 2 * (root.border() + root.padding());
    return std::max<qreal>(0, page - frame);
}

int TNoteRuler::RulerX(qreal documentX) const { return qRound(textLeft() + documentX); }

qreal TNoteRuler::DocumentX(int rulerX) const { return rulerX - textLeft(); }

QList<QTextOption::Tab> TNoteRuler::Tabs() const
{
    if (!m_editor) return {};
    return m_editor->textCursor().blockFormat().tabPositions();
}

int TNoteRuler::TabAt(int x) const
{
    const QList<QTextOption::Tab> tabs = Tabs();
    for (int i = 0; i < tabs.size(); ++i) {
        const int p = RulerX(tabs[i].position);
        if (p <= x && x <= p + kTabHitWidth) return i;
    }
    return -1;
}

QSize TNoteRuler::sizeHint() const { return {200, kRulerHeight}; }
QSize TNoteRuler::minimumSizeHint() const { return {20, kRulerHeight}; }

// --- Changing the tabs ------------------------------------------------------

void TNoteRuler::setTabs(const QList<QTextOption::Tab>& tabs)
{
    if (!m_editor || m_editor->isReadOnly()) return;
    QTextCursor cursor = m_editor->textCursor();
    QTextBlockFormat format = cursor.blockFormat();
    format.setTabPositions(tabs);
    cursor.setBlockFormat(format);
    update();
}

int TNoteRuler::AddTab(qreal documentX)
{
    if (!m_editor || m_editor->isReadOnly() || documentX < 0 || documentX > textWidth()) return -1;
    QList<QTextOption::Tab> tabs = Tabs();
    const QTextOption::Tab tab(documentX, QTextOption::LeftTab);
    const auto at = std::upper_bound(tabs.begin(), tabs.end(), tab,
                                     [](const QTextOption::Tab& a, const QTextOption::Tab& b) {
                                         return a.position < b.position;
                                     });
    const int index = int(at - tabs.begin());
    tabs.insert(index, tab);
    setTabs(tabs);
    return index;
}

int TNoteRuler::MoveTab(int index, qreal documentX)
{
    QList<QTextOption::Tab> tabs = Tabs();
    if (!m_editor || m_editor->isReadOnly() || index < 0 || index >= tabs.size()) return -1;
    QTextOption::Tab moved = tabs.takeAt(index);
    moved.position = std::clamp<qreal>(documentX, 0, textWidth());
    // Keep the list in order: the layout looks for the first tab past the text.
    int to = 0;
    while (to < tabs.size() && tabs[to].position <= moved.position) ++to;
    tabs.insert(to, moved);
    setTabs(tabs);
    return to;
}

// --- Mouse ------------------------------------------------------------------

void TNoteRuler::mousePressEvent(QMouseEvent* event)
{
    if (!m_editor) return;
    const int x = qRound(event->position().x());
    if (event->button() == Qt::RightButton) {
        // Only a press on a tab mark opens the menu; elsewhere nothing happens.
        const int index = TabAt(x);
        if (index < 0) return;
        rememberTabUnderMouse(index);
        showTabMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || m_editor->isReadOnly()) return;
    int index = TabAt(x);
    if (index < 0) index = AddTab(DocumentX(x));
    if (index < 0) return;
    // The mark keeps its distance from the mouse, so a click on it does not move it.
    m_dragTab = index;
    m_dragOffset = x - RulerX(Tabs()[index].position);
    m_dragX = x - m_dragOffset;
    m_dragOff = false;
    update();
}

void TNoteRuler::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragTab < 0) return;
    m_dragX = qRound(event->position().x()) - m_dragOffset;
    const int y = qRound(event->position().y());
    m_dragOff = y < -kDragOffDistance || y > height() + kDragOffDistance;
    update();
}

void TNoteRuler::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragTab < 0 || event->button() != Qt::LeftButton) return;
    const int index = m_dragTab;
    m_dragTab = -1;
    if (m_dragOff) {
        QList<QTextOption::Tab> tabs = Tabs();
        if (index < tabs.size()) {
            tabs.removeAt(index);
            setTabs(tabs);
        }
    } else {
        MoveTab(index, DocumentX(qRound(event->position().x()) - m_dragOffset));
    }
    m_dragOff = false;
    update();
}

void TNoteRuler::rememberTabUnderMouse(int index)
{
    m_tabUnderMouse = index;
    if (!m_editor) return;
    // The ruler commands work on the focused editor, which is this one now.
    m_editor->RulerTabIndex = index;
    m_editor->setFocus(Qt::OtherFocusReason);
    if (RichTextActionsDM) RichTextActionsDM->UpdateActions();
}

void TNoteRuler::showTabMenu(const QPoint& globalPos)
{
    QMenu* menu = TabMenu();
    if (menu->actions().isEmpty()) return;
    menu->popup(globalPos);
}

// --- Hints ------------------------------------------------------------------

QString TNoteRuler::HintAt(const QPoint& pos) const
{
    if (!m_editor) return {};
    const int x = pos.x();
    const int tab = TabAt(x);
    if (tab >= 0) {
        switch (Tabs()[tab].type) {
        case QTextOption::CenterTab: return Text(rtiHintTabCenter);
        case QTextOption::RightTab: return Text(rtiHintTabRight);
        case QTextOption::DelimiterTab: return Text(rtiHintTabDecimal);
        default: return Text(rtiHintTabLeft);
        }
    }
    const QTextBlockFormat f = m_editor->textCursor().blockFormat();
    const qreal left = f.leftMargin() + f.indent() * m_editor->document()->indentWidth();
    auto near = [x](int markX) { return std::abs(x - markX) <= 4; };
    const bool upper = pos.y() < height() / 2;
    if (upper && near(RulerX(left + f.textIndent()))) return Text(rtiHintIndentFirst);
    if (!upper && near(RulerX(left))) return Text(rtiHintIndentLeft);
    if (!upper && near(RulerX(textWidth() - f.rightMargin()))) return Text(rtiHintIndentRight);
    if (near(RulerX(0))) return Text(rtiHintMarginLeft);
    if (near(RulerX(textWidth()))) return Text(rtiHintMarginRight);
    return {};
}

bool TNoteRuler::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString hint = HintAt(help->pos());
        if (hint.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), hint, this);
        return true;
    }
    return QWidget::event(event);
}

bool TNoteRuler::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show: update(); break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

// --- Painting ---------------------------------------------------------------

void TNoteRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kMarginColor);
    if (!m_editor) return;
    const int left = RulerX(0), right = RulerX(textWidth());
    const QRect band(left, 3, right - left, height() - 8);
    p.fillRect(band, Qt::white);

    // Inches: a number at each inch, long marks at halves, short at eighths.
    const qreal inch = logicalDpiX();
    p.setPen(kMarkColor);
    QFont small = font();
    small.setPixelSize(9);
    p.setFont(small);
    for (int i = 1; left + i * inch / 8 < right; ++i) {
        const int x = qRound(left + i * inch / 8);
        if (i % 8 == 0) {
            p.drawText(QRect(x - 10, band.top(), 20, band.height()), Qt::AlignCenter, QString::number(i / 8));
        } else {
            const int len = i % 4 == 0 ? 4 : 2;
            const int mid = band.center().y();
            p.drawLine(x, mid - len / 2, x, mid - len / 2 + len - 1);
        }
    }

    // The caret paragraph's indents: first line on top, left and right below.
    const QTextBlockFormat f = m_editor->textCursor().blockFormat();
    const qreal indentLeft = f.leftMargin() + f.indent() * m_editor->document()->indentWidth();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    auto triangle = [&](int x, bool down) {
        QPainterPath path;
        if (down) {
            path.moveTo(x - 4, 0);
            path.lineTo(x + 4, 0);
            path.lineTo(x, 5);
        } else {
            const int b = height() - 1;
            path.moveTo(x - 4, b);
            path.lineTo(x + 4, b);
            path.lineTo(x, b - 5);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    triangle(RulerX(indentLeft + f.textIndent()), true);
    triangle(RulerX(indentLeft), false);
    triangle(RulerX(textWidth() - f.rightMargin()), false);
    p.setRenderHint(QPainter::Antialiasing, false);

    // The tab stops: an L for left, reversed for right, an inverted T for
    // centre and a T with a dot for decimal.
    const QList<QTextOption::Tab> tabs = Tabs();
    p.setPen(QPen(Qt::black, 2));
    const int base = band.bottom() - 1;
    for (int i = 0; i < tabs.size(); ++i) {
        int x = RulerX(tabs[i].position);
        if (i == m_dragTab) {
            if (m_dragOff) continue;
            x = m_dragX;
        }
        p.drawLine(x, base - 5, x, base);
        switch (tabs[i].type) {
        case QTextOption::RightTab: p.drawLine(x - 4, base, x, base); break;
        case QTextOption::CenterTab: p.drawLine(x - 3, base, x + 3, base); break;
        case QTextOption::DelimiterTab:
            p.drawLine(x - 3, base, x + 3, base);
            p.drawPoint(x + 3, base - 3);
            break;
        default: p.drawLine(x, base, x + 4, base); break;
        }
    }
}

TNoteRuler* FindRuler(QWidget* form)
{
    if (!form) return nullptr;
    if (auto* ruler = qobject_cast<TNoteRuler*>(form)) return ruler;
    return form->findChild<TNoteRuler*>();
}
