#pragma once
// The print dialog: one month as a landscape wall-calendar page, or the
// entries of a date range laid out by a print template (the records list).
// It gathers the job's settings, checks them and hands them to the job on OK.
// It lives only while the main window's Print command runs (RunPrintCommand),
// which keeps the print-template database open around it.
#include "app/frame/ModalActive.h"
#include "app/look/WindowLook.h"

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

    // Controls, named as in the window layout.
    QLabel* Label1;              // "What do you want to print:"
    QRadioButton* cxRadioButton1; // "Monthly wall calendar"
    QRadioButton* cxRadioButton2; // "Records list"
    QStackedWidget* cxPageControl1;
    QWidget* cxTabSheet1;        // the wall calendar's settings
    QWidget* cxTabSheet2;        // the records list's settings
    QLabel* Label6;              // "Month and Year:"
    QComboBox* cxComboBox6;      // the twelve month names, January first
    QSpinBox* cxSpinEdit5;       // the year, 1900 to 2100
    QCheckBox* cxCheckBox2;      // "Full size calendar"
    QCheckBox* cxCheckBox3;      // "Print background"
    QCheckBox* cxCheckBox4;      // "Blank calendar"
    QCheckBox* cxCheckBox5;      // "Black font"
    QLabel* Label7;              // "Margins (millimeters):"
    QLabel* Label12;             // "Top:"
    QSpinBox* cxSpinEdit8;
    QLabel* Label13;             // "Bottom:"
    QSpinBox* cxSpinEdit9;
    QLabel* Label14;             // "Left:"
    QSpinBox* cxSpinEdit10;
    QLabel* Label15;             // "Right:"
    QSpinBox* cxSpinEdit11;
    QLabel* Label2;              // "Print From:"
    TDateBox* cxDateEdit1;
    QLabel* Label3;              // "To:"
    TDateBox* cxDateEdit2;
    QCheckBox* cxCheckBox1;      // "Group by date"
    QLabel* Label4;              // "Report template:"
    QComboBox* cxComboBox1;      // template names, each item's data its ID
    QLabel* Label5;              // "Print:"
    QProgressBar* cxProgressBar1;
    QPushButton* cxButton1;      // OK
    QPushButton* cxButton2;      // Cancel
    QList<QFrame*> SeparatorLines;

    void ApplyLook();
    void Localize();
    void LoadPrintDefaults();
    // Fills the template list from PrintTemplates and selects the template
    // with the ID (the first one when none has it).
    void LoadTemplateList(int templateID);

    void cxRadioButton1Click();
    void cxComboBox1PropertiesChange();
    void cxButton1Click(); // OK

    // Centres the window over `window` (the screen when null) when it shows.
    void CentreOver(QWidget* window);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void printRecordsList();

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
