#pragma once
// The print dialog: one month as a landscape wall-calendar page, or the
// entries of a date range laid out by a print template (the records list).
// It gathers the job's settings, checks them and hands them to the job on OK.
// It lives only while the main window's Print command runs (RunPrintCommand),
// which keeps the print-template database open around it.
#include "app/frame/ModalActive.h"
#include "app/look/WindowLook.h"
#include "printing/PrintCommon.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class TDateBox;

class TCalendarPrintFrm2 : public QDialog
{
    Q_OBJECT
public:
    explicit TCalendarPrintFrm2(QWidget* parent = nullptr); // runs FormCreate
    ~TCalendarPrintFrm2() override;

    // Read by the records-list job: the product name, never translated, and
    // the eight field captions (Title, Start Date, Start Time, End Date, End
    // Time, Recurrence, Completion, Description) in the language chosen.
    QString ReportTitle;
    QStringList FieldCaptions;

    // Controls.
    QLabel* whatToPrintLabel;          // "What do you want to print:"
    QRadioButton* wallCalendarRadio;   // "Monthly wall calendar"
    QRadioButton* recordsListRadio;    // "Records list"
    QStackedWidget* settingsStack;
    QWidget* wallCalendarPage;         // the wall calendar's settings
    QWidget* recordsListPage;          // the records list's settings
    QLabel* monthYearLabel;            // "Month and Year:"
    QComboBox* monthCombo;             // the twelve month names, January first
    QSpinBox* yearSpin;                // the year, 1900 to 2100
    QCheckBox* fullSizeCheck;          // "Full size calendar"
    QCheckBox* printBackgroundCheck;   // "Print background"
    QCheckBox* blankCalendarCheck;     // "Blank calendar"
    QCheckBox* blackFontCheck;         // "Black font"
    QLabel* marginsLabel;              // "Margins (millimeters):"
    QLabel* topMarginLabel;            // "Top:"
    QSpinBox* topMarginSpin;
    QLabel* bottomMarginLabel;         // "Bottom:"
    QSpinBox* bottomMarginSpin;
    QLabel* leftMarginLabel;           // "Left:"
    QSpinBox* leftMarginSpin;
    QLabel* rightMarginLabel;          // "Right:"
    QSpinBox* rightMarginSpin;
    QLabel* printFromLabel;            // "Print From:"
    TDateBox* printFromDateBox;
    QLabel* printToLabel;              // "To:"
    TDateBox* printToDateBox;
    QCheckBox* groupByDateCheck;       // "Group by date"
    QLabel* templateLabel;             // "Report template:"
    QComboBox* templateCombo;          // template names, each item's data its ID
    QLabel* progressLabel;             // "Print:"
    QProgressBar* printProgress;
    QPushButton* okButton;
    QPushButton* cancelButton;
    QList<QFrame*> SeparatorLines;

    void ApplyLook();
    void Localize();
    void LoadPrintDefaults();
    // Fills the template list from PrintTemplates and selects the template
    // with the ID (the first one when none has it).
    void LoadTemplateList(int templateID);

    void showChosenPage();
    void updateOkButton();
    void startPrint(); // OK

    // Centres the window over `window` (the screen when null) when it shows.
    void CentreOver(QWidget* window);

    // Whether a records list is being built; Cancel (and closing the window)
    // then stops the build first.
    bool Building() const { return m_work.Running(); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void printRecordsList();

    TAnsweringWork m_work; // the records list being built
    bool m_closeAfterBuild = false;
    QScrollArea* m_scroll = nullptr; // all but the buttons, scrolling on a low screen
    bool m_centre = false;
    QPointer<QWidget> m_centreOver;
    WindowModal m_modal;
    LookRegistration m_look;
};

extern TCalendarPrintFrm2* CalendarPrintFrm2;

// The main window's Print command: refuses while the print document window is
// open (saying so and bringing that window back), opens the print-template
// database (nothing more when that fails), shows the dialog modally, centred
// over mainWindow when it is visible (else on the screen), and compacts the
// template database once the dialog has closed.
void RunPrintCommand(QWidget* mainWindow);
