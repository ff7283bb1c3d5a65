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
#include <QElapsedTimer>
#include <QPointer>

class QAbstractTableModel;
class QComboBox;
class QListWidgetItem;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

class TImportFrm : public QDialog, private IExportProgress, private IImportResults, private ICsvReadProgress
{
    Q_OBJECT
public:
    explicit TImportFrm(QWidget* parent = nullptr);
    ~TImportFrm() override;

    // The stored texts, English until a language file translates them.
    QString NextText, ImportText, CloseText, DoneText, FailedText;
    QString DestinationNames[ImportFieldCount]; // Title, Start, End, Completion, Description

    // Controls.
    QStackedWidget* stepPages;            // steps 1 to 4
    QPushButton* backButton;              // <<  Back
    QPushButton* forwardButton;           // Next  >> / Import
    QPushButton* cancelButton;            // Cancel / Close
    QLabel* sourceOptionsLabel;           // Source options:
    QLabel* formatLabel;                  // Source format:
    QComboBox* formatCombo;               // the three formats
    QLabel* fileLabel;                    // Source file:
    QLineEdit* fileEdit;                  // the source path
    QToolButton* browseButton;
    QLabel* previewLabel;                 // Source file preview:
    QLabel* separatorLabel;               // Fields separator:
    QComboBox* separatorCombo;            // "  ,  ", "  ;  ", "Tab"
    QTableView* previewGrid;              // the preview
    QLabel* readingLabel;                 // Reading the source file: (while it is read)
    QProgressBar* readingProgress;
    QLabel* sourceFieldsLabel;            // Source fields:
    QListWidget* sourceFieldsList;        // unmapped source fields (the first so many)
    QLabel* sourcesNote;                  // how many fields are not listed, when some are not
    QLabel* destinationFieldsLabel;       // Destination fields:
    QListWidget* destinationFieldsList;   // the five destinations
    QPushButton* mapButton;               // < Map >
    QListWidget* mappingList;             // the mapping lines
    QToolButton* deleteButton;            // Delete, with the menu of the line's sources
    QMenu* ButtonFieldsMenu;
    QPushButton* clearButton;             // Clear
    QLabel* resultsLabel;                 // Results:
    QTableView* resultsGrid;
    QLabel* progressLabel;                // Import:
    QProgressBar* importProgress;
    QLabel* StepTitles[3];                // the info boxes of steps 1 to 3
    QLabel* StepTexts[3];

    void ApplyLook();
    void Localize();
    void ShowStep(int step); // 1..4
    int Step() const;

    void goForward(); // Next  >> / Import
    void goBack();
    void applyFormat();    // the forward button and the picker's filter
    void browseFile();
    void applySeparator(); // reloads the preview
    void selectField();    // a source or destination chosen
    void selectMappingLine();
    void mapField();          // < Map >
    void deleteMappingLine(); // Delete: the whole line back to the sources
    void fillDeleteMenu();    // the Delete menu: one item per source of the line
    void RemoveMappedSource(const QString& source); // one item of the Delete menu
    void unmapAll();          // Clear
    void ClearFieldMapping();

    void LoadTextPreview();
    void ImportFromText();
    void ImportFromDatabase(); // the whole Import command of a database file

    // What the preview holds and the mapping built on step 3.
    const TCsvTable& Preview() const { return m_preview; }
    const TImportMapping& Mapping() const { return m_mapping; }
    // The rows of the results list: title and state.
    QList<QPair<QString, QString>> Results() const;
    // An import is running (step 4 until its closing message).
    bool Importing() const { return m_importing; }
    // The preview's file is being read (step 2); Cancel stops the reading
    // and closes the wizard.
    bool ReadingPreview() const { return m_reading; }
    // What a list or grid shows of a text from the file: its first line, cut
    // to a length that draws at once whatever the file holds.
    static QString ShownText(QStringView text);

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
    void fitStateColumn();
    void refreshDestinations();
    void setMappingLine(int destination);
    // A mapping line as the list shows it: "Title = A, B".
    QString mappingLineText(int destination) const;
    void setForwardAsImport();
    void setForwardAsNext();
    void enterResultsStep();
    // A source field in the list of unmapped ones: the caption in full as the
    // item's data, what fits as its text.
    void addSourceItem(const QString& caption);
    static QString caption(const QListWidgetItem* item);
    // The end of an import: the entry store, grid and wallpaper reloaded, the
    // message with what was imported and what failed, and the progress bar.
    void reloadAfterImport(const TAppendedEntries* appended = nullptr);
    // failedRowsReason is added to the message when rows failed.
    void finishImport(const TImportOutcome& outcome, const QString& failedRowsReason = QString());
    // Why rows of a text file failed: no date in the fields mapped to Start
    // and End, in the form expected.
    QString failedRowsReason() const;
    void showFailure(const std::exception_ptr& error);
    // Closes the wizard when Cancel (or Esc, or the close box) was pressed
    // while the work that has now stopped ran.
    void closeIfAsked();
    // While an import runs: lets the window answer now and then (the Cancel
    // button stops the import), and takes it back to plain use afterwards.
    void beginImport();
    void endImport();
    void keepAnswering();
    // The rows and the position the import reached, shown in the results
    // list and the bar.
    void showImportProgress();

    // IExportProgress
    void SetMaximum(int maximum) override;
    void SetPosition(int position) override;
    int Position() const override;
    int Maximum() const override;
    bool Cancelled() const override { return m_stopRequested; }
    // ICsvReadProgress: the reading's bar, and the window answering now and then.
    bool CsvReading(int permille) override;
    // While the preview's file is read: the bar shown, the steps and the
    // separator held still (Cancel stops the reading), and afterwards back.
    void beginReading();
    void endReading();
    // IImportResults
    int AddResult(const QString& title, const QString& state) override;
    void SetResultState(int row, const QString& state) override;

    TCsvTable m_preview;
    TImportMapping m_mapping;
    QAbstractTableModel* m_previewModel;
    QAbstractTableModel* m_resultsModel;
    QString m_filter;
    bool m_importing = false;
    bool m_reading = false;
    bool m_stopRequested = false;
    bool m_closeRequested = false;
    int m_position = 0; // of the import's bar, shown when the window answers
    QElapsedTimer m_sinceAnswered;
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
