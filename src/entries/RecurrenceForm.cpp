/*
 * Edits the times, repeat pattern and end of one scheduler event in a dialog.
 * LoadControlsFromEvent takes the caller's event and fills the controls, and has to run before the
 * user works in them. From then on a change goes from the controls straight into that event
 * through ApplyControlsToEvent, and UpdateEndOfRange recomputes the end fields from it. Two flags
 * steer this: UpdatingControls keeps the form's own writes from being applied as choices of the
 * user, and PatternChanged holds an edit until its field is left. OK checks everything once more,
 * moves the event to its first occurrence and accepts.
 */
#include "entries/RecurrenceForm.h"
#include "platform/core/SystemLocale.h"
#include "platform/ui/DateRangeBox.h"
#include "platform/ui/DateTimeEdit.h"

#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "options/OptionValues.h"
#include "platform/scheduler/OccurrenceCalculator.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PendingEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include <algorithm>

TRecurrenceFrm* RecurrenceFrm = nullptr;

namespace {

constexpr int RecurrenceHelpTopic = 23;

// The labels of the window, with where their texts come from.
enum Label {
    // The order is a contract: the value indexes both m_labels and LabelNames, so a new label goes
    // before lCount and needs its object name at the same place there, and a row in LabelTexts to
    // get a text.
    lStart, lEnd, lDays, lRecurEvery, lWeeksOn, lOfEvery1, lMonths1, lOfEvery2, lMonths2, lOccurrences,
    lCount
};
struct LabelText
{
    Label label;
    const char* section;
    const char* key;
    // Localize passes the text through EnsureColon when this is set.
    bool colon;
    const char* english = nullptr; // the key's English text where it differs from the key
};
// The "of every" of the day-number row and that of the week-day row have a
// key each: a language may put them differently ("числа каждого" after a day
// number, "каждого" after a week day).
constexpr LabelText LabelTexts[] = {
    {lStart, "Common", "Start", true},          {lEnd, "Common", "End", true},
    {lDays, "Common", "day(s)", false},         {lRecurEvery, "Recurrence", "Recur every", false},
    {lWeeksOn, "Recurrence", "week(s) on", true}, {lOfEvery1, "Recurrence", "of every", false},
    {lMonths1, "Recurrence", "month(s)", false}, {lOfEvery2, "Recurrence", "of every (week day)", false, "of every"},
    {lMonths2, "Recurrence", "month(s)", false}, {lOccurrences, "Recurrence", "occurrences", false},
};
// The labels' object names, by Label.
const char* const LabelNames[lCount] = {
    "startLabel",          "endLabel",          "dayIntervalUnitLabel",     "weekIntervalLabel",
    "weekIntervalUnitLabel", "monthDayOfEveryLabel", "monthDayIntervalUnitLabel", "monthWeekdayOfEveryLabel",
    "monthWeekdayIntervalUnitLabel", "occurrencesUnitLabel"};

// The index plus one is the event's DayNumber for week-day patterns, so "first" is 1 and "last" is
// 5; there is no separate "fifth".
const char* const Ordinals[] = {"first", "second", "third", "fourth", "last"};
// English day names by day type 4 (Sunday) to 10 (Saturday): the keys of the
// week days' own words in the language file.
const char* const DayKeys[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// A week day as the week-day rows put it after an ordinal ("The last
// Friday"), where the language file says how (Russian: "пятницу"); else the
// locale's name.
QString weekDayAfterOrdinal(int dayType, const QLocale& locale)
{
    // The default passed is an empty text, which is how a language file without its own form is
    // recognised. For day type 9 the key is DayKeys[5], "Friday (after an ordinal)".
    const QString own = Translate(QStringLiteral("Recurrence"),
                                  QString::fromLatin1(DayKeys[dayType - 4]) + QStringLiteral(" (after an ordinal)"),
                                  QString());
    if (!own.isEmpty()) return own;
    // Qt counts Monday 1 to Sunday 7, day types count Sunday 4 to Saturday 10: type 4 becomes 7,
    // type 5 becomes 1, type 10 becomes 6.
    return locale.standaloneDayName(dayType == 4 ? 7 : dayType - 4, QLocale::LongFormat);
}

// An ordinal as it agrees with the week day after it ("первую" before
// "пятницу", "первый" before "понедельник"); the plain ordinal where the
// language file has no form for that day.
QString ordinalBefore(int ordinal, int dayType)
{
    const QString plain = LanguageText("Recurrence", Ordinals[ordinal]);
    // Callers pass 0 when no week day is chosen; the check also keeps the index into DayKeys
    // within 0 to 6.
    if (dayType < 4 || dayType > 10) return plain;
    return Translate(QStringLiteral("Recurrence"),
                     QString::fromLatin1(Ordinals[ordinal]) + QStringLiteral(" (") + QString::fromLatin1(DayKeys[dayType - 4]) +
                         u')',
                     plain);
}

// The width a closed list needs to show each of `texts` whole: the style
// draws the text in the box's edit field, a pixel in from each side, and cuts
// it there.
int widthToShow(const QComboBox* box, const QStringList& texts)
{
    // The style is first asked for a box around the longest text, then for the edit field it would
    // leave inside a box of that size. What the field lacks is added: with a text of 80 and a
    // field of 76, the box grows by 80 + 2 - 76 = 6 pixels. A field already wide enough adds
    // nothing.
    const QFontMetrics metrics = box->fontMetrics();
    int text = 0;
    for (const QString& t : texts) text = std::max(text, metrics.horizontalAdvance(t));
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    const QSize size = box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, metrics.height()), box);
    option.rect = QRect(QPoint(0, 0), size);
    const int field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
    return size.width() + std::max(0, text + 2 - field);
}

QSpinBox* spin(QWidget* parent, int min, int max, int value)
{
    auto* box = new QSpinBox(parent);
    // The range comes before the value: a new spin box allows 0 to 99 only, and a value outside
    // the range in force is clamped.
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

// The year does not matter to the list, so 29 February can be chosen for a yearly event. The month
// is 1-based.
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
    // Each successful call steps the calculator to one more occurrence, so after n of them it
    // stands on the n-th. A series that runs out earlier gives no date. n must be at least 1,
    // since nothing has been calculated before the first step.
    for (int i = 0; i < n; ++i)
        if (!calculator.GetNextOccurrence()) return std::nullopt;
    return calculator.OccurrenceStart();
}

// What the end box shows for an event: an all-day event's last day, not the
// midnight after it.
TDateTime endBoxValueOf(const TSchedulerEvent& event)
{
    // Finish is exclusive for all-day events: one that covers only 5 May finishes on 6 May at
    // midnight, and the box shows 5 May. ApplyControlsToEvent adds the day back.
    return event.AllDay() ? event.Finish().AddDays(-1) : event.Finish();
}

} // namespace

TRecurrenceFrm::TRecurrenceFrm(QWidget* parent) : QDialog(parent), m_global(RecurrenceFrm, this)
{
    setObjectName(QStringLiteral("RecurrenceFrm"));
    // Decides the order of the week days in the checks and lists. It has to be set before
    // FormCreate, which fills them through DayTypeOfPosition.
    WeekStartsOnSunday = LocaleWeekStartsOnSunday(SystemLocale());
    // The three groups scroll on a screen lower than the dialog; OK and
    // Cancel stay below them, on the screen.
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < lCount; ++i) {
        // The labels get the dialog as a provisional parent; adding them to a group's or page's
        // layout below moves them under the widget that layout belongs to.
        m_labels[i] = new QLabel(this);
        m_labels[i]->setObjectName(QString::fromLatin1(LabelNames[i]));
    }

    // Date and time
    DateAndTimeGroup = new QGroupBox(this);
    auto* dates = new QGridLayout(DateAndTimeGroup);
    // Made in reading order, which Tab follows.
    startDateTimeBox = new TDateTimeEdit(DateAndTimeGroup);
    allDayCheck = new QCheckBox(DateAndTimeGroup);
    endDateTimeBox = new TDateTimeEdit(DateAndTimeGroup);
    dates->addWidget(m_labels[lStart], 0, 0);
    dates->addWidget(startDateTimeBox, 0, 1);
    dates->addWidget(m_labels[lEnd], 1, 0);
    dates->addWidget(endDateTimeBox, 1, 1);
    dates->addWidget(allDayCheck, 0, 2);
    m_labels[lStart]->setBuddy(startDateTimeBox);
    m_labels[lEnd]->setBuddy(endDateTimeBox);
    layout->addWidget(DateAndTimeGroup);

    // Recurrence
    RecurrenceGroup = new QGroupBox(this);
    auto* recurrence = new QHBoxLayout(RecurrenceGroup);
    auto* kinds = new QVBoxLayout;
    auto* kindGroup = new QButtonGroup(this);
    // The tag is shared by three things that must keep one order: the button's id in kindGroup,
    // the page index in patternPages, and the cases in RecurrenceClick and ApplyControlsToEvent.
    QRadioButton** kindButtons[] = {&dailyRadio, &weeklyRadio, &monthlyRadio, &annuallyRadio};
    for (int tag = 0; tag < 4; ++tag) {
        *kindButtons[tag] = new QRadioButton(RecurrenceGroup);
        kindGroup->addButton(*kindButtons[tag], tag);
        kinds->addWidget(*kindButtons[tag]);
    }
    kinds->addStretch();
    // Here and on the pages the first option is checked before any signal is connected, so
    // building the window runs no handler.
    dailyRadio->setChecked(true);
    recurrence->addLayout(kinds);
    auto* line = new QFrame(RecurrenceGroup);
    line->setFrameShape(QFrame::VLine);
    recurrence->addWidget(line);
    patternPages = new QStackedWidget(RecurrenceGroup);
    recurrence->addWidget(patternPages, 1);

    // Page 0: daily
    auto* daily = new QWidget(patternPages);
    auto* dailyGrid = new QGridLayout(daily);
    everyNDaysRadio = new QRadioButton(daily);
    dayIntervalSpin = spin(daily, 1, 999, 1);
    everyWeekdayRadio = new QRadioButton(daily);
    auto* dailyGroup = new QButtonGroup(this);
    dailyGroup->addButton(everyNDaysRadio);
    dailyGroup->addButton(everyWeekdayRadio);
    everyNDaysRadio->setChecked(true);
    dailyGrid->addWidget(everyNDaysRadio, 0, 0);
    dailyGrid->addWidget(dayIntervalSpin, 0, 1);
    dailyGrid->addWidget(m_labels[lDays], 0, 2);
    dailyGrid->addWidget(everyWeekdayRadio, 1, 0, 1, 3);
    dailyGrid->setRowStretch(2, 1);
    dailyGrid->setColumnStretch(3, 1);
    patternPages->addWidget(daily);

    // Page 1: weekly
    auto* weekly = new QWidget(patternPages);
    auto* weeklyGrid = new QGridLayout(weekly);
    weekIntervalSpin = spin(weekly, 1, 99, 1);
    weeklyGrid->addWidget(m_labels[lRecurEvery], 0, 0);
    weeklyGrid->addWidget(weekIntervalSpin, 0, 1);
    weeklyGrid->addWidget(m_labels[lWeeksOn], 0, 2, 1, 2);
    for (int i = 0; i < 7; ++i) {
        weekdayChecks[i] = new QCheckBox(weekly);
        // Four days stand in the left column and three in the right, below the interval row: day 2
        // goes to row 3 on the left, day 5 to row 1 + 5 % 4 = 2 on the right.
        weeklyGrid->addWidget(weekdayChecks[i], 1 + i % 4, i < 4 ? 0 : 2, 1, 2);
    }
    weeklyGrid->setRowStretch(5, 1);
    patternPages->addWidget(weekly);

    // Page 2: monthly
    auto* monthly = new QWidget(patternPages);
    auto* monthlyGrid = new QGridLayout(monthly);
    monthDayRadio = new QRadioButton(monthly);
    monthDaySpin = spin(monthly, 1, 31, 1);
    monthDayIntervalSpin = spin(monthly, 1, 99, 1);
    monthWeekdayRadio = new QRadioButton(monthly);
    monthOrdinalCombo = list(monthly);
    monthWeekdayCombo = list(monthly);
    monthWeekdayIntervalSpin = spin(monthly, 1, 99, 1);
    // Each page has a button group of its own, so that its two options exclude each other and
    // nothing else.
    auto* monthlyGroup = new QButtonGroup(this);
    monthlyGroup->addButton(monthDayRadio);
    monthlyGroup->addButton(monthWeekdayRadio);
    monthDayRadio->setChecked(true);
    monthlyGrid->addWidget(monthDayRadio, 0, 0);
    monthlyGrid->addWidget(monthDaySpin, 0, 1);
    monthlyGrid->addWidget(m_labels[lOfEvery1], 0, 2);
    monthlyGrid->addWidget(monthDayIntervalSpin, 0, 3);
    monthlyGrid->addWidget(m_labels[lMonths1], 0, 4);
    monthlyGrid->addWidget(monthWeekdayRadio, 1, 0);
    monthlyGrid->addWidget(monthOrdinalCombo, 1, 1);
    monthlyGrid->addWidget(monthWeekdayCombo, 1, 2, 1, 2);
    monthlyGrid->addWidget(m_labels[lOfEvery2], 2, 1);
    monthlyGrid->addWidget(monthWeekdayIntervalSpin, 2, 2);
    monthlyGrid->addWidget(m_labels[lMonths2], 2, 3);
    monthlyGrid->setRowStretch(3, 1);
    patternPages->addWidget(monthly);

    // Page 3: yearly
    auto* yearly = new QWidget(patternPages);
    auto* yearlyGrid = new QGridLayout(yearly);
    yearDateRadio = new QRadioButton(yearly);
    yearMonthCombo = list(yearly);
    yearDaySpin = spin(yearly, 1, 31, 1);
    yearWeekdayRadio = new QRadioButton(yearly);
    yearOrdinalCombo = list(yearly);
    yearWeekdayCombo = list(yearly);
    yearWeekdayMonthCombo = list(yearly);
    auto* yearlyGroup = new QButtonGroup(this);
    yearlyGroup->addButton(yearDateRadio);
    yearlyGroup->addButton(yearWeekdayRadio);
    yearDateRadio->setChecked(true);
    yearlyGrid->addWidget(yearDateRadio, 0, 0);
    yearlyGrid->addWidget(yearMonthCombo, 0, 1);
    yearlyGrid->addWidget(yearDaySpin, 0, 2);
    yearlyGrid->addWidget(yearWeekdayRadio, 1, 0);
    yearlyGrid->addWidget(yearOrdinalCombo, 1, 1);
    yearlyGrid->addWidget(yearWeekdayCombo, 1, 2);
    yearlyGrid->addWidget(yearWeekdayMonthCombo, 2, 2);
    yearlyGrid->setRowStretch(3, 1);
    patternPages->addWidget(yearly);
    layout->addWidget(RecurrenceGroup);

    // End of recurrence
    EndGroup = new QGroupBox(this);
    auto* end = new QGridLayout(EndGroup);
    doesNotEndRadio = new QRadioButton(EndGroup);
    endsAfterRadio = new QRadioButton(EndGroup);
    occurrencesSpin = spin(EndGroup, 1, 999, 10);
    endsOnRadio = new QRadioButton(EndGroup);
    endsOnDateBox = new TDateBox(EndGroup);
    doesNotEndRadio->setChecked(true);
    end->addWidget(doesNotEndRadio, 0, 0, 1, 3);
    end->addWidget(endsAfterRadio, 1, 0);
    end->addWidget(occurrencesSpin, 1, 1);
    end->addWidget(m_labels[lOccurrences], 1, 2);
    end->addWidget(endsOnRadio, 2, 0);
    end->addWidget(endsOnDateBox, 2, 1, 1, 2);
    end->setColumnStretch(3, 1);
    layout->addWidget(EndGroup);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    okButton = new QPushButton(this);
    okButton->setDefault(true);
    cancelButton = new QPushButton(this);
    // A button in a dialog becomes the default one while it has the focus unless this is off; OK
    // thus stays the default throughout.
    cancelButton->setAutoDefault(false);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* root = new QVBoxLayout(this);
    m_scroll = MakeScrollingContents(this, body);
    root->addWidget(m_scroll, 1);
    root->addLayout(buttons);

    // Wiring, as the handlers of the window. The options act on their new
    // state, however it came: a click, an arrow key, a mnemonic, Space, or
    // an accessibility action (a screen reader's toggle only checks them).
    connect(kindGroup, &QButtonGroup::idToggled, this, [this](int tag, bool checked) {
        // A change of kind emits twice, once for the button that goes off and once for the one
        // that goes on; only the second says which page is wanted.
        if (checked) RecurrenceClick(tag);
    });
    for (QRadioButton* option : {everyNDaysRadio, everyWeekdayRadio, monthDayRadio, monthWeekdayRadio, yearDateRadio,
                                 yearWeekdayRadio, doesNotEndRadio, endsAfterRadio, endsOnRadio})
        connect(option, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked && !UpdatingControls) ApplyAndUpdate();
        });
    for (QCheckBox* day : weekdayChecks)
        connect(day, &QCheckBox::toggled, this, [this] {
            // Unlike the radio options, a day counts in both directions, since clearing it changes
            // the pattern too.
            if (!UpdatingControls) ApplyAndUpdate();
        });
    // Makes the handler of a spin box: it marks the edit as pending and selects the option the box
    // belongs to. If that option was not yet selected, its toggled signal applies the change at
    // once; otherwise it waits for PatternControlExit. This runs even under UpdatingControls,
    // which is why code that fills a page selects the right option last. The week interval has no
    // option beside it and passes nullptr.
    const auto changed = [this](QRadioButton* option) {
        return [this, option] {
            PatternChanged = true;
            if (option) option->setChecked(true);
        };
    };
    connect(dayIntervalSpin, &QSpinBox::valueChanged, this, changed(everyNDaysRadio));
    connect(weekIntervalSpin, &QSpinBox::valueChanged, this, changed(nullptr));
    connect(monthDaySpin, &QSpinBox::valueChanged, this, changed(monthDayRadio));
    connect(monthDayIntervalSpin, &QSpinBox::valueChanged, this, changed(monthDayRadio));
    connect(monthWeekdayIntervalSpin, &QSpinBox::valueChanged, this, changed(monthWeekdayRadio));
    connect(yearDaySpin, &QSpinBox::valueChanged, this, changed(yearDateRadio));
    connect(occurrencesSpin, &QSpinBox::valueChanged, this, [this] {
        // UpdateEndOfRange writes the count and the end date whichever end option is chosen.
        // Without this check, here and in the date handler below, showing the computed value would
        // itself switch the option.
        if (UpdatingControls) return;
        PatternChanged = true;
        endsAfterRadio->setChecked(true);
    });
    connect(endsOnDateBox, &TDateBox::DateChanged, this, [this] {
        if (UpdatingControls) return;
        PatternChanged = true;
        endsOnRadio->setChecked(true);
    });
    connect(yearMonthCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        PatternChanged = true;
        // The limit is lowered before anything is applied: going from March with day 31 to April
        // (index 3, month 4) cuts the day to 30 first, so 31 April never reaches the event. The
        // index is -1 while the list is being cleared.
        if (index >= 0) yearDaySpin->setMaximum(daysInMonthOfYearList(index + 1));
        yearDateRadio->setChecked(true);
        if (!UpdatingControls) PatternControlExit();
    });
    // The lists change in one step: what leaving them would apply is applied
    // at once, whoever changed them (the keys, the drop-down, the
    // accessibility bus); what the form sets is set with UpdatingControls.
    const auto listChanged = [this](QRadioButton* option) {
        return [this, option] {
            PatternChanged = true;
            option->setChecked(true);
            if (!UpdatingControls) PatternControlExit();
        };
    };
    for (QComboBox* box : {monthOrdinalCombo, monthWeekdayCombo})
        connect(box, &QComboBox::currentIndexChanged, this, listChanged(monthWeekdayRadio));
    // The ordinals agree with the week day beside them, whoever chooses it.
    for (QComboBox* box : {monthWeekdayCombo, yearWeekdayCombo})
        connect(box, &QComboBox::currentIndexChanged, this, &TRecurrenceFrm::NameOrdinals);
    for (QComboBox* box : {yearOrdinalCombo, yearWeekdayCombo, yearWeekdayMonthCombo})
        connect(box, &QComboBox::currentIndexChanged, this, listChanged(yearWeekdayRadio));
    // The signal comes on Enter or when the focus leaves the box, so intermediate values, such as
    // the 1 of a typed 12, are not applied by it.
    for (QSpinBox* box : {dayIntervalSpin, weekIntervalSpin, monthDaySpin, monthDayIntervalSpin, yearDaySpin,
                          monthWeekdayIntervalSpin, occurrencesSpin})
        connect(box, &QSpinBox::editingFinished, this, &TRecurrenceFrm::PatternControlExit);
    // After the box's own handler: the typed text is its value by then.
    connect(endsOnDateBox->LineEdit(), &QLineEdit::editingFinished, this, &TRecurrenceFrm::PatternControlExit);
    // The user's changes (typed or picked); the form's own are made with the
    // boxes' signals blocked.
    connect(startDateTimeBox, &TDateTimeEdit::EditValueChanged, this, &TRecurrenceFrm::applyStartChange);
    connect(endDateTimeBox, &TDateTimeEdit::EditValueChanged, this, &TRecurrenceFrm::applyEndChange);
    connect(allDayCheck, &QCheckBox::toggled, this, &TRecurrenceFrm::toggleAllDay);
    connect(okButton, &QPushButton::clicked, this, &TRecurrenceFrm::acceptPattern);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Last, because it writes texts and items into the widgets made above.
    FormCreate();
}

TRecurrenceFrm::~TRecurrenceFrm() = default;

void TRecurrenceFrm::FormCreate()
{
    ApplyLook();
    // Filling an empty list selects its first item and so sets off the handlers; with the flag on
    // they apply nothing.
    UpdatingControls = true;
    FillDayAndMonthNames();
    Localize();
    UpdatingControls = false;
}

void TRecurrenceFrm::ApplyLook() { ApplyWindowLook(this); }

// Renames the fixed texts and the ordinals. The names of days and months, and the widths of the
// lists, come from FillDayAndMonthNames instead, so a change of those needs that method as well.
void TRecurrenceFrm::Localize()
{
    setWindowTitle(LanguageText("Recurrence", "Advanced Recurrence Options"));
    okButton->setText(TranslateRaw(TText::ButtonOK));
    cancelButton->setText(TranslateRaw(TText::ButtonCancel));
    DateAndTimeGroup->setTitle(LanguageText("Text Editor Toolbars", "Date and Time"));
    allDayCheck->setText(LanguageText("Common", "All day event"));
    RecurrenceGroup->setTitle(LanguageText("Common", "Recurrence"));
    dailyRadio->setText(LanguageText("Recurrence", "Daily"));
    weeklyRadio->setText(LanguageText("Recurrence", "Weekly"));
    monthlyRadio->setText(LanguageText("Recurrence", "Monthly"));
    annuallyRadio->setText(LanguageText("Recurrence", "Annually"));
    for (QRadioButton* every : {everyNDaysRadio, yearDateRadio})
        every->setText(LanguageText("Recurrence", "Every"));
    // "Every last Friday of March": a language may begin it otherwise ("В").
    yearWeekdayRadio->setText(LanguageText("Recurrence", "Every (week day of a month)", "Every"));
    everyWeekdayRadio->setText(LanguageText("Recurrence", "Every weekday"));
    monthDayRadio->setText(LanguageText("Recurrence", "Day"));
    monthWeekdayRadio->setText(LanguageText("Recurrence", "The"));
    EndGroup->setTitle(LanguageText("Recurrence", "End of recurrence"));
    doesNotEndRadio->setText(LanguageText("Recurrence", "Does not end"));
    endsAfterRadio->setText(EnsureColon(LanguageText("Recurrence", "Ends after")));
    endsOnRadio->setText(EnsureColon(LanguageText("Recurrence", "Ends on")));
    for (const LabelText& t : LabelTexts) {
        const QString text = LanguageText(t.section, t.key, t.english);
        m_labels[t.label]->setText(t.colon ? EnsureColon(text) : text);
    }
    NameOrdinals();
}

void TRecurrenceFrm::NameOrdinals()
{
    // The ordinal lists keep their selection while their items are renamed,
    // each in the form that agrees with the week day chosen beside it.
    const std::pair<QComboBox*, QComboBox*> rows[] = {{monthOrdinalCombo, monthWeekdayCombo},
                                                      {yearOrdinalCombo, yearWeekdayCombo}};
    for (const auto& [box, weekDays] : rows) {
        // The old state is restored rather than cleared, because this also runs in the middle of a
        // fill or load that has the flag on and still needs it.
        const bool was = UpdatingControls;
        UpdatingControls = true;
        const int index = box->currentIndex();
        // With no week day selected, as while its list is cleared, the type is 0 and the ordinals
        // appear in their plain form.
        const int dayType = weekDays->currentIndex() >= 0 ? DayTypeOfPosition(weekDays->currentIndex() + 1) : 0;
        for (int i = 0; i < 5; ++i) {
            // Items are added only on the first run; later runs rename them in place, which leaves
            // the selection alone.
            if (box->count() <= i) box->addItem(QString());
            box->setItemText(i, ordinalBefore(i, dayType));
        }
        box->setCurrentIndex(index < 0 ? 0 : index);
        UpdatingControls = was;
    }
}

// Turns the 1-based place of a week day in the checks and lists into its day type, 4 for Sunday to
// 10 for Saturday. With Sunday first, place 1 gives 4; with Monday first, place 1 gives 5 and
// place 7 gives 4. PositionOfDayType is the inverse and must change along with it.
int TRecurrenceFrm::DayTypeOfPosition(int position) const
{
    if (WeekStartsOnSunday) return position + 3;
    return position == 7 ? 4 : position + 4;
}

int TRecurrenceFrm::PositionOfDayType(int dayType) const
{
    // 0 means "no single week day"; callers have to test for it before they subtract one for a
    // list index.
    if (dayType < 4 || dayType > 10) return 0;
    if (WeekStartsOnSunday) return dayType - 3;
    return dayType == 4 ? 7 : dayType - 4;
}

int TRecurrenceFrm::PositionOfDate(TDateTime date) const
{
    const int dow = date.Date().dayOfWeek(); // Monday 1 .. Sunday 7
    // With Sunday first, Qt's Sunday 7 becomes 7 % 7 + 1 = 1 and Monday 1 becomes 2; with Monday
    // first, Qt's number is already the place.
    return WeekStartsOnSunday ? dow % 7 + 1 : dow;
}

// Fills the week-day checks and the day and month lists in the order of the locale, then fixes the
// width of the lists. Refilling puts the day and month lists back on their first item, so an
// event's choices have to be loaded after it, not before.
void TRecurrenceFrm::FillDayAndMonthNames()
{
    // The lists refilled are no choice of the user's.
    const bool was = UpdatingControls;
    UpdatingControls = true;
    const QLocale locale;
    QStringList days, daysAfterOrdinal;
    for (int position = 1; position <= 7; ++position) {
        const int dayType = DayTypeOfPosition(position); // 4 Sunday .. 10 Saturday
        const int qtDay = dayType == 4 ? 7 : dayType - 4;
        days << locale.standaloneDayName(qtDay, QLocale::LongFormat);
        daysAfterOrdinal << weekDayAfterOrdinal(dayType, locale);
    }
    // The checks stand alone and take the plain day names; only the lists, read after an ordinal,
    // take the other form.
    for (int i = 0; i < 7; ++i) weekdayChecks[i]->setText(days[i]);
    for (QComboBox* box : {monthWeekdayCombo, yearWeekdayCombo}) {
        box->clear();
        box->addItems(daysAfterOrdinal);
    }
    QStringList months;
    for (int m = 1; m <= 12; ++m) months << locale.standaloneMonthName(m, QLocale::LongFormat);
    yearMonthCombo->clear();
    yearMonthCombo->addItems(months);
    // "The last Friday of March": the month as a date names it, which is
    // where a language puts it in the genitive ("марта").
    QStringList monthsOfDay;
    for (int m = 1; m <= 12; ++m) monthsOfDay << locale.monthName(m, QLocale::LongFormat);
    yearWeekdayMonthCombo->clear();
    yearWeekdayMonthCombo->addItems(monthsOfDay);
    NameOrdinals();
    // Each list as wide as its longest item in the language, the ordinals in
    // every form a week day asks for, so that no choice widens or cuts it.
    QStringList ordinals;
    // Type 0 contributes the plain ordinal, the seven others the forms for Sunday to Saturday.
    for (int i = 0; i < 5; ++i)
        for (const int dayType : {0, 4, 5, 6, 7, 8, 9, 10}) ordinals << ordinalBefore(i, dayType);
    const std::pair<QComboBox*, const QStringList*> lists[] = {
        {monthOrdinalCombo, &ordinals}, {yearOrdinalCombo, &ordinals},     {monthWeekdayCombo, &daysAfterOrdinal},
        {yearWeekdayCombo, &daysAfterOrdinal}, {yearMonthCombo, &months}, {yearWeekdayMonthCombo, &monthsOfDay}};
    for (const auto& [box, texts] : lists) box->setMinimumWidth(widthToShow(box, *texts));
    UpdatingControls = was;
}

// --- Page defaults, from the event's start -------------------------------------

void TRecurrenceFrm::SetDailyDefaults()
{
    dayIntervalSpin->setValue(1);
    everyNDaysRadio->setChecked(true);
}

void TRecurrenceFrm::SetWeeklyDefaults()
{
    // The defaults of this page and of the next two read the event's start, so EditedEvent must be
    // set; both callers see to that.
    weekIntervalSpin->setValue(1);
    const int position = PositionOfDate(EditedEvent->Start());
    // Sets all seven, so days left checked by an earlier pattern are cleared and just the start's
    // own week day remains.
    for (int i = 0; i < 7; ++i) weekdayChecks[i]->setChecked(i + 1 == position);
}

void TRecurrenceFrm::SetMonthlyDefaults()
{
    const TDateTime start = EditedEvent->Start();
    monthDaySpin->setValue(start.Day());
    monthDayIntervalSpin->setValue(1);
    // Days 1 to 7 are the first of their week day, 8 to 14 the second, and so on: day 15 gives 14
    // / 7 = 2, "third". Days 29 to 31 give 4, which is "last".
    monthOrdinalCombo->setCurrentIndex((start.Day() - 1) / 7);
    monthWeekdayCombo->setCurrentIndex(PositionOfDate(start) - 1);
    monthWeekdayIntervalSpin->setValue(1);
    // Comes last: filling the lists and the second interval has just selected the week-day option
    // through their handlers.
    monthDayRadio->setChecked(true);
}

void TRecurrenceFrm::SetAnnualDefaults()
{
    const TDateTime start = EditedEvent->Start();
    // The month goes before the day because it sets the day's upper limit. With February still
    // selected, a start on the 31st would be cut to 29.
    yearMonthCombo->setCurrentIndex(start.Month() - 1);
    yearDaySpin->setValue(start.Day());
    yearOrdinalCombo->setCurrentIndex((start.Day() - 1) / 7);
    yearWeekdayCombo->setCurrentIndex(PositionOfDate(start) - 1);
    yearWeekdayMonthCombo->setCurrentIndex(start.Month() - 1);
    // Again last, since the three lists above select the week-day option when they change.
    yearDateRadio->setChecked(true);
}

// --- The date boxes ------------------------------------------------------------

TDateTime TRecurrenceFrm::StartBox() const
{
    // A box emptied and not yet left still stands for the date it held.
    const TDateTime value = startDateTimeBox->IsEmpty() && EditedEvent ? EditedEvent->Start() : startDateTimeBox->Value();
    // For all-day events the time part is dropped, so a time left in the box cannot reach the
    // event.
    return allDayCheck->isChecked() ? value.DateOnly() : value;
}

// Gives the end as shown, which for an all-day event is its last day; whoever writes it to the
// event adds one day. An emptied box falls back to the event's current finish in the same form.
TDateTime TRecurrenceFrm::EndBox() const
{
    const TDateTime value =
        !endDateTimeBox->IsEmpty() || !EditedEvent ? endDateTimeBox->Value() : endBoxValueOf(*EditedEvent);
    return allDayCheck->isChecked() ? value.DateOnly() : value;
}

void TRecurrenceFrm::SetStartBox(TDateTime value)
{
    // Blocked because the box would otherwise report the value as a user's edit, and
    // applyStartChange would move the end after it.
    const QSignalBlocker quiet(startDateTimeBox);
    startDateTimeBox->SetValue(value);
}

void TRecurrenceFrm::SetEndBox(TDateTime value)
{
    const QSignalBlocker quiet(endDateTimeBox);
    endDateTimeBox->SetValue(value);
}

void TRecurrenceFrm::SetAllDayLook(bool allDay)
{
    for (TDateTimeEdit* box : {startDateTimeBox, endDateTimeBox})
        box->SetKind(allDay ? TDateTimeEdit::TKind::Date : TDateTimeEdit::TKind::DateTime);
}

// --- Loading and applying --------------------------------------------------------

void TRecurrenceFrm::LoadControlsFromEvent(TSchedulerEvent& event)
{
    // The form keeps a pointer, not a copy: the user's changes are written into the caller's
    // object while the dialog is open, before OK, and cancelling does not undo them. The object
    // has to live as long as the form edits it.
    EditedEvent = &event;
    UpdatingControls = true;
    allDayCheck->setChecked(event.AllDay());
    SetAllDayLook(event.AllDay());
    // The boxes are filled after the all-day check. When the check changes, toggleAllDay runs even
    // during a load and puts its own times, such as 12:00, into the boxes; the event's values have
    // to overwrite them.
    SetStartBox(event.Start());
    SetEndBox(endBoxValueOf(event));

    const TRecurrenceInfo info = event.RecurrenceInfo();
    const int dayType = int(info.DayType);
    switch (info.Recurrence) {
    case TRecurrence::Weekly:
        weeklyRadio->setChecked(true);
        // The page is switched by hand, as RecurrenceClick returns at once while UpdatingControls
        // is on.
        patternPages->setCurrentIndex(1);
        SetWeeklyDefaults();
        weekIntervalSpin->setValue(info.Periodicity);
        // Each check is translated from its place to a bit of OccurDays, where Of takes 0 for
        // Sunday to 6 for Saturday. With Monday first, check 0 is place 1, type 5 and so Of(1).
        for (int i = 0; i < 7; ++i)
            weekdayChecks[i]->setChecked((info.OccurDays & weekdays::Of(DayTypeOfPosition(i + 1) - 4)) != 0);
        break;
    case TRecurrence::Monthly:
        monthlyRadio->setChecked(true);
        patternPages->setCurrentIndex(2);
        // The defaults go in first so that the row the event does not use also holds values that
        // fit its start; the event's own pattern then overwrites the row it uses.
        SetMonthlyDefaults();
        if (dayType != 0) {
            monthWeekdayRadio->setChecked(true);
            // A stored number outside 1 to 5 is brought into range, so the index always names one
            // of the five ordinals.
            monthOrdinalCombo->setCurrentIndex(qBound(1, info.DayNumber, 5) - 1);
            // A day type that is not a single week day gives 0 here, and the start's week day set
            // by the defaults stays.
            if (const int position = PositionOfDayType(dayType)) monthWeekdayCombo->setCurrentIndex(position - 1);
            monthWeekdayIntervalSpin->setValue(info.Periodicity);
        } else {
            monthDayRadio->setChecked(true);
            monthDaySpin->setValue(info.DayNumber);
            monthDayIntervalSpin->setValue(info.Periodicity);
        }
        break;
    case TRecurrence::Yearly:
        annuallyRadio->setChecked(true);
        patternPages->setCurrentIndex(3);
        SetAnnualDefaults();
        if (dayType != 0) {
            yearWeekdayRadio->setChecked(true);
            yearOrdinalCombo->setCurrentIndex(qBound(1, info.DayNumber, 5) - 1);
            if (const int position = PositionOfDayType(dayType)) yearWeekdayCombo->setCurrentIndex(position - 1);
            // A yearly pattern keeps its month in Periodicity, not an interval: 3 is March, at
            // index 2.
            yearWeekdayMonthCombo->setCurrentIndex(qBound(1, info.Periodicity, 12) - 1);
        } else {
            yearDateRadio->setChecked(true);
            // Month before day, as in SetAnnualDefaults: the month's handler sets the largest day
            // the box accepts.
            yearMonthCombo->setCurrentIndex(qBound(1, info.Periodicity, 12) - 1);
            yearDaySpin->setValue(info.DayNumber);
        }
        break;
    case TRecurrence::Daily:
    default:
        dailyRadio->setChecked(true);
        patternPages->setCurrentIndex(0);
        SetDailyDefaults();
        // A daily pattern with some other day type keeps the default, every 1 day.
        if (info.DayType == TDayType::EveryDay) {
            everyNDaysRadio->setChecked(true);
            dayIntervalSpin->setValue(info.Periodicity);
        } else if (info.DayType == TDayType::Weekday) {
            everyWeekdayRadio->setChecked(true);
        }
        break;
    }
    // Count tells the three kinds of end apart: negative is endless, positive is a number of
    // occurrences, and 0 means that Finish holds the last date. ApplyControlsToEvent writes the
    // same code back.
    if (info.Count < 0) {
        doesNotEndRadio->setChecked(true);
    } else if (info.Count != 0) {
        occurrencesSpin->setValue(info.Count);
        endsAfterRadio->setChecked(true);
    } else {
        endsOnDateBox->SetDate(info.Finish.DateOnly());
        endsOnRadio->setChecked(true);
    }
    UpdatingControls = false;
    // Fills in the end fields that the event does not store itself, such as the date of the last
    // occurrence when it has a count.
    UpdateEndOfRange();
}

void TRecurrenceFrm::ApplyControlsToEvent(TSchedulerEvent& event)
{
    const bool allDay = allDayCheck->isChecked();
    // Both boxes are read before the event is written. For an emptied box StartBox and EndBox fall
    // back to the edited event, usually this same object, and would see half-changed values after
    // SetAllDay or SetStart.
    const TDateTime start = StartBox();
    // An all-day event shown as 5 to 6 May is stored with its finish on 7 May at midnight, the
    // opposite step of endBoxValueOf.
    const TDateTime finish = allDay ? EndBox().AddDays(1) : EndBox();
    event.SetAllDay(allDay);
    event.SetStart(start);
    event.SetFinish(finish);

    // Starts from the stored pattern, so fields the current page has no control for keep their
    // values.
    TRecurrenceInfo info = event.RecurrenceInfo();
    // The visible page decides, not the kind buttons; RecurrenceClick keeps the two in step.
    switch (patternPages->currentIndex()) {
    case 0:
        info.Recurrence = TRecurrence::Daily;
        if (everyNDaysRadio->isChecked()) {
            info.DayType = TDayType::EveryDay;
            info.Periodicity = dayIntervalSpin->value();
        } else {
            info.DayType = TDayType::Weekday;
            info.Periodicity = 1;
        }
        break;
    case 1:
        info.Recurrence = TRecurrence::Weekly;
        info.Periodicity = weekIntervalSpin->value();
        // Rebuilt from nothing, so that a day unchecked since the last time loses its bit.
        info.OccurDays = 0;
        for (int i = 0; i < 7; ++i)
            if (weekdayChecks[i]->isChecked()) info.OccurDays |= weekdays::Of(DayTypeOfPosition(i + 1) - 4);
        break;
    case 2:
        info.Recurrence = TRecurrence::Monthly;
        if (monthDayRadio->isChecked()) {
            info.DayType = TDayType::Day;
            info.DayNumber = monthDaySpin->value();
            info.Periodicity = monthDayIntervalSpin->value();
        } else {
            info.DayNumber = monthOrdinalCombo->currentIndex() + 1;
            // Without a selection the day type already stored is kept, since index -1 would be
            // turned into a place that does not exist.
            if (monthWeekdayCombo->currentIndex() >= 0)
                info.DayType = TDayType(DayTypeOfPosition(monthWeekdayCombo->currentIndex() + 1));
            info.Periodicity = monthWeekdayIntervalSpin->value();
        }
        break;
    case 3:
        info.Recurrence = TRecurrence::Yearly;
        if (yearDateRadio->isChecked()) {
            info.DayType = TDayType::Day;
            info.Periodicity = yearMonthCombo->currentIndex() + 1;
            info.DayNumber = yearDaySpin->value();
        } else {
            info.DayNumber = yearOrdinalCombo->currentIndex() + 1;
            if (yearWeekdayCombo->currentIndex() >= 0)
                info.DayType = TDayType(DayTypeOfPosition(yearWeekdayCombo->currentIndex() + 1));
            info.Periodicity = yearWeekdayMonthCombo->currentIndex() + 1;
        }
        break;
    }
    if (doesNotEndRadio->isChecked()) {
        info.Count = -1;
    } else if (endsOnRadio->isChecked()) {
        info.Count = 0;
        info.Finish = endsOnDateBox->Date();
    } else {
        info.Count = occurrencesSpin->value();
    }
    event.SetRecurrenceInfo(info);
}

void TRecurrenceFrm::UpdateEndOfRange()
{
    // An invalid pattern is not handed to the occurrence calculator; the end fields just keep what
    // they showed until the pattern is valid again.
    if (!EditedEvent || GetValidStatus(*EditedEvent) == TRecurrenceValidStatus::InvalidPattern) return;
    UpdatingControls = true;
    const TRecurrenceInfo info = EditedEvent->RecurrenceInfo();
    if (info.Count < 0) {
        // An endless event still gets a proposal, 10 occurrences and the date of the tenth, so
        // that the other two options start from matching values when the user picks one.
        occurrencesSpin->setValue(10);
        if (const auto tenth = nthOccurrence(*EditedEvent, 10)) endsOnDateBox->SetDate(tenth->DateOnly());
    } else if (info.Count == 0) {
        endsOnDateBox->SetDate(info.Finish.DateOnly());
        TOccurrenceCalculator calculator(*EditedEvent, EditedEvent->Start(), TDateTime::MaxSentinel());
        int count = 0;
        // Dates are compared without times, so an occurrence on the final day counts: daily from 1
        // May until 5 May gives 5. Counting stops at the box's maximum of 999, which also bounds
        // the loop for a distant end date.
        while (count < occurrencesSpin->maximum() && calculator.GetNextOccurrence() &&
               calculator.OccurrenceStart().DateOnly() <= info.Finish.DateOnly())
            ++count;
        // At least 1, the lowest value of the box, even when no occurrence falls on or before the
        // end date.
        occurrencesSpin->setValue(qMax(1, count));
    } else {
        occurrencesSpin->setValue(info.Count);
        if (const auto last = nthOccurrence(*EditedEvent, info.Count)) endsOnDateBox->SetDate(last->DateOnly());
    }
    UpdatingControls = false;
    // Controls and event agree now, so a later PatternControlExit, when the field merely loses the
    // focus, does not apply the same state again.
    PatternChanged = false;
}

// Writes the whole state of the controls to the event and then refreshes the end fields from it.
// The order matters: UpdateEndOfRange reads the event, not the pattern controls.
void TRecurrenceFrm::ApplyAndUpdate()
{
    if (!EditedEvent) return;
    // A choice made while a box still holds typed text (a mnemonic, the
    // accessibility bus) goes with what was typed.
    CommitPendingEdit(this);
    ApplyControlsToEvent(*EditedEvent);
    UpdateEndOfRange();
}

// --- Handlers ------------------------------------------------------------------

void TRecurrenceFrm::RecurrenceClick(int tag)
{
    // Does nothing when the page is already shown, so the pattern set on it is not replaced by
    // defaults.
    if (UpdatingControls || !EditedEvent || tag == patternPages->currentIndex()) return;
    // The defaults come from the start as typed.
    CommitPendingEdit(this);
    patternPages->setCurrentIndex(tag);
    UpdatingControls = true; // the page's defaults are applied once, below
    QRadioButton* kinds[] = {dailyRadio, weeklyRadio, monthlyRadio, annuallyRadio};
    kinds[tag]->setChecked(true);
    switch (tag) {
    case 0: SetDailyDefaults(); break;
    case 1: SetWeeklyDefaults(); break;
    case 2: SetMonthlyDefaults(); break;
    case 3: SetAnnualDefaults(); break;
    }
    UpdatingControls = false;
    // Filling in the defaults has marked the pattern as changed through the handlers of the boxes;
    // the mark is dropped because the whole page is applied right below.
    PatternChanged = false;
    ApplyAndUpdate();
}

// The common end of an edit in a field: applies it once, and does nothing when the user only
// passes through the field without changing it.
void TRecurrenceFrm::PatternControlExit()
{
    if (UpdatingControls || !PatternChanged) return;
    ApplyAndUpdate();
}

// Checks the all-day box for the user when both times shown are midnight. The check runs
// toggleAllDay, which applies the change itself. It works one way only: a box already checked is
// left as it is.
void TRecurrenceFrm::AllDayWhenBothMidnight()
{
    if (allDayCheck->isChecked()) return;
    if (startDateTimeBox->Value().IsMidnight() && endDateTimeBox->Value().IsMidnight()) allDayCheck->setChecked(true);
}

void TRecurrenceFrm::applyStartChange()
{
    if (UpdatingControls || !EditedEvent) return;
    // An emptied box goes back to the date it held; the dialog never moves
    // the end (nor the pattern's days) to follow a start nobody typed.
    if (startDateTimeBox->IsEmpty()) {
        SetStartBox(EditedEvent->Start());
        return;
    }
    PatternChanged = true;
    // The length is taken before the start moves, because the end is to follow it: an event from
    // 10:00 to 11:30 moved to 14:00 ends at 15:30.
    const int64_t duration = EditedEvent->Finish().ms() - EditedEvent->Start().ms();
    EditedEvent->SetStart(StartBox());
    const TDateTime end = EditedEvent->Start().AddMs(duration);
    // Only the box gets the new end here; the event's finish follows when PatternControlExit
    // applies the controls. For a one-day all-day event moved to 8 May, start plus 24 hours is 9
    // May, and one day less shows 8 May.
    SetEndBox(EditedEvent->AllDay() ? end.AddDays(-1) : end);
    AllDayWhenBothMidnight();
    PatternControlExit();
}

// Changes the length of the event and leaves its start alone, in contrast to applyStartChange,
// which keeps the length. An emptied box gets the event's current end back and nothing is applied.
void TRecurrenceFrm::applyEndChange()
{
    if (UpdatingControls || !EditedEvent) return;
    if (endDateTimeBox->IsEmpty()) {
        SetEndBox(endBoxValueOf(*EditedEvent));
        return;
    }
    PatternChanged = true;
    EditedEvent->SetFinish(allDayCheck->isChecked() ? EndBox().AddDays(1) : EndBox());
    AllDayWhenBothMidnight();
    PatternControlExit();
}

// Runs on a click, from AllDayWhenBothMidnight and during a load. The boxes change kind first and
// then get values that fit it.
void TRecurrenceFrm::toggleAllDay()
{
    const bool allDay = allDayCheck->isChecked();
    SetAllDayLook(allDay);
    if (allDay) {
        SetStartBox(StartBox().DateOnly());
        SetEndBox(EndBox().DateOnly());
    } else {
        // An all-day event has no times to go back to, so it becomes half an hour at noon on its
        // first day: 5 to 7 May turns into 5 May, 12:00 to 12:30.
        const TDateTime start = StartBox().DateOnly().AddMs(12 * TDateTime::MsPerHour);
        SetStartBox(start);
        SetEndBox(start.AddMs(30 * TDateTime::MsPerMinute));
    }
    // Placed after the boxes are set, so a load changes their look and values but leaves the event
    // alone.
    if (UpdatingControls) return;
    PatternChanged = true;
    ApplyAndUpdate();
}

// Runs the checks from the cheapest to the one that asks the user most, and returns at the first
// that fails, which leaves the dialog open. From ApplyControlsToEvent on, the event holds the new
// pattern even if a later question is answered with Cancel.
void TRecurrenceFrm::acceptPattern()
{
    if (!EditedEvent) return;
    TSchedulerEvent& event = *EditedEvent;
    // What is typed without leaving its box counts; text that is no date
    // (or no text) is refused in its box.
    if (!CommitPendingEdit(this)) return;
    for (TDateTimeEdit* box : {startDateTimeBox, endDateTimeBox, static_cast<TDateTimeEdit*>(endsOnDateBox)}) {
        if (!box->AcceptTypedText()) return;
        if (box->IsEmpty()) {
            box->LineEdit()->setFocus();
            return;
        }
    }
    // The values compared are those shown, so an all-day event of one day has the same start and
    // end here.
    if (!CheckDateOrder(StartBox(), EndBox())) {
        endDateTimeBox->setFocus();
        return;
    }
    ApplyControlsToEvent(event);
    switch (GetValidStatus(event)) {
    case TRecurrenceValidStatus::DayBeyondShortMonths: {
        const QString english = QStringLiteral(
            "Some months have fewer than %s days. For these months, the occurrence will fall on the last day of "
            "the month.");
        QString text = Translate(QStringLiteral("Messages"), QStringLiteral("Recurrence message2"), english);
        // A translation that has lost its placeholder is replaced by the English text; otherwise
        // the search below would find nothing and the day could not be put in. With 31 in the box
        // the message reads "fewer than 31 days".
        if (!text.contains(QLatin1String("%s"))) text = english;
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        text.replace(at, 2, monthDaySpin->text());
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
    // The form only asks; the answer is left in DropExceptions for the code that opened it, and
    // Cancel returns to the dialog.
    if (EditedEventHasExceptions) {
        const int answer = ShowMessage(
            Translate(QStringLiteral("Messages"), QStringLiteral("Records message7"),
                      QStringLiteral("Any exceptions, associated with this recurring appointment will be lost. Is "
                                     "this OK?")),
            QString(), TMsgIcon::Warning, mbOKCancel, this);
        DropExceptions = answer == mrOk;
        if (!DropExceptions) return;
    }
    // The start may lie on a day the pattern does not include. Starting on a Wednesday with a
    // weekly pattern on Fridays only, the event itself is moved to the first Friday, with its
    // length unchanged.
    const TDateTime first = NextOccurrence(event);
    // An empty date means no occurrence was found, and the event keeps its start.
    if (!first.IsEmptyDate() && first != event.Start()) {
        const int64_t duration = event.Finish().ms() - event.Start().ms();
        event.SetStart(first);
        event.SetFinish(first.AddMs(duration));
    }
    accept();
}

void TRecurrenceFrm::SizeToScreen() { SizeScrollingWindow(this, m_scroll); }

void TRecurrenceFrm::CentreOver(QWidget* opener)
{
    // Kept for showEvent, which centres the dialog again once its real size is known.
    m_opener = opener;
    CentreWindowOver(this, opener);
}

void TRecurrenceFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored; the dialog then stays where the user had it.
    if (!event->spontaneous()) {
        // The size a shown dialog takes (its style and fonts applied) and
        // its frame, once the window manager has put it on, differ from what
        // it was centred with before it showed: a dialog centred with a
        // larger size was kept on the screen at its corner, one centred with
        // another size stood off its opener. It is centred again with them,
        // and kept on the screen.
        const auto fit = [this] {
            SizeToScreen();
            if (m_opener && m_opener->isVisible()) CentreWindowOver(this, m_opener);
            else FitWindowToScreen(this);
        };
        fit();
        RefitWhenFramed(this, fit);
    }
    // Taken only when free and given back only by its taker, so a dialog
    // opened under another modal window never clears that window's flag.
    if (!m_modal) m_modal = std::make_unique<GuardedModal>();
}

void TRecurrenceFrm::done(int result)
{
    // Accepting and rejecting both end in done, so this is the one place that gives the modal
    // state back. It happens before the base class hides the dialog and reports the result, so
    // code reacting to the result already finds the state released.
    m_modal.reset();
    QDialog::done(result);
}

void TRecurrenceFrm::keyPressEvent(QKeyEvent* event)
{
    // F1 is consumed here; other keys go on to QDialog, which handles Esc and Enter.
    if (event->key() == Qt::Key_F1) {
        OpenHelp(RecurrenceHelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}
