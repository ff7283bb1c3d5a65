#pragma once
// The find dialog: searches every entry's title, and optionally its note, for
// a text, lists the hits, opens a hit in its entry editor or goes to it in the
// main window. The main window's Find command opens it. It reads the rows of
// table Calendar directly (EntrySearch.h) and changes nothing; the scheduler
// storage only serves to check recurring entries and to find the hit that is
// opened. Modeless, one at a time, gone when closed.
#include "app/frame/GlobalPointer.h"
#include "app/look/WindowLook.h"

#include <QDialog>

#include <QImage>
#include <QList>
#include <QPair>
#include <functional>
#include <optional>

class Database;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;
class TFindResultsModel;
class TSchedulerStorage;
struct TSearchSettings;

class TFindFrm : public QDialog
{
    Q_OBJECT
public:
    // search: the find history and options shared with the note editors' find.
    explicit TFindFrm(TSearchSettings& search, bool showCompleted, QWidget* parent = nullptr);
    ~TFindFrm() override;

    QString ResultsLabelText, FoundText, SearchingText;
    // The calendar database; null means the database module's.
    Database* Connection = nullptr;

    void Localize();
    void ApplyLook();
    // The main window's Show Completed command keeps the box in step.
    void SetShowCompleted(bool on);
    void UpdateFindHistory();
    // For the master row of a recurring entry: the first occurrence index that
    // no changed or deleted occurrence hides, within the pattern's end; -1 when
    // every one is hidden or the entry is not in the storage.
    int FirstVisibleOccurrence(qint64 id, const QString& endType, int repeatCount) const;
    enum class TResultAction { Open = 1, GoTo = 2 };
    void OpenFindResult(qint64 id, TResultAction action);
    int ResultCount() const;
    qint64 ResultId(int row) const;
    QString ResultTitle(int row) const;

    QLabel* findTextLabel = nullptr;
    QComboBox* findTextCombo = nullptr; // the text to find, with the history
    QCheckBox* wholeWordsCheck = nullptr;
    QCheckBox* caseSensitiveCheck = nullptr;
    QCheckBox* searchNotesCheck = nullptr; // "Search in description"
    QCheckBox* showCompletedCheck = nullptr;
    QPushButton* findButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* closeButton = nullptr;
    QLabel* resultsLabel = nullptr;
    QProgressBar* searchProgress = nullptr;
    QTreeView* resultsList = nullptr; // the hits: title, then the go-to arrow

public Q_SLOTS:
    void findEntries();
    void printResults();
    void updateFindButton(); // Find only while the text is more than blanks

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Database& Calendar() const;
    void openResultAt(int row, TResultAction action);
    void refreshHits();
    // "Found N record(s)" for the hits listed, and Print while there are any.
    void showResultCount();

    TSearchSettings& m_search;
    TFindResultsModel* m_results = nullptr;
    TSchedulerStorage* m_storage = nullptr; // told of entries saved while the hits are shown
    int m_storageListener = 0;
    bool m_refreshPosted = false;
    TGlobalPointer<TFindFrm> m_global;
    LookRegistration m_look{TLookSlot::FindFrm, [this] { ApplyLook(); }};
};

extern TFindFrm* FindFrm;

// Prints the list of hits (the results caption, then each hit's picture and
// title) in the print document window. That window lives in a library above
// this one, so the program sets the handler at start-up; without one the
// Print button stays disabled.
using TFindPrintHandler = std::function<void(const QString& resultsLabel, const QList<QPair<QImage, QString>>& hits)>;
void SetFindPrintHandler(TFindPrintHandler handler);

// The main window's Find command: brings an open dialog forward, or creates one
// centred over centreOver (when visible) and shows it.
TFindFrm* ShowFindDialog(TSearchSettings& search, bool showCompleted, QWidget* centreOver);
