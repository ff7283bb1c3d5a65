#include "entries/FindForm.h"

#include "entries/EntrySearch.h"

#include "app/frame/ModalActive.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "app/look/CommandIcons.h"
#include "app/settings/DialogSettings.h"
#include "platform/database/Database.h"
#include "platform/database/Query.h"
#include "platform/scheduler/OccurrenceCalculator.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestMarks.h"
#include "store/EntryStoreContext.h"
#include "store/OpenFoundEntry.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

TFindFrm* FindFrm = nullptr;

namespace {

constexpr int FindHelpTopic = 14;
constexpr int ArrowColumnWidth = 16;

void recordNotFound()
{
    GuardedModal modal;
    ShowMessage(MessageText(TText::RecordNotFound), QString(), TMsgIcon::Warning);
}

} // namespace

// The hits: the entry's picture and title, then the go-to arrow. The pictures
// are made once and shared by every row; the rows come in one batch.
class TFindResultsModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Rows out and in rather than a reset: a reset would also reset the
    // header, which holds the columns' widths.
    void SetHits(std::vector<TEntryFindHit> hits)
    {
        if (!m_hits.empty()) {
            beginRemoveRows({}, 0, rowCount() - 1);
            m_hits.clear();
            endRemoveRows();
        }
        if (hits.empty()) return;
        beginInsertRows({}, 0, int(hits.size()) - 1);
        m_hits = std::move(hits);
        endInsertRows();
    }
    void SetPictures(const QIcon& entry, const QIcon& goTo)
    {
        m_entry = entry;
        m_goTo = goTo;
        if (!m_hits.empty()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 1), {Qt::DecorationRole});
    }
    const QIcon& EntryPicture() const { return m_entry; }
    const TEntryFindHit& Hit(int row) const { return m_hits[size_t(row)]; }
    const std::vector<TEntryFindHit>& Hits() const { return m_hits; }
    // Titles as they are now; hits whose entry is gone leave the list.
    void UpdateHits(const std::vector<TEntryFindHit>& hits)
    {
        for (int row = rowCount() - 1; row >= 0; --row) {
            const auto now = std::find_if(hits.begin(), hits.end(),
                                          [id = m_hits[size_t(row)].Id](const TEntryFindHit& h) { return h.Id == id; });
            if (now == hits.end()) {
                beginRemoveRows({}, row, row);
                m_hits.erase(m_hits.begin() + row);
                endRemoveRows();
            } else if (now->Title != m_hits[size_t(row)].Title) {
                m_hits[size_t(row)].Title = now->Title;
                Q_EMIT dataChanged(index(row, 0), index(row, 0), {Qt::DisplayRole});
            }
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_hits.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const TEntryFindHit& hit = m_hits[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole: return index.column() == 0 ? hit.Title : QString();
        case Qt::DecorationRole: return index.column() == 0 ? m_entry : m_goTo;
        case Qt::UserRole: return hit.Id;
        default: return {};
        }
    }

private:
    std::vector<TEntryFindHit> m_hits;
    QIcon m_entry, m_goTo;
};

TFindFrm::TFindFrm(TSearchSettings& search, bool showCompleted, QWidget* parent)
    : QDialog(parent), m_search(search), m_global(FindFrm, this)
{
    setObjectName(QStringLiteral("FindFrm"));
    // Its own top-level window with a taskbar button, not owned by the main window.
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    auto* image = new QLabel(this);
    image->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));
    findTextLabel = new QLabel(this);
    findTextCombo = new QComboBox(this);
    findTextCombo->setEditable(true);
    findTextCombo->setInsertPolicy(QComboBox::NoInsert);
    // The history is offered in a popup as the text is typed, never written
    // into the box: the text is searched as typed. The box's own lookup of the
    // typed text among its items (on Enter and on leaving it) takes the
    // completer's case: case-sensitive, it finds only the very same text.
    findTextCombo->completer()->setCompletionMode(QCompleter::PopupCompletion);
    findTextCombo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    findTextLabel->setBuddy(findTextCombo);
    top->addWidget(image, 0, 0, 2, 1, Qt::AlignTop);
    top->addWidget(findTextLabel, 0, 1);
    top->addWidget(findTextCombo, 1, 1);
    top->setColumnStretch(1, 1); // the text box takes the width, not the picture
    layout->addLayout(top);

    auto* options = new QGridLayout;
    wholeWordsCheck = new QCheckBox(this);
    caseSensitiveCheck = new QCheckBox(this);
    searchNotesCheck = new QCheckBox(this);
    searchNotesCheck->setChecked(true);
    showCompletedCheck = new QCheckBox(this);
    options->addWidget(wholeWordsCheck, 0, 0);
    options->addWidget(caseSensitiveCheck, 1, 0);
    options->addWidget(searchNotesCheck, 2, 0);
    options->addWidget(showCompletedCheck, 3, 0);
    auto* buttons = new QVBoxLayout;
    findButton = new QPushButton(this);
    findButton->setDefault(true);
    printButton = new QPushButton(this);
    printButton->setAutoDefault(false);
    closeButton = new QPushButton(this);
    closeButton->setAutoDefault(false);
    // The buttons carry the pictures of the commands they stand for.
    findButton->setIcon(CommandIcon(QStringLiteral("dxBarButtonFind")));
    printButton->setIcon(CommandIcon(QStringLiteral("dxBarButtonPrint")));
    closeButton->setIcon(CommandIcon(QStringLiteral("dxBarButtonClose")));
    buttons->addWidget(findButton);
    buttons->addWidget(printButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    options->addLayout(buttons, 0, 1, 4, 1);
    options->setColumnStretch(0, 1);
    layout->addLayout(options);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    auto* results = new QHBoxLayout;
    resultsLabel = new QLabel(this);
    searchProgress = new QProgressBar(this);
    searchProgress->setTextVisible(false);
    results->addWidget(resultsLabel);
    results->addWidget(searchProgress, 1);
    layout->addLayout(results);

    m_results = new TFindResultsModel(this);
    // An entry saved or deleted while its hit is listed: the list shows it as
    // it is now, once the store has written it.
    m_storage = &EntryStorage();
    m_storageListener = m_storage->AddChangeListener([this] {
        if (std::exchange(m_refreshPosted, true)) return;
        QMetaObject::invokeMethod(this, &TFindFrm::refreshHits, Qt::QueuedConnection);
    });
    resultsList = new QTreeView(this);
    resultsList->setModel(m_results);
    resultsList->setHeaderHidden(true);
    resultsList->setRootIsDecorated(false);
    resultsList->setUniformRowHeights(true);
    resultsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    resultsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultsList->header()->setStretchLastSection(false);
    resultsList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    resultsList->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    resultsList->header()->resizeSection(1, ArrowColumnWidth);
    resultsList->setMouseTracking(true);
    resultsList->viewport()->installEventFilter(this);
    resultsList->installEventFilter(this);
    layout->addWidget(resultsList, 1);
    setMinimumSize(359, 342);

    connect(findTextCombo, &QComboBox::editTextChanged, this, &TFindFrm::updateFindButton);
    connect(findButton, &QPushButton::clicked, this, &TFindFrm::findEntries);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(resultsList, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { openResultAt(index.row(), TResultAction::Open); });

    ApplyLook();
    if (!m_search.SearchStrings.isEmpty()) findTextCombo->addItems(m_search.SearchStrings);
    findTextCombo->setEditText(m_search.LastFindText);
    wholeWordsCheck->setChecked(m_search.WholeWords);
    caseSensitiveCheck->setChecked(m_search.CaseSensitive);
    showCompletedCheck->setChecked(showCompleted);
    connect(printButton, &QPushButton::clicked, this, &TFindFrm::printResults);
    printButton->setEnabled(false);
    Localize();
    updateFindButton();
}

TFindFrm::~TFindFrm()
{
    if (m_storage && m_storage == &EntryStorage()) m_storage->RemoveChangeListener(m_storageListener);
}


namespace {
TFindPrintHandler& findPrintHandler()
{
    static TFindPrintHandler handler;
    return handler;
}
} // namespace

void SetFindPrintHandler(TFindPrintHandler handler) { findPrintHandler() = std::move(handler); }

void TFindFrm::printResults()
{
    if (!findPrintHandler() || ResultCount() == 0) return;
    const QImage picture = m_results->EntryPicture().pixmap(16, 16).toImage();
    QList<QPair<QImage, QString>> hits;
    hits.reserve(ResultCount());
    for (int row = 0; row < ResultCount(); ++row) hits.append({picture, m_results->Hit(row).Title});
    findPrintHandler()(ResultsLabelText, hits);
}

void TFindFrm::ApplyLook()
{
    ApplyWindowLook(this);
    m_results->SetPictures(style()->standardIcon(QStyle::SP_FileIcon), style()->standardIcon(QStyle::SP_ArrowRight));
}

void TFindFrm::Localize()
{
    ResultsLabelText = QStringLiteral("Search results:");
    FoundText = QStringLiteral("Found %s record(s)");
    SearchingText = QStringLiteral("Search...");
    setWindowTitle(QStringLiteral("Find"));
    // Without a language file the English captions stand.
    findTextLabel->setText(QStringLiteral("Text to find:"));
    wholeWordsCheck->setText(QStringLiteral("Whole words only"));
    caseSensitiveCheck->setText(QStringLiteral("Case sensitive"));
    searchNotesCheck->setText(QStringLiteral("Search in description"));
    showCompletedCheck->setText(Translate(TText::ShowCompleted));
    findButton->setText(QStringLiteral("Find"));
    printButton->setText(QStringLiteral("Print"));
    closeButton->setText(QStringLiteral("Close"));
    if (LanguageFile()) {
        setWindowTitle(LanguageText("Toolbars", "Find"));
        findButton->setText(LanguageText("Toolbars", "Find"));
        printButton->setText(LanguageText("Toolbars", "Print"));
        closeButton->setText(LanguageText("Buttons", "Close"));
        findTextLabel->setText(EnsureColon(LanguageText("Find and Replace", "Text to find")));
        wholeWordsCheck->setText(LanguageText("Find and Replace", "Whole words only"));
        caseSensitiveCheck->setText(LanguageText("Find and Replace", "Case sensitive"));
        searchNotesCheck->setText(LanguageText("Find and Replace", "Search in description"));
        ResultsLabelText = EnsureColon(LanguageText("Find and Replace", "Search results"));
        const QString found = MessageText(QStringLiteral("Application message6"), FoundText);
        if (found.contains(QLatin1String("%s"))) FoundText = found;
        SearchingText = EnsureEllipsis(LanguageText("Toolbars", "Search"));
    }
    resultsLabel->setText(ResultsLabelText);
}

void TFindFrm::SetShowCompleted(bool on) { showCompletedCheck->setChecked(on); }

void TFindFrm::updateFindButton() { findButton->setEnabled(!findTextCombo->currentText().trimmed().isEmpty()); }

void TFindFrm::UpdateFindHistory()
{
    const QString text = findTextCombo->currentText();
    if (!AddToHistory(m_search.SearchStrings, text)) return;
    findTextCombo->clear();
    findTextCombo->addItems(m_search.SearchStrings);
    if (findTextCombo->currentText() != text) findTextCombo->setEditText(text);
}

int TFindFrm::ResultCount() const { return m_results->rowCount(); }

qint64 TFindFrm::ResultId(int row) const { return m_results->Hit(row).Id; }

QString TFindFrm::ResultTitle(int row) const { return m_results->Hit(row).Title; }

void TFindFrm::refreshHits()
{
    m_refreshPosted = false;
    if (ResultCount() == 0) return;
    std::vector<TEntryFindHit> now;
    try {
        Query row = Calendar().Prepare(QStringLiteral("SELECT Title FROM Calendar WHERE ID = ?"));
        for (const TEntryFindHit& hit : m_results->Hits()) {
            row.Reset();
            row.Bind(1, hit.Id);
            if (row.Next()) now.push_back({hit.Id, row.Value(0).AsString()});
        }
    } catch (const std::exception&) {
        return; // the hits stay as they were
    }
    m_results->UpdateHits(now);
    showResultCount();
}

void TFindFrm::showResultCount()
{
    QString found = FoundText;
    found.replace(found.indexOf(QLatin1String("%s")), 2, QString::number(ResultCount()));
    resultsLabel->setText(found);
    printButton->setEnabled(ResultCount() > 0 && bool(findPrintHandler()));
}

void TFindFrm::openResultAt(int row, TResultAction action)
{
    if (row >= 0 && row < ResultCount()) OpenFindResult(ResultId(row), action);
}

Database& TFindFrm::Calendar() const { return Connection ? *Connection : EntryDatabase(); }

void TFindFrm::findEntries()
{
    const QString text = findTextCombo->currentText();
    if (text.trimmed().isEmpty()) return;
    m_search.LastFindText = text;
    UpdateFindHistory();
    m_search.CaseSensitive = caseSensitiveCheck->isChecked();
    m_search.WholeWords = wholeWordsCheck->isChecked();
    try {
        SaveSearchSettings(m_search);
    } catch (const std::exception&) {
        // The search still runs; the history is written again next time.
    }

    m_results->SetHits({});
    printButton->setEnabled(false);
    resultsLabel->setText(SearchingText);
    QApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TEntryFindOptions options;
    options.Text = text;
    options.CaseSensitive = m_search.CaseSensitive;
    options.WholeWords = m_search.WholeWords;
    options.InNotes = searchNotesCheck->isChecked();
    options.ShowCompleted = showCompletedCheck->isChecked();
    std::vector<TEntryFindHit> hits;
    try {
        Database& db = Calendar();
        // A range of 0..0 would show the bar as busy for good.
        searchProgress->setRange(0, qMax(1, CalendarRowCount(db)));
        searchProgress->setValue(0);
        hits = FindEntries(
            db, options,
            [this](qint64 id, const QString& endType, int repeatCount) {
                return FirstVisibleOccurrence(id, endType, repeatCount) >= 0;
            },
            // The bar repaints itself at once whenever its picture changes.
            [this](int visited) { searchProgress->setValue(visited); });
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        GuardedModal modal;
        ShowMessage(QString::fromUtf8(e.what()), QString(), TMsgIcon::Warning, mbOK, this);
        return;
    }
    searchProgress->setValue(searchProgress->maximum());
    m_results->SetHits(std::move(hits));
    showResultCount();
    // The count's new text is painted with the list in one go.
    testmarks::AfterNextPaint(resultsLabel, "find results painted");
    QApplication::restoreOverrideCursor();
    searchProgress->setValue(0);
    if (ResultCount() > 0) {
        resultsList->setCurrentIndex(m_results->index(0, 0));
        resultsList->setFocus();
    }
}

int TFindFrm::FirstVisibleOccurrence(qint64 id, const QString& endType, int repeatCount) const
{
    TSchedulerStorage& storage = EntryStorage();
    const TSchedulerEvent* pattern = storage.FindByResourceID(QString::number(id));
    if (!pattern) return -1;
    QSet<int> hidden;
    for (const TSchedulerEvent* exception : storage.Exceptions(*pattern)) hidden.insert(exception->RecurrenceIndex());
    if (hidden.isEmpty()) return 0;
    if (endType != QLatin1String("0")) {
        int limit = repeatCount;
        if (endType != QLatin1String("1")) {
            const TDateTime lastDay = pattern->RecurrenceInfo().Finish.DateOnly();
            TOccurrenceCalculator calculator(*pattern, pattern->Start(), TDateTime::MaxSentinel());
            limit = 0;
            while (calculator.GetNextOccurrence() && calculator.OccurrenceStart().DateOnly() <= lastDay) ++limit;
            limit = qMax(1, limit);
        }
        for (int index = 0; index < limit; ++index)
            if (!hidden.contains(index)) return index;
        return -1;
    }
    int index = 0;
    while (hidden.contains(index)) ++index;
    return index;
}

void TFindFrm::OpenFindResult(qint64 id, TResultAction action)
{
    std::optional<QString> repeat;
    qint64 owner = 0;
    int recurrenceIndex = 0, repeatCount = 0;
    QString endType;
    TDateTime begin, end;
    try {
        Query row = Calendar().Prepare(QStringLiteral(
            "SELECT Repeat, OwnerID, RecurrenceIndex, Per_Type, Repeat_Count, B_Date, End_Date FROM Calendar "
            "WHERE ID = ?"));
        row.Bind(1, id);
        if (row.Next()) {
            repeat = row.Value(0).AsString();
            owner = row.Value(1).AsInt64();
            recurrenceIndex = row.Value(2).AsInt();
            endType = row.Value(3).AsString();
            repeatCount = row.Value(4).AsInt();
            begin = row.Value(5).AsDateTime().value_or(TDateTime());
            end = row.Value(6).AsDateTime().value_or(TDateTime());
        }
    } catch (const std::exception&) {
        repeat.reset();
    }
    if (!repeat) {
        recordNotFound();
        return;
    }
    const QString databaseID = QString::number(id);
    if (*repeat != QLatin1String("0") && owner != 0) {
        OpenFoundEntry(databaseID, true, recurrenceIndex, begin.DateOnly(), end.DateOnly(), int(action), true);
        return;
    }
    if (*repeat != QLatin1String("0")) {
        const int n = FirstVisibleOccurrence(id, endType, repeatCount);
        const TSchedulerEvent* pattern = EntryStorage().FindByResourceID(databaseID);
        if (n < 0 || !pattern) {
            recordNotFound();
            return;
        }
        TOccurrenceCalculator calculator(*pattern, pattern->Start(), TDateTime::MaxSentinel());
        for (int i = 0; i <= n; ++i) {
            if (!calculator.GetNextOccurrence()) {
                recordNotFound();
                return;
            }
        }
        OpenFoundEntry(databaseID, true, n, calculator.OccurrenceStart().DateOnly(),
                       calculator.OccurrenceFinish().DateOnly(), int(action), true);
        return;
    }
    OpenFoundEntry(databaseID, false, 0, begin.DateOnly(), end.DateOnly(), int(action), true);
}

void TFindFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    printButton->setEnabled(ResultCount() > 0 && bool(findPrintHandler()));
    findTextCombo->setFocus(); // the text to find is typed at once
}

void TFindFrm::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event); // WA_DeleteOnClose releases it; FindFrm clears with it
}

void TFindFrm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenHelp(FindHelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFindFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == resultsList) {
        // Enter reaches the list while it has the focus, not the Find button.
        if (event->type() == QEvent::FocusIn) findButton->setDefault(false);
        if (event->type() == QEvent::FocusOut) findButton->setDefault(true);
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && resultsList->currentIndex().isValid()) {
                openResultAt(resultsList->currentIndex().row(), TResultAction::Open);
                return true;
            }
        }
    } else if (watched == resultsList->viewport()) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = resultsList->indexAt(mouse->position().toPoint());
            const bool onArrow = index.isValid() && index.column() == 1;
            resultsList->viewport()->setCursor(onArrow ? Qt::PointingHandCursor : Qt::ArrowCursor);
            if (onArrow && event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
                openResultAt(index.row(), TResultAction::GoTo);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

TFindFrm* ShowFindDialog(TSearchSettings& search, bool showCompleted, QWidget* centreOver)
{
    if (FindFrm && FindFrm->isVisible()) {
        FindFrm->showNormal();
        FindFrm->raise();
        FindFrm->activateWindow();
        return FindFrm;
    }
    auto* dialog = FindFrm ? FindFrm : new TFindFrm(search, showCompleted, nullptr);
    dialog->adjustSize();
    CentreWindowOver(dialog, centreOver);
    dialog->show();
    return dialog;
}
