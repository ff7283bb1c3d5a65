#pragma once
// A status bar's keyboard panel: "CAPS", "NUM", "SCRL" and "OVR" or "INS",
// each drawn dimmed while its key is off ("INS", insert mode, is the Insert
// toggle off). It follows KeyboardState: on every key going down or up in the
// application, and on a slow timer while it is visible, for a lock changed in
// another program's window. A hidden panel reads nothing.
#include <QWidget>

class QLabel;
class QTimer;

class TKeyboardStatePanel : public QWidget
{
    Q_OBJECT
public:
    explicit TKeyboardStatePanel(QWidget* parent = nullptr);

    // The indicators in their order: Caps Lock, Num Lock, Scroll Lock, Insert.
    QList<QLabel*> Indicators() const { return {m_caps, m_num, m_scroll, m_insert}; }

    // Reads the locks and the toggle now.
    void Refresh();

    static constexpr int RefreshIntervalMs = 500;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_caps;
    QLabel* m_num;
    QLabel* m_scroll;
    QLabel* m_insert;
    QTimer* m_timer;
};
