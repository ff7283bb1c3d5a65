#pragma once
// The export dialog: format, target file and date range, then the writer of
// the chosen format (ExportWriter.h). It lives only while the main window's
// Export command runs, which also owns the export module DatabasesEx around
// it (RunExportCommand).
#include "app/frame/ModalActive.h"
#include "app/look/WindowLook.h"
#include "transfer/ExportText.h"
#include "transfer/ExportWriter.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class TDateRangeBox;

class TExportFrm : public QDialog, public IExportProgress
{
    Q_OBJECT
public:
    explicit TExportFrm(QWidget* parent = nullptr);
    ~TExportFrm() override;

    // The recurrence names the CSV and XML rows get (section "Recurrence").
    TExportRecurrenceTexts RecurrenceTexts;

    // Controls.
    QLabel* formatLabel;          // "Data format:"
    QComboBox* formatCombo;       // the four formats
    QLabel* fileLabel;            // "Data file:"
    QLineEdit* fileEdit;          // the target path
    QToolButton* browseButton;    // its ellipsis button
    QLabel* rangeLabel;           // "Export range:"
    TDateRangeBox* DateRange;     // "Start:" and "End:" with their date boxes
    QLabel* progressLabel;        // "Export:"
    QProgressBar* exportProgress;
    QPushButton* exportButton;
    QPushButton* cancelButton;
    QFrame* fileLine;             // below the file row
    QFrame* rangeLine;            // below the range
    QFrame* buttonsLine;          // above the buttons

    void ApplyLook();
    void Localize();
    void InitExportRange();
    // The format's file name in the Export folder, and the range enabled for
    // CSV and XML only.
    void applyFormat();
    void browseFile();
    // Export: runs the export, then says so and closes.
    void acceptExport();

    // Centres the window over `window` (the screen when null) when it shows.
    void CentreOver(QWidget* window);

    // The save dialog's filter for the chosen format, as the picker gets it.
    QString SaveDialogFilter() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void FormShow();
    void FormClose();
    bool runExport(); // false when a step stopped it
    void fillRangeFromNavigator();
    void centre();

    // IExportProgress: the progress bar, moved whenever it visibly moves.
    void SetMaximum(int maximum) override;
    void SetPosition(int position) override;
    int Position() const override;
    int Maximum() const override;
    int m_position = 0; // where the work is; the bar may be up to a thousandth behind

    QString m_filter;
    bool m_centre = false;
    QPointer<QWidget> m_centreOver;
    WindowModal m_modal;
    LookRegistration m_look;
};

extern TExportFrm* ExportFrm;

// The main window's Export command: closes the day popup, creates DatabasesEx
// and the dialog, centres the dialog over mainWindow when it is visible (else
// on the screen), shows it modally and frees DatabasesEx afterwards.
void RunExportCommand(QWidget* mainWindow);
