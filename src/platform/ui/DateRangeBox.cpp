#include "platform/ui/DateRangeBox.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QLabel>

TDateBox::TDateBox(QWidget* parent) : TDateTimeEdit(parent)
{
    SetKind(TKind::Date);
    SetValue(Today());
    connect(this, &TDateTimeEdit::EditValueChanged, this, &TDateBox::valueChanged);
}

TDateTime TDateBox::Date() const
{
    if (HasTypedText()) {
        const QString typed = Text().simplified();
        if (typed.isEmpty()) return m_keepEmpty ? TDateTime() : Today();
        if (const std::optional<TDateTime> day = ParseText(typed, Kind(), Value()); day && !day->IsEmptyDate())
            return day->DateOnly();
    }
    return IsEmpty() ? TDateTime() : Value().DateOnly();
}

void TDateBox::SetDate(TDateTime day) { SetValue(day.IsEmptyDate() ? TDateTime::MinSentinel() : day.DateOnly()); }

void TDateBox::SetEmpty() { SetValue(TDateTime::MinSentinel()); }

bool TDateBox::CommitTypedText() { return AcceptTypedText(); }

void TDateBox::valueChanged()
{
    // Emptied: today instead. Now in the drop-down: the day without its time.
    if (IsEmpty() ? !m_keepEmpty : !Value().IsMidnight()) {
        const QSignalBlocker block(this);
        SetValue(IsEmpty() ? Today() : Value().DateOnly());
    }
    if (!IsEmpty()) Calendar()->setSelectedDate(Value().Date());
    emit DateChanged();
}

TDateRangeBox::TDateRangeBox(QWidget* parent) : QWidget(parent)
{
    m_startLabel = new QLabel(tr("Start:"), this);
    m_endLabel = new QLabel(tr("End:"), this);
    m_start = new TDateBox(this);
    m_end = new TDateBox(this);
    m_startLabel->setBuddy(m_start);
    m_endLabel->setBuddy(m_end);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_startLabel, 0, 0);
    grid->addWidget(m_start, 0, 1);
    grid->addWidget(m_endLabel, 1, 0);
    grid->addWidget(m_end, 1, 1);
    grid->setColumnStretch(1, 1);
}

void TDateRangeBox::SetRange(TDateTime first, TDateTime last)
{
    m_start->SetDate(first);
    m_end->SetDate(last);
}

void TDateRangeBox::SetEmpty()
{
    for (TDateBox* box : {m_start, m_end}) {
        box->SetKeepEmpty(true);
        box->SetEmpty();
        box->SetKeepEmpty(false);
    }
}

bool TDateRangeBox::CommitTypedText()
{
    const bool end = m_end->CommitTypedText();
    // Last, so that a start box that is no date ends with the focus.
    const bool start = m_start->CommitTypedText();
    return start && end;
}
