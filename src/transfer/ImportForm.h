#pragma once
// The import wizard: the source format and file (step 1); for a text file the
// preview with the separator (step 2) and the field mapping (step 3); then the
// import and its results (step 4). The work itself is in ImportText.h. It
// lives only while the main window's Import command runs, which owns the
// import module DatabasesEx around it (RunImportCommand).
#include "app/frame/ModalActive.h"
#include "app/look/WindowLook.h"
#include "transfer/CsvReader.h"
#include "transfer/ExportWriter.h"
#include "transfer/ImportText.h"

#include <QDialog>
#include <QPointer>

class QAbstractTableModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

class TImportFrm : public QDialog, private IExportProgress, private IImportResults
{
    Q_OBJECT
public:
    explicit TImportFrm(QWidget* parent = nullptr);
    ~TImportFrm() override;

    // The stored texts, English until a language file translates them.
    QString NextText, ImportText, CloseText, DoneText, FailedText;
    QString DestinationNames[ImportFieldCount]; // Title, Start, End, Completion, Description

    // Controls, named as in the window layout.
    QStackedWidget* cxPageControl1; // steps 1 to 4
    QPushButton* cxButton3;         // <<  Back
    QPushButton* cxButton1;         // Next  >> / Import
    QPushButton* cxButton2;         // Cancel / Close
    QLabel* Label4;                 // Source options:
    QLabel* Label1;                 // Source format:
    QComboBox* cxComboBox1;         // the three formats
    QLabel* Label2;                 // Source file:
    QLineEdit* cxButtonEdit1;       // the source path
    QToolButton* cxButtonEdit1Button;
    QLabel* Label10;                // Source file preview:
    QLabel* Label11;                // Fields separator:
    QComboBox* cxComboBox3;         // "  ,  ", "  ;  ", "Tab"
    QTableView* tvRecords;          // the preview
    QLabel* Label14;                // Source fields:
    QListWidget* cxListBox1;        // unmapped source fields
    QLabel* Label15;                // Destination fields:
    QListWidget* cxListBox2;        // the five destinations
    QPushButton* cxButton7;         // < Map >
    QListWidget* cxListBox3;        // the mapping lines
    QToolButton* cxButton4;         // Delete, with the menu of the line's sources
    QMenu* ButtonFieldsMenu;
    QPushButton* cxButton5;         // Clear
    QLabel* Label17;                // Results:
    QTableView* tvResults;
    QLabel* Label18;                // Import:
    QProgressBar* cxProgressBar1;
    QLabel* StepTitles[3];          // Label6, Label8, Label12
    QLabel* StepTexts[3];           // Label7, Label9, Label13

    void ApplyLook();
    void Localize();
    void ShowStep(int step); // 1..4
    int Step() const;

    void cxButton1Click();
    void cxButton3Click();
    void cxComboBox1PropertiesChange();
    void cxButtonEdit1PropertiesButtonClick();
    void cxComboBox3PropertiesChange();
    void cxListBox1Click();
    void cxListBox3Click();
    void cxButton7Click();
    void cxButton4Click();
    void cxButton4DropDownMenuPopup();
    void RemoveMappedSource(const QString& source); // one item of the Delete menu
    void cxButton5Click();
    void ClearFieldMapping();

    void LoadTextPreview();
    void ImportFromText();
    void ImportFromDatabase(); // the whole Import command of a database file

    // What the preview holds and the mapping built on step 3.
    const TCsvTable& Preview() const { return m_preview; }
    const TImportMapping& Mapping() const { return m_mapping; }
    // The rows of the results list: title and state.
    QList<QPair<QString, QString>> Results() const;

    // The picker's filter for the chosen format.
    QString OpenDialogFilter() const { return m_filter; }
    void CentreOver(QWidget* window);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void FormShow();
    void FormClose();
    void updateMappingButtons();
    void refreshDestinations();
    void setMappingLine(int destination);
    void setForwardAsImport();
    void setForwardAsNext();
    void enterResultsStep();
    // The end of an import: the entry store, grid and wallpaper reloaded, the
    // message and the progress bar.
    void reloadAfterImport();
    void finishImport();
    void showFailure(const std::exception_ptr& error);

    // IExportProgress
    void SetMaximum(int maximum) override;
    void SetPosition(int position) override;
    int Position() const override;
    int Maximum() const override;
    // IImportResults
    int AddResult(const QString& title, const QString& state) override;
    void SetResultState(int row, const QString& state) override;

    TCsvTable m_preview;
    TImportMapping m_mapping;
    QAbstractTableModel* m_previewModel;
    QAbstractTableModel* m_resultsModel;
    QString m_filter;
    bool m_centre = false;
    QPointer<QWidget> m_centreOver;
    WindowModal m_modal;
    LookRegistration m_look;
};

extern TImportFrm* ImportFrm;

// The main window's Import command: closes the day popup, creates DatabasesEx
// and the wizard, centres it over mainWindow when that is visible (else on the
// screen), shows step 1 modally and frees DatabasesEx afterwards.
void RunImportCommand(QWidget* mainWindow);
