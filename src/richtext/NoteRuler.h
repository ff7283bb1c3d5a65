#pragma once
// The ruler over a note editor: the page's usable width, the left, first-line
// and right indents of the caret's paragraph, and its tab stops. A click on
// the ruler sets a left tab there, a tab can be dragged to a new place, and a
// tab dragged off the ruler is removed. A right click on a tab mark remembers
// that tab and opens the menu of the ruler commands of the action module,
// which act on that tab of the caret's paragraph.
#include "app/language/RulerTexts.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTextOption>
#include <QWidget>

class QMenu;
class TNoteEditor;

class TNoteRuler : public QWidget
{
    Q_OBJECT
public:
    explicit TNoteRuler(QWidget* parent = nullptr);
    ~TNoteRuler() override;

    void SetEditor(TNoteEditor* editor);
    TNoteEditor* Editor() const;

    // The index of the right-clicked tab of the caret's paragraph, -1 none.
    int TabUnderMouse() const { return m_tabUnderMouse; }

    // The menu a right click on a tab opens: the ruler commands of the
    // rich-text module (built on first use).
    QMenu* TabMenu();

    // The hints of the ruler's marks; English until ApplyTexts reads the
    // language file's.
    void SetText(TRulerText slot, const QString& text);
    QString Text(TRulerText slot) const;
    void ApplyTexts();
    // The hint shown at a point of the ruler (empty: none).
    QString HintAt(const QPoint& pos) const;

    // The tab stops of the caret's paragraph.
    QList<QTextOption::Tab> Tabs() const;
    // The first tab whose mark covers a ruler x (from its position to 5
    // pixels right of it), -1 none.
    int TabAt(int x) const;
    // Where a document x (from the left edge of the text) is drawn, and back.
    int RulerX(qreal documentX) const;
    qreal DocumentX(int rulerX) const;

    // Tab edits on the caret's paragraph (what the mouse does); each returns
    // the tab's index afterwards, -1 when nothing changed.
    int AddTab(qreal documentX);
    int MoveTab(int index, qreal documentX);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qreal textLeft() const;
    qreal textWidth() const;
    void setTabs(const QList<QTextOption::Tab>& tabs);
    void rememberTabUnderMouse(int index);
    void showTabMenu(const QPoint& globalPos);

    QPointer<TNoteEditor> m_editor;
    QMenu* m_menu = nullptr;
    QHash<TRulerText, QString> m_texts;
    int m_tabUnderMouse = -1;
    int m_dragTab = -1;     // the tab being dragged, -1 none
    int m_dragX = 0;        // where it is drawn while dragged
    int m_dragOffset = 0;   // the mouse's distance from the mark
    bool m_dragOff = false; // dragged off the ruler: removed on release
};

// The first ruler in a window (the form itself included), or null. The ruler
// commands use it to learn which tab was right-clicked.
TNoteRuler* FindRuler(QWidget* form);
