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

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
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
    void ApplyLook();

    // Display position (1..7) and the day type / week-days bit it stands for.
    int DayTypeOfPosition(int position) const;
    int PositionOfDayType(int dayType) const; // 0 when not a week-day day type
    int PositionOfDate(TDateTime date) const;

    // --- Controls, with the names the rest of the program knows them by ---
    QGroupBox* DateAndTimeGroup = nullptr;
    QDateTimeEdit* cxDateEdit1 = nullptr; // start
    QDateTimeEdit* cxDateEdit2 = nullptr; // end
    QCheckBox* cxCheckBox8 = nullptr;     // "All day event"
    QGroupBox* RecurrenceGroup = nullptr;
    QRadioButton* cxRadioButton1 = nullptr; // daily
    QRadioButton* cxRadioButton2 = nullptr; // weekly
    QRadioButton* cxRadioButton3 = nullptr; // monthly
    QRadioButton* cxRadioButton4 = nullptr; // annually
    QStackedWidget* cxPageControl1 = nullptr;
    // Daily
    QRadioButton* cxRadioButton5 = nullptr; // every N days
    QSpinBox* cxSpinEdit1 = nullptr;
    QRadioButton* cxRadioButton6 = nullptr; // every weekday
    // Weekly
    QSpinBox* cxSpinEdit2 = nullptr;
    QCheckBox* cxCheckBox[7] = {}; // cxCheckBox1..7, in display order
    // Monthly
    QRadioButton* cxRadioButton7 = nullptr; // day N of every M months
    QSpinBox* cxSpinEdit3 = nullptr;
    QSpinBox* cxSpinEdit4 = nullptr;
    QRadioButton* cxRadioButton8 = nullptr; // the <ordinal> <week day> of every M months
    QComboBox* cxComboBox1 = nullptr;
    QComboBox* cxComboBox2 = nullptr;
    QSpinBox* cxSpinEdit6 = nullptr;
    // Yearly
    QRadioButton* cxRadioButton9 = nullptr; // every <month> <day>
    QComboBox* cxComboBox3 = nullptr;
    QSpinBox* cxSpinEdit5 = nullptr;
    QRadioButton* cxRadioButton10 = nullptr; // every <ordinal> <week day> of <month>
    QComboBox* cxComboBox4 = nullptr;
    QComboBox* cxComboBox5 = nullptr;
    QComboBox* cxComboBox6 = nullptr;
    // End of recurrence
    QGroupBox* EndGroup = nullptr;
    QRadioButton* cxRadioButton11 = nullptr; // does not end
    QRadioButton* cxRadioButton12 = nullptr; // ends after N
    QSpinBox* cxSpinEdit7 = nullptr;
    QRadioButton* cxRadioButton13 = nullptr; // ends on
    QDateEdit* cxDateEdit3 = nullptr;
    QPushButton* cxButton1 = nullptr; // OK
    QPushButton* cxButton2 = nullptr; // Cancel

public Q_SLOTS:
    void RecurrenceClick(int tag);
    void cxButton1Click();
    // Leaving a pattern control: apply when something changed.
    void PatternControlExit();
    void cxDateEdit1EditValueChanged();
    void cxDateEdit2EditValueChanged();
    void cxCheckBox8Change();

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
    LookRegistration m_look{TLookSlot::RecurrenceFrm, [this] { ApplyLook(); }};
};

extern TRecurrenceFrm* RecurrenceFrm;
