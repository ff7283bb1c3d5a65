#pragma once
// The date boxes of the print, export and import dialogs: a date box that may
// be empty, and a pair of them labelled "Start:" and "End:" for a range of
// days. A box that the user clears, or that is given a date of 31 December
// 1899 or earlier, shows today instead, unless the owner suspends that while
// it empties the boxes on purpose. The drop-down calendar has Now and Today
// buttons and no year arrows.
#include "platform/core/TDateTime.h"
#include "platform/ui/DateTimeEdit.h"

#include <QWidget>

class QLabel;
class QPushButton;

// A date box (TDateTimeEdit holding only dates) that shows today when it is
// emptied, unless its owner keeps it empty.
class TDateBox : public TDateTimeEdit
{
    Q_OBJECT
public:
    explicit TDateBox(QWidget* parent = nullptr);

    // The box's day (a midnight); TDateTime() (day 0) when empty. Text typed
    // and not yet taken over counts when it is a date.
    TDateTime Date() const;
    // A date of day 1.0 or earlier empties the box.
    void SetDate(TDateTime day);
    void SetEmpty();
    // Takes over the text being typed as the box's value; false when it is
    // no date (the box keeps it, marked, and takes the focus).
    bool CommitTypedText();

    // While set, a box that becomes empty stays empty.
    void SetKeepEmpty(bool keep) { m_keepEmpty = keep; }

signals:
    // The shown date changed (by the user or by code).
    void DateChanged();

private:
    void valueChanged();
    bool m_keepEmpty = false;
};

class TDateRangeBox : public QWidget
{
    Q_OBJECT
public:
    explicit TDateRangeBox(QWidget* parent = nullptr);

    TDateBox* StartBox() const { return m_start; }
    TDateBox* EndBox() const { return m_end; }
    QLabel* StartLabel() const { return m_startLabel; }
    QLabel* EndLabel() const { return m_endLabel; }

    TDateTime Start() const { return m_start->Date(); }
    TDateTime End() const { return m_end->Date(); }
    void SetRange(TDateTime first, TDateTime last);
    // Empties both boxes; they stay empty (no jump to today).
    void SetEmpty();
    bool CommitTypedText();

private:
    QLabel* m_startLabel;
    QLabel* m_endLabel;
    TDateBox* m_start;
    TDateBox* m_end;
};
