#pragma once
// A date or date-and-time box that may be left empty: a text field with a
// drop-down calendar whose bottom row holds Now and Today. The year is typed
// in the calendar's header, without arrow buttons, and the drop-down never
// shows a time. Typed text is read as DateText.h says; an empty box reads
// as an empty value (IsEmptyDate), which the window that owns the box
// decides about. Text that is no date is refused: it stays in the box,
// marked, the value stays what it was, and the window's OK asks
// HasUnreadableText before it takes the value.
#include "platform/core/TDateTime.h"

#include <QWidget>

#include <optional>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;

class TDateTimeEdit : public QWidget
{
    Q_OBJECT
public:
    enum class TKind { Date, DateTime };

    explicit TDateTimeEdit(QWidget* parent = nullptr);
    ~TDateTimeEdit() override;

    TKind Kind() const { return m_kind; }
    // The text shows the value in the kind's form; the value keeps its time.
    void SetKind(TKind kind);

    // The value; empty (MinSentinel) when the box is empty.
    TDateTime Value() const { return m_value; }
    bool IsEmpty() const { return m_value.IsEmptyDate(); }
    // Shows a value (an empty date empties the box) and, when it differs from
    // the value held, reports EditValueChanged.
    void SetValue(TDateTime value);

    // Takes the typed text over as the value (what leaving the box or Enter
    // does); reports EditValueChanged when the value changed.
    void PostEditValue();

    // True while the box holds typed text that is no date (after it was
    // taken over, until the text is changed or a value is set).
    bool HasUnreadableText() const { return m_unreadable; }
    // Takes the typed text over; false (and the focus in the box, its text
    // selected) when it is no date. For a window's OK.
    bool AcceptTypedText();

    // The text as typed or shown.
    QString Text() const;
    // Whether the box holds typed text not yet taken over (it differs from
    // what the value shows as).
    bool HasTypedText() const;
    void SetText(const QString& text); // as if typed, not yet taken over

    // The text of a value in a kind's form, and back; none for text that is
    // no date (an empty text gives an empty value).
    static QString FormatValue(TDateTime value, TKind kind);
    static std::optional<TDateTime> ParseText(const QString& text, TKind kind, TDateTime previous);

    // The drop-down, for tests and the window's keys.
    void ShowPopup();
    void HidePopup();
    bool IsPopupVisible() const;
    QCalendarWidget* Calendar() const { return m_calendar; }
    QPushButton* NowButton() const { return m_now; }
    QPushButton* TodayButton() const { return m_today; }
    QLineEdit* LineEdit() const { return m_edit; }

    void SetNowText(const QString& text);
    void SetTodayText(const QString& text);

Q_SIGNALS:
    void EditValueChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showValue();
    void take(TDateTime value);
    void markUnreadable(bool unreadable);
    void fitTextWidth();

    TKind m_kind = TKind::DateTime;
    TDateTime m_value = TDateTime::MinSentinel();
    QLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
    QFrame* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QPushButton* m_now = nullptr;
    QPushButton* m_today = nullptr;
    bool m_unreadable = false;
};
