#pragma once
// The advanced recurrence dialog: start, end, all-day flag and recurrence
// pattern of one entry. The entry editor hands it a scratch event that mirrors
// the entry; the dialog edits that event in place (each pattern change is
// written into it at once, so the end-of-range fields can show the count and
// the date of the last occurrence), checks the pattern on OK, may warn that
// the entry's exceptions will be lost, moves the event to its first
// occurrence and closes. Neither the database nor the scheduler storage is
// touched.
#include "app/frame/GlobalPointer.h"
#include "app/frame/ModalActive.h"
#include "app/look/WindowLook.h"
#include "platform/core/TDateTime.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class TDateBox;
class TDateTimeEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class TSchedulerEvent;

class TRecurrenceFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TRecurrenceFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TRecurrenceFrm() override;

    bool UpdatingControls = false;
    bool PatternChanged = false;
    // Not owned: the caller creates it before showing the dialog and frees it after.
    TSchedulerEvent* EditedEvent = nullptr;
    // Whether the entry the event mirrors has changed or deleted occurrences.
    // The scratch event is not in the storage, so its caller says.
    bool EditedEventHasExceptions = false;
    // Set on OK when the user accepted that the exceptions go.
    bool DropExceptions = false;
    // The order of the week-day boxes and lists; from the locale.
    bool WeekStartsOnSunday = false;

    void LoadControlsFromEvent(TSchedulerEvent& event);
    void ApplyControlsToEvent(TSchedulerEvent& event);
    void UpdateEndOfRange();
    void FillDayAndMonthNames();
    void SetDailyDefaults();
    void SetWeeklyDefaults();
    void SetMonthlyDefaults();
    void SetAnnualDefaults();
    void Localize();
    // Names the ordinal lists' items in the form that agrees with the week
    // day chosen beside each ("первую пятницу", "первый понедельник").
    void NameOrdinals();
    void ApplyLook();

    // Display position (1..7) and the day type / week-days bit it stands for.
    int DayTypeOfPosition(int position) const;
    int PositionOfDayType(int dayType) const; // 0 when not a week-day day type
    int PositionOfDate(TDateTime date) const;

    // --- Controls ---
    QGroupBox* DateAndTimeGroup = nullptr;
    TDateTimeEdit* startDateTimeBox = nullptr;
    TDateTimeEdit* endDateTimeBox = nullptr;
    QCheckBox* allDayCheck = nullptr; // "All day event"
    QGroupBox* RecurrenceGroup = nullptr;
    QRadioButton* dailyRadio = nullptr;
    QRadioButton* weeklyRadio = nullptr;
    QRadioButton* monthlyRadio = nullptr;
    QRadioButton* annuallyRadio = nullptr;
    QStackedWidget* patternPages = nullptr; // one page per kind, in the kinds' order
    // Daily
    QRadioButton* everyNDaysRadio = nullptr; // every N days
    QSpinBox* dayIntervalSpin = nullptr;
    QRadioButton* everyWeekdayRadio = nullptr;
    // Weekly
    QSpinBox* weekIntervalSpin = nullptr;
    QCheckBox* weekdayChecks[7] = {}; // in display order
    // Monthly
    QRadioButton* monthDayRadio = nullptr; // day N of every M months
    QSpinBox* monthDaySpin = nullptr;
    QSpinBox* monthDayIntervalSpin = nullptr;
    QRadioButton* monthWeekdayRadio = nullptr; // the <ordinal> <week day> of every M months
    QComboBox* monthOrdinalCombo = nullptr;
    QComboBox* monthWeekdayCombo = nullptr;
    QSpinBox* monthWeekdayIntervalSpin = nullptr;
    // Yearly
    QRadioButton* yearDateRadio = nullptr; // every <month> <day>
    QComboBox* yearMonthCombo = nullptr;
    QSpinBox* yearDaySpin = nullptr;
    QRadioButton* yearWeekdayRadio = nullptr; // every <ordinal> <week day> of <month>
    QComboBox* yearOrdinalCombo = nullptr;
    QComboBox* yearWeekdayCombo = nullptr;
    QComboBox* yearWeekdayMonthCombo = nullptr;
    // End of recurrence
    QGroupBox* EndGroup = nullptr;
    QRadioButton* doesNotEndRadio = nullptr;
    QRadioButton* endsAfterRadio = nullptr; // after N occurrences
    QSpinBox* occurrencesSpin = nullptr;
    QRadioButton* endsOnRadio = nullptr;
    TDateBox* endsOnDateBox = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // Its size: the groups whole where the screen has room, else the
    // screen's, the groups scrolling above OK and Cancel.
    void SizeToScreen();
    // Centres the dialog over the window that opens it, now and again once
    // it is shown at its final size and framed.
    void CentreOver(QWidget* opener);

public Q_SLOTS:
    void RecurrenceClick(int tag);
    // OK: checks the pattern, may ask about the exceptions, moves the event
    // to its first occurrence and closes.
    void acceptPattern();
    // Leaving a pattern control: apply when something changed.
    void PatternControlExit();
    // A new start moves the end and keeps the duration.
    void applyStartChange();
    void applyEndChange();
    void toggleAllDay();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void ApplyAndUpdate();
    void SetAllDayLook(bool allDay);
    void AllDayWhenBothMidnight();
    TDateTime StartBox() const;
    TDateTime EndBox() const;
    void SetStartBox(TDateTime value);
    void SetEndBox(TDateTime value);

    TGlobalPointer<TRecurrenceFrm> m_global;
    std::unique_ptr<GuardedModal> m_modal;
    QLabel* m_labels[10] = {};
    QScrollArea* m_scroll = nullptr; // the three groups, scrolling on a low screen
    QPointer<QWidget> m_opener;      // the window it opens centred over
    LookRegistration m_look{TLookSlot::RecurrenceFrm, [this] { ApplyLook(); }};
};

extern TRecurrenceFrm* RecurrenceFrm;
