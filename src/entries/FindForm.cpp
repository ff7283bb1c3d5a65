#include "entries/FindForm.h"

#include "app/frame/ModalActive.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "app/settings/DialogSettings.h"
#include "platform/database/Database.h"
#include "platform/database/Query.h"
#include "platform/notes/NoteStream.h"
#include "platform/scheduler/OccurrenceCalculator.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/ui/MessageBox.h"
#include "store/EntryStoreContext.h"
#include "store/OpenFoundEntry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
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
#include <QTreeWidget>
#include <QVBoxLayout>

TFindFrm* FindFrm = nullptr;

namespace {

constexpr int HelpTopic = 14;
constexpr int ArrowColumnWidth = 16;

QString lang(const char* section, const char* key)
{
    return Translate(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(key));
}

void recordNotFound()
{
    GuardedModal modal;
    ShowMessage(MessageText(TText::RecordNotFound), QString(), TMsgIcon::Warning);
}

} // namespace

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
    Label3 = new QLabel(this);
    cxComboBox3 = new QComboBox(this);
    cxComboBox3->setEditable(true);
    cxComboBox3->setInsertPolicy(QComboBox::NoInsert);
    Label3->setBuddy(cxComboBox3);
    top->addWidget(image, 0, 0, 2, 1, Qt::AlignTop);
    top->addWidget(Label3, 0, 1);
    top->addWidget(cxComboBox3, 1, 1);
    layout->addLayout(top);

    auto* options = new QGridLayout;
    cxCheckBox3 = new QCheckBox(this);
    cxCheckBox4 = new QCheckBox(this);
    cxCheckBox1 = new QCheckBox(this);
    cxCheckBox1->setChecked(true);
    cxCheckBox5 = new QCheckBox(this);
    options->addWidget(cxCheckBox3, 0, 0);
    options->addWidget(cxCheckBox4, 1, 0);
    options->addWidget(cxCheckBox1, 2, 0);
    options->addWidget(cxCheckBox5, 3, 0);
    auto* buttons = new QVBoxLayout;
    cxButton1 = new QPushButton(this);
    cxButton1->setDefault(true);
    cxButton3 = new QPushButton(this);
    cxButton3->setAutoDefault(false);
    cxButton2 = new QPushButton(this);
    cxButton2->setAutoDefault(false);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton3);
    buttons->addWidget(cxButton2);
    buttons->addStretch();
    options->addLayout(buttons, 0, 1, 4, 1);
    options->setColumnStretch(0, 1);
    layout->addLayout(options);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    auto* results = new QHBoxLayout;
    Label1 = new QLabel(this);
    cxProgressBar1 = new QProgressBar(this);
    cxProgressBar1->setTextVisible(false);
    results->addWidget(Label1);
    results->addWidget(cxProgressBar1, 1);
    layout->addLayout(results);

    cxListView1 = new QTreeWidget(this);
    cxListView1->setColumnCount(2);
    cxListView1->setHeaderHidden(true);
    cxListView1->setRootIsDecorated(false);
    cxListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxListView1->header()->setStretchLastSection(false);
    cxListView1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    cxListView1->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    cxListView1->header()->resizeSection(1, ArrowColumnWidth);
    cxListView1->setMouseTracking(true);
    cxListView1->viewport()->installEventFilter(this);
    cxListView1->installEventFilter(this);
    layout->addWidget(cxListView1, 1);
    setMinimumSize(359, 342);

    connect(cxComboBox3, &QComboBox::editTextChanged, this, &TFindFrm::cxComboBox3Change);
    connect(cxButton1, &QPushButton::clicked, this, &TFindFrm::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::close);
    connect(cxListView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        OpenFindResult(item->data(0, Qt::UserRole).toLongLong(), TResultAction::Open);
    });

    ApplyLook();
    if (!m_search.SearchStrings.isEmpty()) cxComboBox3->addItems(m_search.SearchStrings);
    cxComboBox3->setEditText(m_search.LastFindText);
    cxCheckBox3->setChecked(m_search.WholeWords);
    cxCheckBox4->setChecked(m_search.CaseSensitive);
    cxCheckBox5->setChecked(showCompleted);
    connect(cxButton3, &QPushButton::clicked, this, &TFindFrm::cxButton3Click);
    cxButton3->setEnabled(false);
    Localize();
    cxComboBox3Change();
}

TFindFrm::~TFindFrm() = default;

namespace {
TFindPrintHandler& findPrintHandler()
{
    static TFindPrintHandler handler;
    return handler;
}
} // namespace

void SetFindPrintHandler(TFindPrintHandler handler) { findPrintHandler() = std::move(handler); }

void TFindFrm::cxButton3Click()
{
    if (!findPrintHandler() || ResultCount() == 0) return;
    QList<QPair<QImage, QString>> hits;
    for (int row = 0; row < ResultCount(); ++row) {
        const QTreeWidgetItem* item = cxListView1->topLevelItem(row);
        hits.append({item->icon(0).pixmap(16, 16).toImage(), item->text(0)});
    }
    findPrintHandler()(ResultsLabelText, hits);
}

void TFindFrm::ApplyLook() { ApplyWindowLook(this); }

void TFindFrm::Localize()
{
    ResultsLabelText = QStringLiteral("Search results:");
    FoundText = QStringLiteral("Found %s record(s)");
    SearchingText = QStringLiteral("Search...");
    setWindowTitle(QStringLiteral("Find"));
    // Without a language file the English captions stand.
    Label3->setText(QStringLiteral("Text to find:"));
    cxCheckBox3->setText(QStringLiteral("Whole words only"));
    cxCheckBox4->setText(QStringLiteral("Case sensitive"));
    cxCheckBox1->setText(QStringLiteral("Search in description"));
    cxCheckBox5->setText(Translate(TText::ShowCompleted));
    cxButton1->setText(QStringLiteral("Find"));
    cxButton3->setText(QStringLiteral("Print"));
    cxButton2->setText(QStringLiteral("Close"));
    if (LanguageFile()) {
        setWindowTitle(lang("Toolbars", "Find"));
        cxButton1->setText(lang("Toolbars", "Find"));
        cxButton3->setText(lang("Toolbars", "Print"));
        cxButton2->setText(lang("Buttons", "Close"));
        Label3->setText(EnsureColon(lang("Find and Replace", "Text to find")));
        cxCheckBox3->setText(lang("Find and Replace", "Whole words only"));
        cxCheckBox4->setText(lang("Find and Replace", "Case sensitive"));
        cxCheckBox1->setText(lang("Find and Replace", "Search in description"));
        ResultsLabelText = EnsureColon(lang("Find and Replace", "Search results"));
        const QString found = MessageText(QStringLiteral("Application message6"), FoundText);
        if (found.contains(QLatin1String("%s"))) FoundText = found;
        SearchingText = EnsureEllipsis(lang("Toolbars", "Search"));
    }
    Label1->setText(ResultsLabelText);
}

void TFindFrm::SetShowCompleted(bool on) { cxCheckBox5->setChecked(on); }

void TFindFrm::cxComboBox3Change() { cxButton1->setEnabled(!cxComboBox3->currentText().trimmed().isEmpty()); }

void TFindFrm::UpdateFindHistory()
{
    const QString text = cxComboBox3->currentText();
    if (!AddToHistory(m_search.SearchStrings, text)) return;
    cxComboBox3->clear();
    cxComboBox3->addItems(m_search.SearchStrings);
    if (cxComboBox3->currentText() != text) cxComboBox3->setEditText(text);
}

void TFindFrm::AddResultItem(const QString& title, qint64 id)
{
    auto* item = new QTreeWidgetItem(cxListView1, {title, QString()});
    item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    item->setIcon(1, style()->standardIcon(QStyle::SP_ArrowRight));
    item->setData(0, Qt::UserRole, id);
}

int TFindFrm::ResultCount() const { return cxListView1->topLevelItemCount(); }

qint64 TFindFrm::ResultId(int row) const { return cxListView1->topLevelItem(row)->data(0, Qt::UserRole).toLongLong(); }

Database& TFindFrm::Calendar() const { return Connection ? *Connection : EntryDatabase(); }

bool TFindFrm::Matches(const QString& text, QTextDocument::FindFlags flags)
{
    return !m_matcher.find(text, 0, flags).isNull();
}

void TFindFrm::cxButton1Click()
{
    const QString text = cxComboBox3->currentText();
    if (text.trimmed().isEmpty()) return;
    m_search.LastFindText = text;
    UpdateFindHistory();
    m_search.CaseSensitive = cxCheckBox4->isChecked();
    m_search.WholeWords = cxCheckBox3->isChecked();
    try {
        SaveSearchSettings(m_search);
    } catch (const std::exception&) {
        // The search still runs; the history is written again next time.
    }

    cxListView1->clear();
    cxButton3->setEnabled(false);
    Label1->setText(SearchingText);
    QApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTextDocument::FindFlags flags;
    if (m_search.CaseSensitive) flags |= QTextDocument::FindCaseSensitively;
    if (m_search.WholeWords) flags |= QTextDocument::FindWholeWords;
    const bool inNotes = cxCheckBox1->isChecked();
    const bool showCompleted = cxCheckBox5->isChecked();
    try {
        Database& db = Calendar();
        Query count = db.Prepare(QStringLiteral("SELECT COUNT(*) FROM Calendar"));
        // A range of 0..0 would show the bar as busy for good.
        cxProgressBar1->setRange(0, qMax(1, count.Next() ? int(count.Value(0).AsInt64()) : 0));
        cxProgressBar1->setValue(0);
        cxListView1->setUpdatesEnabled(false);
        Query rows = db.Prepare(QStringLiteral(
            "SELECT ID, Type, Completion, Title, Description, Repeat, OwnerID, Per_Type, Repeat_Count "
            "FROM Calendar ORDER BY ID"));
        int visited = 0;
        while (rows.Next()) {
            cxProgressBar1->setValue(++visited);
            if (rows.Value(QStringLiteral("Type")).AsString() == QLatin1String("3")) continue;
            if (!showCompleted && rows.Value(QStringLiteral("Completion")).AsInt() == 100) continue;
            const QString title = rows.Value(QStringLiteral("Title")).AsString();
            m_matcher.setPlainText(title);
            bool found = Matches(text, flags);
            if (!found && inNotes) {
                const QByteArray note = rows.Value(QStringLiteral("Description")).AsBlob();
                m_matcher.clear();
                if (!note.isEmpty() && ReadNoteStream(note, m_matcher)) found = Matches(text, flags);
            }
            if (!found) continue;
            const qint64 id = rows.Value(QStringLiteral("ID")).AsInt64();
            const bool master = rows.Value(QStringLiteral("Repeat")).AsString() != QLatin1String("0") &&
                                rows.Value(QStringLiteral("OwnerID")).AsInt64() == 0;
            if (master && FirstVisibleOccurrence(id, rows.Value(QStringLiteral("Per_Type")).AsString(),
                                                 rows.Value(QStringLiteral("Repeat_Count")).AsInt()) < 0)
                continue;
            AddResultItem(title, id);
        }
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        cxListView1->setUpdatesEnabled(true);
        GuardedModal modal;
        ShowMessage(QString::fromUtf8(e.what()), QString(), TMsgIcon::Warning, mbOK, this);
        return;
    }
    cxProgressBar1->setValue(cxProgressBar1->maximum());
    cxListView1->setUpdatesEnabled(true);
    m_matcher.clear();
    QString found = FoundText;
    found.replace(found.indexOf(QLatin1String("%s")), 2, QString::number(ResultCount()));
    Label1->setText(found);
    QApplication::restoreOverrideCursor();
    cxProgressBar1->setValue(0);
    cxButton3->setEnabled(ResultCount() > 0 && bool(findPrintHandler()));
    if (ResultCount() > 0) {
        cxListView1->setCurrentItem(cxListView1->topLevelItem(0));
        cxListView1->setFocus();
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
    cxButton3->setEnabled(ResultCount() > 0 && bool(findPrintHandler()));
    cxComboBox3->setFocus(); // the text to find is typed at once
}

void TFindFrm::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event); // WA_DeleteOnClose releases it; FindFrm clears with it
}

void TFindFrm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenHelp(HelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFindFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cxListView1) {
        // Enter reaches the list while it has the focus, not the Find button.
        if (event->type() == QEvent::FocusIn) cxButton1->setDefault(false);
        if (event->type() == QEvent::FocusOut) cxButton1->setDefault(true);
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && cxListView1->currentItem()) {
                OpenFindResult(cxListView1->currentItem()->data(0, Qt::UserRole).toLongLong(), TResultAction::Open);
                return true;
            }
        }
    } else if (watched == cxListView1->viewport()) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = cxListView1->indexAt(mouse->position().toPoint());
            const bool onArrow = index.isValid() && index.column() == 1;
            cxListView1->viewport()->setCursor(onArrow ? Qt::PointingHandCursor : Qt::ArrowCursor);
            if (onArrow && event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
                OpenFindResult(cxListView1->topLevelItem(index.row())->data(0, Qt::UserRole).toLongLong(),
                               TResultAction::GoTo);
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
