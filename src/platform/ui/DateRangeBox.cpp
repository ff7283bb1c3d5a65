#include "platform/ui/DateRangeBox.h"
#include "platform/ui/DateEditorTexts.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace {

// The value that stands for "no date": the first day the box takes, shown as
// a blank.
const QDate kEmptyDate(1899, 12, 30);

// A calendar with a row of buttons under its days: the drop-down sizes
// itself by the calendar's size hint, which otherwise leaves the row out.
class CalendarWithButtons : public QCalendarWidget
{
public:
    QSize sizeHint() const override { return withButtons(QCalendarWidget::sizeHint(), Buttons->sizeHint()); }
    QSize minimumSizeHint() const override
    {
        return withButtons(QCalendarWidget::minimumSizeHint(), Buttons->minimumSizeHint());
    }

    QWidget* Buttons = nullptr;

private:
    static QSize withButtons(QSize days, QSize buttons)
    {
        return {std::max(days.width(), buttons.width()), days.height() + buttons.height()};
    }
};

} // namespace

TDateBox::TDateBox(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    // The drop-down as the entry editor's date boxes have it: the year is
    // typed without arrows, and Now and Today sit under the days. The box
    // holds no time, so both pick today.
    auto* calendar = new CalendarWithButtons;
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setFirstDayOfWeek(locale().firstDayOfWeek());
    if (auto* year = calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit")))
        year->setButtonSymbols(QAbstractSpinBox::NoButtons);
    calendar->Buttons = new QWidget(calendar);
    m_now = new QPushButton(DateEditorTexts().Now, calendar->Buttons);
    m_now->setObjectName(QStringLiteral("now"));
    m_today = new QPushButton(DateEditorTexts().Today, calendar->Buttons);
    m_today->setObjectName(QStringLiteral("today"));
    auto* buttons = new QHBoxLayout(calendar->Buttons);
    buttons->setContentsMargins(2, 2, 2, 2);
    buttons->addWidget(m_now);
    buttons->addWidget(m_today);
    buttons->addStretch();
    if (auto* column = qobject_cast<QBoxLayout*>(calendar->layout())) column->addWidget(calendar->Buttons);
    for (QPushButton* button : {m_now, m_today})
        connect(button, &QPushButton::clicked, calendar, [calendar] {
            calendar->setSelectedDate(Today().Date());
            // What picking a day does: the drop-down takes it and closes.
            Q_EMIT calendar->activated(calendar->selectedDate());
        });
    setCalendarWidget(calendar); // the drop-down takes it over
    setMinimumDate(kEmptyDate);
    setMaximumDate(QDate(9999, 12, 31));
    setSpecialValueText(QStringLiteral(" "));
    // The locale's short date, with the year in four digits as typed dates
    // would otherwise land in the wrong century.
    QString format = locale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    setDisplayFormat(format);
    SetDate(Today());
    connect(lineEdit(), &QLineEdit::textEdited, this, &TDateBox::textEdited);
    connect(this, &QDateEdit::dateChanged, this, &TDateBox::valueChanged);
}

bool TDateBox::IsEmpty() const { return date() <= kEmptyDate; }

TDateTime TDateBox::Date() const { return IsEmpty() ? TDateTime() : TDateTime::FromQDate(date()); }

void TDateBox::SetDate(TDateTime day)
{
    if (day.IsEmptyDate()) {
        SetEmpty();
        return;
    }
    setDate(day.Date());
}

void TDateBox::SetEmpty() { setDate(kEmptyDate); }

void TDateBox::CommitTypedText()
{
    if (lineEdit()->text().trimmed().isEmpty()) {
        if (!m_keepEmpty) SetDate(Today());
        return;
    }
    interpretText();
}

void TDateBox::focusOutEvent(QFocusEvent* event)
{
    if (lineEdit()->text().trimmed().isEmpty() && !m_keepEmpty) SetDate(Today());
    QDateEdit::focusOutEvent(event);
}

void TDateBox::textEdited(const QString& text)
{
    if (text.trimmed().isEmpty() && !m_keepEmpty) SetDate(Today());
}

void TDateBox::valueChanged()
{
    // 31 December 1899 or earlier is no date: today instead.
    if (!m_keepEmpty && Date().IsEmptyDate()) {
        const QSignalBlocker block(this);
        setDate(Today().Date());
    }
    if (calendarWidget() && !IsEmpty()) calendarWidget()->setSelectedDate(date());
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

void TDateRangeBox::CommitTypedText()
{
    m_start->CommitTypedText();
    m_end->CommitTypedText();
}
