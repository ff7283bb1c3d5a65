#include "entries/RecurrenceForm.h"

#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "options/OptionValues.h"
#include "platform/scheduler/OccurrenceCalculator.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/ui/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

TRecurrenceFrm* RecurrenceFrm = nullptr;

namespace {

constexpr int HelpTopic = 23;

// The labels of the window, with where their texts come from.
enum Label {
    lStart, lEnd, lDays, lRecurEvery, lWeeksOn, lOfEvery1, lMonths1, lOfEvery2, lMonths2, lOccurrences,
    lCount
};
struct LabelText
{
    Label label;
    const char* section;
    const char* key;
    bool colon;
};
constexpr LabelText LabelTexts[] = {
    {lStart, "Common", "Start", true},          {lEnd, "Common", "End", true},
    {lDays, "Common", "day(s)", false},         {lRecurEvery, "Recurrence", "Recur every", false},
    {lWeeksOn, "Recurrence", "week(s) on", true}, {lOfEvery1, "Recurrence", "of every", false},
    {lMonths1, "Recurrence", "month(s)", false}, {lOfEvery2, "Recurrence", "of every", false},
    {lMonths2, "Recurrence", "month(s)", false}, {lOccurrences, "Recurrence", "occurrences", false},
};

QString lang(const char* section, const char* key)
{
    return Translate(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(key));
}

const char* const Ordinals[] = {"first", "second", "third", "fourth", "last"};

QSpinBox* spin(QWidget* parent, int min, int max, int value)
{
    auto* box = new QSpinBox(parent);
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

QComboBox* list(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(false);
    return box;
}

int daysInMonthOfYearList(int month) // the yearly day limit: February allows 29
{
    switch (month) {
    case 2: return 29;
    case 4: case 6: case 9: case 11: return 30;
    default: return 31;
    }
}

// The date of the n-th (1-based) occurrence from the event's start on, if any.
std::optional<TDateTime> nthOccurrence(const TSchedulerEvent& event, int n)
{
    TOccurrenceCalculator calculator(event, event.Start(), TDateTime::MaxSentinel());
    for (int i = 0; i < n; ++i)
        if (!calculator.GetNextOccurrence()) return std::nullopt;
    return calculator.OccurrenceStart();
}

} // namespace

TRecurrenceFrm::TRecurrenceFrm(QWidget* parent) : QDialog(parent), m_global(RecurrenceFrm, this)
{
    setObjectName(QStringLiteral("RecurrenceFrm"));
    WeekStartsOnSunday = LocaleWeekStartsOnSunday(QLocale());
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < lCount; ++i) m_labels[i] = new QLabel(this);

    // Date and time
    DateAndTimeGroup = new QGroupBox(this);
    auto* dates = new QGridLayout(DateAndTimeGroup);
    cxDateEdit1 = new QDateTimeEdit(DateAndTimeGroup);
    cxDateEdit2 = new QDateTimeEdit(DateAndTimeGroup);
    for (QDateTimeEdit* box : {cxDateEdit1, cxDateEdit2}) box->setCalendarPopup(true);
    cxCheckBox8 = new QCheckBox(DateAndTimeGroup);
    dates->addWidget(m_labels[lStart], 0, 0);
    dates->addWidget(cxDateEdit1, 0, 1);
    dates->addWidget(m_labels[lEnd], 1, 0);
    dates->addWidget(cxDateEdit2, 1, 1);
    dates->addWidget(cxCheckBox8, 0, 2);
    m_labels[lStart]->setBuddy(cxDateEdit1);
    m_labels[lEnd]->setBuddy(cxDateEdit2);
    layout->addWidget(DateAndTimeGroup);

    // Recurrence
    RecurrenceGroup = new QGroupBox(this);
    auto* recurrence = new QHBoxLayout(RecurrenceGroup);
    auto* kinds = new QVBoxLayout;
    auto* kindGroup = new QButtonGroup(this);
    QRadioButton** kindButtons[] = {&cxRadioButton1, &cxRadioButton2, &cxRadioButton3, &cxRadioButton4};
    for (int tag = 0; tag < 4; ++tag) {
        *kindButtons[tag] = new QRadioButton(RecurrenceGroup);
        kindGroup->addButton(*kindButtons[tag], tag);
        kinds->addWidget(*kindButtons[tag]);
    }
    kinds->addStretch();
    cxRadioButton1->setChecked(true);
    recurrence->addLayout(kinds);
    auto* line = new QFrame(RecurrenceGroup);
    line->setFrameShape(QFrame::VLine);
    recurrence->addWidget(line);
    cxPageControl1 = new QStackedWidget(RecurrenceGroup);
    recurrence->addWidget(cxPageControl1, 1);

    // Page 0: daily
    auto* daily = new QWidget(cxPageControl1);
    auto* dailyGrid = new QGridLayout(daily);
    cxRadioButton5 = new QRadioButton(daily);
    cxSpinEdit1 = spin(daily, 1, 999, 1);
    cxRadioButton6 = new QRadioButton(daily);
    auto* dailyGroup = new QButtonGroup(this);
    dailyGroup->addButton(cxRadioButton5);
    dailyGroup->addButton(cxRadioButton6);
    cxRadioButton5->setChecked(true);
    dailyGrid->addWidget(cxRadioButton5, 0, 0);
    dailyGrid->addWidget(cxSpinEdit1, 0, 1);
    dailyGrid->addWidget(m_labels[lDays], 0, 2);
    dailyGrid->addWidget(cxRadioButton6, 1, 0, 1, 3);
    dailyGrid->setRowStretch(2, 1);
    dailyGrid->setColumnStretch(3, 1);
    cxPageControl1->addWidget(daily);

    // Page 1: weekly
    auto* weekly = new QWidget(cxPageControl1);
    auto* weeklyGrid = new QGridLayout(weekly);
    cxSpinEdit2 = spin(weekly, 1, 99, 1);
    weeklyGrid->addWidget(m_labels[lRecurEvery], 0, 0);
    weeklyGrid->addWidget(cxSpinEdit2, 0, 1);
    weeklyGrid->addWidget(m_labels[lWeeksOn], 0, 2, 1, 2);
    for (int i = 0; i < 7; ++i) {
        cxCheckBox[i] = new QCheckBox(weekly);
        cxCheckBox[i]->setObjectName(QStringLiteral("cxCheckBox%1").arg(i + 1));
        weeklyGrid->addWidget(cxCheckBox[i], 1 + i % 4, i < 4 ? 0 : 2, 1, 2);
    }
    weeklyGrid->setRowStretch(5, 1);
    cxPageControl1->addWidget(weekly);

    // Page 2: monthly
    auto* monthly = new QWidget(cxPageControl1);
    auto* monthlyGrid = new QGridLayout(monthly);
    cxRadioButton7 = new QRadioButton(monthly);
    cxSpinEdit3 = spin(monthly, 1, 31, 1);
    cxSpinEdit4 = spin(monthly, 1, 99, 1);
    cxRadioButton8 = new QRadioButton(monthly);
    cxComboBox1 = list(monthly);
    cxComboBox2 = list(monthly);
    cxSpinEdit6 = spin(monthly, 1, 99, 1);
    auto* monthlyGroup = new QButtonGroup(this);
    monthlyGroup->addButton(cxRadioButton7);
    monthlyGroup->addButton(cxRadioButton8);
    cxRadioButton7->setChecked(true);
    monthlyGrid->addWidget(cxRadioButton7, 0, 0);
    monthlyGrid->addWidget(cxSpinEdit3, 0, 1);
    monthlyGrid->addWidget(m_labels[lOfEvery1], 0, 2);
    monthlyGrid->addWidget(cxSpinEdit4, 0, 3);
    monthlyGrid->addWidget(m_labels[lMonths1], 0, 4);
    monthlyGrid->addWidget(cxRadioButton8, 1, 0);
    monthlyGrid->addWidget(cxComboBox1, 1, 1);
    monthlyGrid->addWidget(cxComboBox2, 1, 2, 1, 2);
    monthlyGrid->addWidget(m_labels[lOfEvery2], 2, 1);
    monthlyGrid->addWidget(cxSpinEdit6, 2, 2);
    monthlyGrid->addWidget(m_labels[lMonths2], 2, 3);
    monthlyGrid->setRowStretch(3, 1);
    cxPageControl1->addWidget(monthly);

    // Page 3: yearly
    auto* yearly = new QWidget(cxPageControl1);
    auto* yearlyGrid = new QGridLayout(yearly);
    cxRadioButton9 = new QRadioButton(yearly);
    cxComboBox3 = list(yearly);
    cxSpinEdit5 = spin(yearly, 1, 31, 1);
    cxRadioButton10 = new QRadioButton(yearly);
    cxComboBox4 = list(yearly);
    cxComboBox5 = list(yearly);
    cxComboBox6 = list(yearly);
    auto* yearlyGroup = new QButtonGroup(this);
    yearlyGroup->addButton(cxRadioButton9);
    yearlyGroup->addButton(cxRadioButton10);
    cxRadioButton9->setChecked(true);
    yearlyGrid->addWidget(cxRadioButton9, 0, 0);
    yearlyGrid->addWidget(cxComboBox3, 0, 1);
    yearlyGrid->addWidget(cxSpinEdit5, 0, 2);
    yearlyGrid->addWidget(cxRadioButton10, 1, 0);
    yearlyGrid->addWidget(cxComboBox4, 1, 1);
    yearlyGrid->addWidget(cxComboBox5, 1, 2);
    yearlyGrid->addWidget(cxComboBox6, 2, 2);
    yearlyGrid->setRowStretch(3, 1);
    cxPageControl1->addWidget(yearly);
    layout->addWidget(RecurrenceGroup);

    // End of recurrence
    EndGroup = new QGroupBox(this);
    auto* end = new QGridLayout(EndGroup);
    cxRadioButton11 = new QRadioButton(EndGroup);
    cxRadioButton12 = new QRadioButton(EndGroup);
    cxSpinEdit7 = spin(EndGroup, 1, 999, 10);
    cxRadioButton13 = new QRadioButton(EndGroup);
    cxDateEdit3 = new QDateEdit(EndGroup);
    cxDateEdit3->setCalendarPopup(true);
    cxRadioButton11->setChecked(true);
    end->addWidget(cxRadioButton11, 0, 0, 1, 3);
    end->addWidget(cxRadioButton12, 1, 0);
    end->addWidget(cxSpinEdit7, 1, 1);
    end->addWidget(m_labels[lOccurrences], 1, 2);
    end->addWidget(cxRadioButton13, 2, 0);
    end->addWidget(cxDateEdit3, 2, 1, 1, 2);
    end->setColumnStretch(3, 1);
    layout->addWidget(EndGroup);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cxButton1 = new QPushButton(this);
    cxButton1->setDefault(true);
    cxButton2 = new QPushButton(this);
    cxButton2->setAutoDefault(false);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    layout->addLayout(buttons);

    // Wiring, as the handlers of the window.
    connect(kindGroup, &QButtonGroup::idClicked, this, &TRecurrenceFrm::RecurrenceClick);
    for (QRadioButton* option : {cxRadioButton5, cxRadioButton6, cxRadioButton7, cxRadioButton8, cxRadioButton9,
                                 cxRadioButton10, cxRadioButton11, cxRadioButton12, cxRadioButton13})
        connect(option, &QRadioButton::clicked, this, [this] {
            if (!UpdatingControls) ApplyAndUpdate();
        });
    for (QCheckBox* day : cxCheckBox)
        connect(day, &QCheckBox::toggled, this, [this] {
            if (!UpdatingControls) ApplyAndUpdate();
        });
    const auto changed = [this](QRadioButton* option) {
        return [this, option] {
            PatternChanged = true;
            if (option) option->setChecked(true);
        };
    };
    connect(cxSpinEdit1, &QSpinBox::valueChanged, this, changed(cxRadioButton5));
    connect(cxSpinEdit2, &QSpinBox::valueChanged, this, changed(nullptr));
    connect(cxSpinEdit3, &QSpinBox::valueChanged, this, changed(cxRadioButton7));
    connect(cxSpinEdit4, &QSpinBox::valueChanged, this, changed(cxRadioButton7));
    connect(cxSpinEdit6, &QSpinBox::valueChanged, this, changed(cxRadioButton8));
    connect(cxSpinEdit5, &QSpinBox::valueChanged, this, changed(cxRadioButton9));
    connect(cxSpinEdit7, &QSpinBox::valueChanged, this, [this] {
        if (UpdatingControls) return;
        PatternChanged = true;
        cxRadioButton12->setChecked(true);
    });
    connect(cxDateEdit3, &QDateEdit::dateChanged, this, [this] {
        if (UpdatingControls) return;
        PatternChanged = true;
        cxRadioButton13->setChecked(true);
    });
    connect(cxComboBox3, &QComboBox::currentIndexChanged, this, [this](int index) {
        PatternChanged = true;
        if (index >= 0) cxSpinEdit5->setMaximum(daysInMonthOfYearList(index + 1));
        cxRadioButton9->setChecked(true);
    });
    // The lists change in one step: what leaving them would apply is applied at once.
    const auto listChanged = [this](QRadioButton* option) {
        return [this, option] {
            PatternChanged = true;
            option->setChecked(true);
            if (!UpdatingControls) PatternControlExit();
        };
    };
    for (QComboBox* box : {cxComboBox1, cxComboBox2})
        connect(box, &QComboBox::activated, this, listChanged(cxRadioButton8));
    connect(cxComboBox3, &QComboBox::activated, this, listChanged(cxRadioButton9));
    for (QComboBox* box : {cxComboBox4, cxComboBox5, cxComboBox6})
        connect(box, &QComboBox::activated, this, listChanged(cxRadioButton10));
    for (QSpinBox* box : {cxSpinEdit1, cxSpinEdit2, cxSpinEdit3, cxSpinEdit4, cxSpinEdit5, cxSpinEdit6, cxSpinEdit7})
        connect(box, &QSpinBox::editingFinished, this, &TRecurrenceFrm::PatternControlExit);
    connect(cxDateEdit3, &QDateEdit::editingFinished, this, &TRecurrenceFrm::PatternControlExit);
    connect(cxDateEdit1, &QDateTimeEdit::editingFinished, this, &TRecurrenceFrm::cxDateEdit1EditValueChanged);
    connect(cxDateEdit2, &QDateTimeEdit::editingFinished, this, &TRecurrenceFrm::cxDateEdit2EditValueChanged);
    connect(cxCheckBox8, &QCheckBox::toggled, this, &TRecurrenceFrm::cxCheckBox8Change);
    connect(cxButton1, &QPushButton::clicked, this, &TRecurrenceFrm::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TRecurrenceFrm::~TRecurrenceFrm() = default;

void TRecurrenceFrm::FormCreate()
{
    ApplyLook();
    UpdatingControls = true;
    FillDayAndMonthNames();
    Localize();
    UpdatingControls = false;
}

void TRecurrenceFrm::ApplyLook() { ApplyWindowLook(this); }

void TRecurrenceFrm::Localize()
{
    setWindowTitle(lang("Recurrence", "Advanced Recurrence Options"));
    cxButton1->setText(TranslateRaw(TText::ButtonOK));
    cxButton2->setText(TranslateRaw(TText::ButtonCancel));
    DateAndTimeGroup->setTitle(lang("Text Editor Toolbars", "Date and Time"));
    cxCheckBox8->setText(lang("Common", "All day event"));
    RecurrenceGroup->setTitle(lang("Common", "Recurrence"));
    cxRadioButton1->setText(lang("Recurrence", "Daily"));
    cxRadioButton2->setText(lang("Recurrence", "Weekly"));
    cxRadioButton3->setText(lang("Recurrence", "Monthly"));
    cxRadioButton4->setText(lang("Recurrence", "Annually"));
    for (QRadioButton* every : {cxRadioButton5, cxRadioButton9, cxRadioButton10}) every->setText(lang("Recurrence", "Every"));
    cxRadioButton6->setText(lang("Recurrence", "Every weekday"));
    cxRadioButton7->setText(lang("Recurrence", "Day"));
    cxRadioButton8->setText(lang("Recurrence", "The"));
    EndGroup->setTitle(lang("Recurrence", "End of recurrence"));
    cxRadioButton11->setText(lang("Recurrence", "Does not end"));
    cxRadioButton12->setText(EnsureColon(lang("Recurrence", "Ends after")));
    cxRadioButton13->setText(EnsureColon(lang("Recurrence", "Ends on")));
    for (const LabelText& t : LabelTexts) {
        const QString text = lang(t.section, t.key);
        m_labels[t.label]->setText(t.colon ? EnsureColon(text) : text);
    }
    // The ordinal lists keep their selection while their items are renamed.
    for (QComboBox* box : {cxComboBox1, cxComboBox4}) {
        const bool was = UpdatingControls;
        UpdatingControls = true;
        const int index = box->currentIndex();
        for (int i = 0; i < 5; ++i) {
            if (box->count() <= i) box->addItem(QString());
            box->setItemText(i, lang("Recurrence", Ordinals[i]));
        }
        box->setCurrentIndex(index < 0 ? 0 : index);
        UpdatingControls = was;
    }
}

int TRecurrenceFrm::DayTypeOfPosition(int position) const
{
    if (WeekStartsOnSunday) return position + 3;
    return position == 7 ? 4 : position + 4;
}

int TRecurrenceFrm::PositionOfDayType(int dayType) const
{
    if (dayType < 4 || dayType > 10) return 0;
    if (WeekStartsOnSunday) return dayType - 3;
    return dayType == 4 ? 7 : dayType - 4;
}

int TRecurrenceFrm::PositionOfDate(TDateTime date) const
{
    const int dow = date.Date().dayOfWeek(); // Monday 1 .. Sunday 7
    return WeekStartsOnSunday ? dow % 7 + 1 : dow;
}

void TRecurrenceFrm::FillDayAndMonthNames()
{
    const QLocale locale;
    QStringList days;
    for (int position = 1; position <= 7; ++position) {
        const int dayType = DayTypeOfPosition(position); // 4 Sunday .. 10 Saturday
        const int qtDay = dayType == 4 ? 7 : dayType - 4;
        days << locale.standaloneDayName(qtDay, QLocale::LongFormat);
    }
    for (int i = 0; i < 7; ++i) cxCheckBox[i]->setText(days[i]);
    for (QComboBox* box : {cxComboBox2, cxComboBox5}) {
        box->clear();
        box->addItems(days);
    }
    QStringList months;
    for (int m = 1; m <= 12; ++m) months << locale.standaloneMonthName(m, QLocale::LongFormat);
    for (QComboBox* box : {cxComboBox3, cxComboBox6}) {
        box->clear();
        box->addItems(months);
    }
}

// --- Page defaults, from the event's start -------------------------------------

void TRecurrenceFrm::SetDailyDefaults()
{
    cxSpinEdit1->setValue(1);
    cxRadioButton5->setChecked(true);
}

void TRecurrenceFrm::SetWeeklyDefaults()
{
    cxSpinEdit2->setValue(1);
    const int position = PositionOfDate(EditedEvent->Start());
    for (int i = 0; i < 7; ++i) cxCheckBox[i]->setChecked(i + 1 == position);
}

void TRecurrenceFrm::SetMonthlyDefaults()
{
    const TDateTime start = EditedEvent->Start();
    cxSpinEdit3->setValue(start.Day());
    cxSpinEdit4->setValue(1);
    cxComboBox1->setCurrentIndex((start.Day() - 1) / 7);
    cxComboBox2->setCurrentIndex(PositionOfDate(start) - 1);
    cxSpinEdit6->setValue(1);
    cxRadioButton7->setChecked(true);
}

void TRecurrenceFrm::SetAnnualDefaults()
{
    const TDateTime start = EditedEvent->Start();
    cxComboBox3->setCurrentIndex(start.Month() - 1);
    cxSpinEdit5->setValue(start.Day());
    cxComboBox4->setCurrentIndex((start.Day() - 1) / 7);
    cxComboBox5->setCurrentIndex(PositionOfDate(start) - 1);
    cxComboBox6->setCurrentIndex(start.Month() - 1);
    cxRadioButton9->setChecked(true);
}

// --- The date boxes ------------------------------------------------------------

TDateTime TRecurrenceFrm::StartBox() const
{
    const TDateTime value = TDateTime::FromQDateTime(cxDateEdit1->dateTime());
    return cxCheckBox8->isChecked() ? value.DateOnly() : value;
}

TDateTime TRecurrenceFrm::EndBox() const
{
    const TDateTime value = TDateTime::FromQDateTime(cxDateEdit2->dateTime());
    return cxCheckBox8->isChecked() ? value.DateOnly() : value;
}

void TRecurrenceFrm::SetStartBox(TDateTime value) { cxDateEdit1->setDateTime(value.ToQDateTime()); }
void TRecurrenceFrm::SetEndBox(TDateTime value) { cxDateEdit2->setDateTime(value.ToQDateTime()); }

void TRecurrenceFrm::SetAllDayLook(bool allDay)
{
    const QLocale locale;
    const QString format =
        allDay ? locale.dateFormat(QLocale::ShortFormat) : locale.dateTimeFormat(QLocale::ShortFormat);
    for (QDateTimeEdit* box : {cxDateEdit1, cxDateEdit2}) box->setDisplayFormat(format);
}

// --- Loading and applying --------------------------------------------------------

void TRecurrenceFrm::LoadControlsFromEvent(TSchedulerEvent& event)
{
    EditedEvent = &event;
    UpdatingControls = true;
    cxCheckBox8->setChecked(event.AllDay());
    SetAllDayLook(event.AllDay());
    SetStartBox(event.Start());
    SetEndBox(event.AllDay() ? event.Finish().AddDays(-1) : event.Finish());

    const TRecurrenceInfo info = event.RecurrenceInfo();
    const int dayType = int(info.DayType);
    switch (info.Recurrence) {
    case TRecurrence::Weekly:
        cxRadioButton2->setChecked(true);
        cxPageControl1->setCurrentIndex(1);
        SetWeeklyDefaults();
        cxSpinEdit2->setValue(info.Periodicity);
        for (int i = 0; i < 7; ++i)
            cxCheckBox[i]->setChecked((info.OccurDays & weekdays::Of(DayTypeOfPosition(i + 1) - 4)) != 0);
        break;
    case TRecurrence::Monthly:
        cxRadioButton3->setChecked(true);
        cxPageControl1->setCurrentIndex(2);
        SetMonthlyDefaults();
        if (dayType != 0) {
            cxRadioButton8->setChecked(true);
            cxComboBox1->setCurrentIndex(qBound(1, info.DayNumber, 5) - 1);
            if (const int position = PositionOfDayType(dayType)) cxComboBox2->setCurrentIndex(position - 1);
            cxSpinEdit6->setValue(info.Periodicity);
        } else {
            cxRadioButton7->setChecked(true);
            cxSpinEdit3->setValue(info.DayNumber);
            cxSpinEdit4->setValue(info.Periodicity);
        }
        break;
    case TRecurrence::Yearly:
        cxRadioButton4->setChecked(true);
        cxPageControl1->setCurrentIndex(3);
        SetAnnualDefaults();
        if (dayType != 0) {
            cxRadioButton10->setChecked(true);
            cxComboBox4->setCurrentIndex(qBound(1, info.DayNumber, 5) - 1);
            if (const int position = PositionOfDayType(dayType)) cxComboBox5->setCurrentIndex(position - 1);
            cxComboBox6->setCurrentIndex(qBound(1, info.Periodicity, 12) - 1);
        } else {
            cxRadioButton9->setChecked(true);
            cxComboBox3->setCurrentIndex(qBound(1, info.Periodicity, 12) - 1);
            cxSpinEdit5->setValue(info.DayNumber);
        }
        break;
    case TRecurrence::Daily:
    default:
        cxRadioButton1->setChecked(true);
        cxPageControl1->setCurrentIndex(0);
        SetDailyDefaults();
        if (info.DayType == TDayType::EveryDay) {
            cxRadioButton5->setChecked(true);
            cxSpinEdit1->setValue(info.Periodicity);
        } else if (info.DayType == TDayType::Weekday) {
            cxRadioButton6->setChecked(true);
        }
        break;
    }
    if (info.Count < 0) {
        cxRadioButton11->setChecked(true);
    } else if (info.Count != 0) {
        cxSpinEdit7->setValue(info.Count);
        cxRadioButton12->setChecked(true);
    } else {
        cxDateEdit3->setDate(info.Finish.Date());
        cxRadioButton13->setChecked(true);
    }
    UpdatingControls = false;
    UpdateEndOfRange();
}

void TRecurrenceFrm::ApplyControlsToEvent(TSchedulerEvent& event)
{
    const bool allDay = cxCheckBox8->isChecked();
    const TDateTime start = StartBox();
    const TDateTime finish = allDay ? EndBox().AddDays(1) : EndBox();
    event.SetAllDay(allDay);
    event.SetStart(start);
    event.SetFinish(finish);

    TRecurrenceInfo info = event.RecurrenceInfo();
    switch (cxPageControl1->currentIndex()) {
    case 0:
        info.Recurrence = TRecurrence::Daily;
        if (cxRadioButton5->isChecked()) {
            info.DayType = TDayType::EveryDay;
            info.Periodicity = cxSpinEdit1->value();
        } else {
            info.DayType = TDayType::Weekday;
            info.Periodicity = 1;
        }
        break;
    case 1:
        info.Recurrence = TRecurrence::Weekly;
        info.Periodicity = cxSpinEdit2->value();
        info.OccurDays = 0;
        for (int i = 0; i < 7; ++i)
            if (cxCheckBox[i]->isChecked()) info.OccurDays |= weekdays::Of(DayTypeOfPosition(i + 1) - 4);
        break;
    case 2:
        info.Recurrence = TRecurrence::Monthly;
        if (cxRadioButton7->isChecked()) {
            info.DayType = TDayType::Day;
            info.DayNumber = cxSpinEdit3->value();
            info.Periodicity = cxSpinEdit4->value();
        } else {
            info.DayNumber = cxComboBox1->currentIndex() + 1;
            if (cxComboBox2->currentIndex() >= 0)
                info.DayType = TDayType(DayTypeOfPosition(cxComboBox2->currentIndex() + 1));
            info.Periodicity = cxSpinEdit6->value();
        }
        break;
    case 3:
        info.Recurrence = TRecurrence::Yearly;
        if (cxRadioButton9->isChecked()) {
            info.DayType = TDayType::Day;
            info.Periodicity = cxComboBox3->currentIndex() + 1;
            info.DayNumber = cxSpinEdit5->value();
        } else {
            info.DayNumber = cxComboBox4->currentIndex() + 1;
            if (cxComboBox5->currentIndex() >= 0)
                info.DayType = TDayType(DayTypeOfPosition(cxComboBox5->currentIndex() + 1));
            info.Periodicity = cxComboBox6->currentIndex() + 1;
        }
        break;
    }
    if (cxRadioButton11->isChecked()) {
        info.Count = -1;
    } else if (cxRadioButton13->isChecked()) {
        info.Count = 0;
        info.Finish = TDateTime::FromQDate(cxDateEdit3->date());
    } else {
        info.Count = cxSpinEdit7->value();
    }
    event.SetRecurrenceInfo(info);
}

void TRecurrenceFrm::UpdateEndOfRange()
{
    if (!EditedEvent || GetValidStatus(*EditedEvent) == TRecurrenceValidStatus::InvalidPattern) return;
    UpdatingControls = true;
    const TRecurrenceInfo info = EditedEvent->RecurrenceInfo();
    if (info.Count < 0) {
        cxSpinEdit7->setValue(10);
        if (const auto tenth = nthOccurrence(*EditedEvent, 10)) cxDateEdit3->setDate(tenth->Date());
    } else if (info.Count == 0) {
        cxDateEdit3->setDate(info.Finish.Date());
        TOccurrenceCalculator calculator(*EditedEvent, EditedEvent->Start(), TDateTime::MaxSentinel());
        int count = 0;
        while (count < cxSpinEdit7->maximum() && calculator.GetNextOccurrence() &&
               calculator.OccurrenceStart().DateOnly() <= info.Finish.DateOnly())
            ++count;
        cxSpinEdit7->setValue(qMax(1, count));
    } else {
        cxSpinEdit7->setValue(info.Count);
        if (const auto last = nthOccurrence(*EditedEvent, info.Count)) cxDateEdit3->setDate(last->Date());
    }
    UpdatingControls = false;
    PatternChanged = false;
}

void TRecurrenceFrm::ApplyAndUpdate()
{
    if (!EditedEvent) return;
    ApplyControlsToEvent(*EditedEvent);
    UpdateEndOfRange();
}

// --- Handlers ------------------------------------------------------------------

void TRecurrenceFrm::RecurrenceClick(int tag)
{
    if (UpdatingControls || !EditedEvent || tag == cxPageControl1->currentIndex()) return;
    cxPageControl1->setCurrentIndex(tag);
    QRadioButton* kinds[] = {cxRadioButton1, cxRadioButton2, cxRadioButton3, cxRadioButton4};
    kinds[tag]->setChecked(true);
    switch (tag) {
    case 0: SetDailyDefaults(); break;
    case 1: SetWeeklyDefaults(); break;
    case 2: SetMonthlyDefaults(); break;
    case 3: SetAnnualDefaults(); break;
    }
    PatternChanged = false;
    ApplyAndUpdate();
}

void TRecurrenceFrm::PatternControlExit()
{
    if (UpdatingControls || !PatternChanged) return;
    ApplyAndUpdate();
}

void TRecurrenceFrm::AllDayWhenBothMidnight()
{
    if (cxCheckBox8->isChecked()) return;
    if (cxDateEdit1->time() == QTime(0, 0) && cxDateEdit2->time() == QTime(0, 0)) cxCheckBox8->setChecked(true);
}

void TRecurrenceFrm::cxDateEdit1EditValueChanged()
{
    if (UpdatingControls || !EditedEvent) return;
    PatternChanged = true;
    const int64_t duration = EditedEvent->Finish().ms() - EditedEvent->Start().ms();
    EditedEvent->SetStart(StartBox());
    const TDateTime end = EditedEvent->Start().AddMs(duration);
    SetEndBox(EditedEvent->AllDay() ? end.AddDays(-1) : end);
    AllDayWhenBothMidnight();
    PatternControlExit();
}

void TRecurrenceFrm::cxDateEdit2EditValueChanged()
{
    if (UpdatingControls || !EditedEvent) return;
    PatternChanged = true;
    EditedEvent->SetFinish(cxCheckBox8->isChecked() ? EndBox().AddDays(1) : EndBox());
    AllDayWhenBothMidnight();
    PatternControlExit();
}

void TRecurrenceFrm::cxCheckBox8Change()
{
    const bool allDay = cxCheckBox8->isChecked();
    SetAllDayLook(allDay);
    if (allDay) {
        SetStartBox(StartBox().DateOnly());
        SetEndBox(EndBox().DateOnly());
    } else {
        const TDateTime start = StartBox().DateOnly().AddMs(12 * TDateTime::MsPerHour);
        SetStartBox(start);
        SetEndBox(start.AddMs(30 * TDateTime::MsPerMinute));
    }
    if (UpdatingControls) return;
    PatternChanged = true;
    ApplyAndUpdate();
}

void TRecurrenceFrm::cxButton1Click()
{
    if (!EditedEvent) return;
    TSchedulerEvent& event = *EditedEvent;
    if (!CheckDateOrder(StartBox(), EndBox())) {
        cxDateEdit2->setFocus();
        return;
    }
    ApplyControlsToEvent(event);
    switch (GetValidStatus(event)) {
    case TRecurrenceValidStatus::DayBeyondShortMonths: {
        const QString english = QStringLiteral(
            "Some months have fewer than %s days. For these months, the occurrence will fall on the last day of "
            "the month.");
        QString text = Translate(QStringLiteral("Messages"), QStringLiteral("Recurrence message2"), english);
        if (!text.contains(QLatin1String("%s"))) text = english;
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        text.replace(at, 2, cxSpinEdit3->text());
        if (ShowMessage(text, QString(), TMsgIcon::Warning, mbOKCancel, this) != mrOk) return;
        break;
    }
    case TRecurrenceValidStatus::InvalidDuration:
        ShowMessage(Translate(QStringLiteral("Messages"), QStringLiteral("Recurrence message3"),
                              QStringLiteral("The duration of the event must be shorter than how frequently it "
                                             "occurs. Shorten the duration, or change the recurrence pattern.")),
                    QString(), TMsgIcon::Warning, mbOK, this);
        return;
    case TRecurrenceValidStatus::InvalidPattern:
        ShowMessage(Translate(QStringLiteral("Messages"), QStringLiteral("Recurrence message4"),
                              QStringLiteral("The recurrence pattern is not valid.")),
                    QString(), TMsgIcon::Warning, mbOK, this);
        return;
    case TRecurrenceValidStatus::Valid:
        break;
    }
    if (EditedEventHasExceptions) {
        const int answer = ShowMessage(
            Translate(QStringLiteral("Messages"), QStringLiteral("Records message7"),
                      QStringLiteral("Any exceptions, associated with this recurring appointment will be lost. Is "
                                     "this OK?")),
            QString(), TMsgIcon::Warning, mbOKCancel, this);
        DropExceptions = answer == mrOk;
        if (!DropExceptions) return;
    }
    const TDateTime first = NextOccurrence(event);
    if (!first.IsEmptyDate() && first != event.Start()) {
        const int64_t duration = event.Finish().ms() - event.Start().ms();
        event.SetStart(first);
        event.SetFinish(first.AddMs(duration));
    }
    accept();
}

void TRecurrenceFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Taken only when free and given back only by its taker, so a dialog
    // opened under another modal window never clears that window's flag.
    if (!m_modal) m_modal = std::make_unique<GuardedModal>();
}

void TRecurrenceFrm::done(int result)
{
    m_modal.reset();
    QDialog::done(result);
}

void TRecurrenceFrm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenHelp(HelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}
