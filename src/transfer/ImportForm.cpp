/*
 * Runs a modal four-page wizard that brings calendar entries from a delimited text file or another
 * database into the entry database. A text file takes all four pages: it is read into m_preview,
 * its captions are tied to destination fields in m_mapping, and ImportTextRows gets both; a
 * database goes from the first page straight to the results. Reading and importing call back into
 * the form, where keepAnswering processes events, so the busy and stop flags decide what a click
 * or a close may do meanwhile. One table model views m_preview and needs a Reset whenever that is
 * replaced; the other collects result rows and shows them in batches.
 */
#include "transfer/ImportForm.h"

#include "app/frame/StandardException.h"
#include "app/helpers/DialogRows.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "desktop/DesktopWallpaper.h"
#include "platform/core/HugePages.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "store/Databases.h"
#include "store/EntryStoreContext.h"
#include "store/ExportImportDatabases.h"
#include "transfer/ExportText.h"

#include <QAbstractTableModel>
#include <algorithm>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

// The open wizard, or null. RunImportCommand sets it and the form's destructor clears it, so the
// pointer does not outlive the form.
TImportFrm* ImportFrm = nullptr;

namespace {

constexpr int HelpTopicImport = 18;
// The source fields listed on the mapping page at most: a header of millions
// of fields would take minutes to list, and nobody maps from such a list.
constexpr qsizetype MaxListedSources = 1000;
// Mapping lines stand in the order they were made, so a line's row number does not tell its
// destination.
constexpr int DestinationRole = Qt::UserRole + 1; // a mapping line's destination index

// The values double as indexes into kSourceFormats and the format combo, so all three must keep
// the same order.
enum SourceFormat { TextFiles = 0, OwnDatabases = 1, SiblingDatabases = 2 };

struct SourceFormatRow
{
    const char* englishName;
    const char* key; // section "Import and Export"
    const char* suffix;
    const char* pattern; // the picker's
};

// Picked from by combo index: index 1 gives the "*.mrv" pattern. Key and English name are also
// used again by Localize to rewrite the combo's items in place.
constexpr SourceFormatRow kSourceFormats[] = {
    {"Text files", "Format1", " (*.CSV, *.TXT)", "*.txt *.csv"},
    {"Morvanta databases", "Format4", " (*.MRV)", "*.mrv"},
    {"Pellmarch databases", "Format3", " (*.VMD)", "*.vmd"},
};

struct DestinationText
{
    const char* english;
    const char* section;
};

// The order must agree with TImportField: failedRowsReason turns a field into an int and uses it
// to index DestinationNames, which is filled from this table. The English name also serves as the
// translation key.
constexpr DestinationText kDestinations[ImportFieldCount] = {
    {"Title", "Toolbars"}, {"Start", "Common"}, {"End", "Common"}, {"Completion", "Common"}, {"Description", "Common"}};

struct StepText
{
    const char* title;
    const char* key;
    const char* english;
};

// One row for each page with an info box; the results page has none. The title is its own
// translation key, while the longer text has a separate one.
constexpr StepText kSteps[3] = {
    {"Import - Step 1", "Import - Step 1 text (Calendar)", "Please select source format and source file."},
    {"Import - Step 2", "Import - Step 2 text", "If the information is loaded incorrectly, try to change the separator."},
    {"Import - Step 3", "Import - Step 3 text",
     "In order to import, you have to map fields in the \"Source fields\" list to fields in the \"Destination "
     "fields\" list. Please select the source field and the destination field you want to map, and then press "
     "the \"Map\" button."},
};

QString rawUtf8(const char* section, const char* key, const char* english)
{
    return TranslateRaw(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromUtf8(english));
}

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The preview: the file's rows as read, a missing cell shown empty, each cell
// and caption cut to what can be drawn at once (a single cell may be many
// megabytes).
class PreviewModel : public QAbstractTableModel
{
public:
    PreviewModel(const TCsvTable& table, QObject* parent) : QAbstractTableModel(parent), m_table(table) {}
    // The table is swapped from outside, so nothing happens between begin and end. The reset makes
    // the view drop the row and column counts it took from the former table.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : int(m_table.Rows.size());
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : int(m_table.Captions.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        const TCsvRow row = m_table.Rows[size_t(index.row())];
        // columnCount follows the captions, so a row of 3 cells under 5 captions is also asked for
        // columns 3 and 4.
        if (size_t(index.column()) >= row.size()) return {};
        return TImportFrm::ShownText(row[size_t(index.column())]);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_table.Captions.size())
            return TImportFrm::ShownText(m_table.Captions[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    // Refers to the form's m_preview and copies nothing. As a member of the form, that table is
    // destroyed before QObject deletes this model as a child, so the model must not be read by
    // then.
    const TCsvTable& m_table;
};

// Add and SetState work on every row added, while rowCount tells the view only of the first
// `shown`. Rows are only appended, the two vectors grow together, and `shown` moves only in
// Publish.
class ResultsModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;
    QStringList headers{QStringLiteral("Title"), QStringLiteral("State")};
    // Every row added; the list shows the first `shown` of them. A title is
    // kept as given (a share of the import's own text, no copy) and cut for
    // showing when drawn; a state is a number into the few state texts. A
    // large import lists 100,000 rows, and a copy of every title and two
    // texts a row were a good part of its time. In huge pages: a few
    // megabytes touched for the first time are costly page by page.
    std::vector<QString, THugePageAllocator<QString>> titles;
    std::vector<int, THugePageAllocator<int>> states;
    QStringList stateTexts;
    int shown = 0;

    int rowsAdded() const { return int(titles.size()); }
    QString title(int row) const { return TImportFrm::ShownText(titles[size_t(row)]); }
    // The lookup needs no range check because the numbers in `states` come from stateNumber, which
    // returns an index that exists in stateTexts.
    const QString& state(int row) const { return stateTexts[states[size_t(row)]]; }

    // Rows come in unseen (Publish shows them): telling the view of each of
    // many thousand rows on its own would cost more than the import.
    int Add(const QString& title, const QString& state)
    {
        titles.push_back(title);
        states.push_back(stateNumber(state));
        // The returned index stays good for a later SetState, since rows are neither removed nor
        // reordered.
        return rowsAdded() - 1;
    }
    void Publish()
    {
        // With nothing new the range would run backwards, say from 40 to 39, which beginInsertRows
        // does not accept.
        if (shown == rowsAdded()) return;
        beginInsertRows({}, shown, rowsAdded() - 1);
        // Must change between begin and end, as the view compares the counts around them. With 40
        // rows shown and 100 added, rows 40 to 99 are announced and `shown` becomes 100.
        shown = rowsAdded();
        endInsertRows();
    }
    void Reserve(int count)
    {
        // The count is for rows still to come, on top of those present. A negative one is taken as
        // 0, because cast to size_t it would ask for an enormous block.
        titles.reserve(titles.size() + size_t(std::max(count, 0)));
        states.reserve(states.size() + size_t(std::max(count, 0)));
    }
    void SetState(int row, const QString& state)
    {
        // A row number outside the list is ignored.
        if (row < 0 || row >= rowsAdded()) return;
        states[size_t(row)] = stateNumber(state);
        // A row not yet published needs no signal: the view does not know it and will read the
        // current state once it is inserted.
        if (row < shown) emit dataChanged(index(row, 1), index(row, 1));
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : shown; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return index.column() == 0 ? title(index.row()) : state(index.row());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return headers.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    void SetHeaders(const QString& title, const QString& state)
    {
        headers = {title, state};
        emit headerDataChanged(Qt::Horizontal, 0, 1);
    }

private:
    // An import writes two or three different states in all.
    int stateNumber(const QString& state)
    {
        // States are matched by their text. The first "Done" is appended as 0, a following
        // "Failed" as 1, and the next "Done" finds 0 again. Appending keeps the numbers already
        // stored in rows valid.
        const qsizetype known = stateTexts.indexOf(state);
        if (known >= 0) return int(known);
        stateTexts.append(state);
        return int(stateTexts.size() - 1);
    }
};

void setUpGrid(QTableView* grid)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setTextElideMode(Qt::ElideRight);
    grid->verticalHeader()->setVisible(false);
    // Rows of 20 and a header of 23 pixels at 100%, taller where the font needs it.
    grid->verticalHeader()->setDefaultSectionSize(std::max(20, grid->fontMetrics().height() + 4));
    // The style is asked how tall a header section with this sample text would be, since that
    // depends on the font and on the style's own margins. The result counts only when it exceeds
    // 23.
    QStyleOptionHeader sample;
    sample.initFrom(grid->horizontalHeader());
    sample.text = QStringLiteral("Xy");
    const int headerHeight =
        grid->style()->sizeFromContents(QStyle::CT_HeaderSection, &sample, QSize(), grid->horizontalHeader()).height();
    grid->horizontalHeader()->setFixedHeight(std::max(23, headerHeight));
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->horizontalHeader()->setMinimumSectionSize(30);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->setWordWrap(false);
    grid->setStyleSheet(QStringLiteral("QTableView { gridline-color: #A0A0A0; }"));
}

// The framed info box at the foot of steps 1 to 3.
QFrame* infoBox(QLabel*& title, QLabel*& text, const StepText& step, QWidget* parent)
{
    // The two labels are handed back through the reference parameters so that Localize can replace
    // their texts later; the box owns them.
    auto* box = new QFrame(parent);
    box->setFrameShape(QFrame::Box);
    // Without this the frame would not paint the background role set on the next line.
    box->setAutoFillBackground(true);
    box->setBackgroundRole(QPalette::ToolTipBase);
    auto* layout = new QVBoxLayout(box);
    title = new QLabel(QString::fromLatin1(step.title), box);
    QFont font = title->font();
    font.setBold(true);
    font.setUnderline(true);
    title->setFont(font);
    text = new QLabel(QString::fromUtf8(step.english), box);
    text->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(text);
    return box;
}

} // namespace

// Builds the pages with English texts and only then calls Localize, which changes nothing when
// there is no language file, so the English stays as the fallback. The signals are connected after
// the controls are filled: adding the combo items therefore sets off neither applyFormat nor
// applySeparator.
TImportFrm::TImportFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportFrm"));
    setWindowTitle(QStringLiteral("Import"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    NextText = QStringLiteral("Next");
    ImportText = QStringLiteral("Import");
    CloseText = QStringLiteral("Close");
    DoneText = QStringLiteral("Done");
    FailedText = QStringLiteral("Failed");
    for (int i = 0; i < ImportFieldCount; ++i) DestinationNames[i] = QLatin1String(kDestinations[i].english);

    auto* outer = new QVBoxLayout(this);
    stepPages = new QStackedWidget(this);
    outer->addWidget(stepPages, 1);

    // Step 1
    auto* sourcePage = new QWidget(stepPages);
    auto* grid1 = new QGridLayout(sourcePage);
    sourceOptionsLabel = boldLabel(QStringLiteral("Source options:"), sourcePage);
    grid1->addWidget(sourceOptionsLabel, 0, 0, 1, 2);
    QStringList formats;
    for (const SourceFormatRow& row : kSourceFormats)
        formats << QLatin1String(row.englishName) + QLatin1String(row.suffix);
    AddFormatFileRows(grid1, 1, sourcePage, QStringLiteral("Source format:"), formats,
                      QStringLiteral("Source file:"), 360, formatLabel, formatCombo, fileLabel,
                      fileEdit, browseButton);
    grid1->setRowStretch(3, 1);
    grid1->addWidget(infoBox(StepTitles[0], StepTexts[0], kSteps[0], sourcePage), 4, 0, 1, 2);
    // Replaces the text infoBox has just set from kSteps. It is what the first page shows without
    // a language file; with one, Localize overwrites it.
    StepTexts[0]->setText(QStringLiteral("Please select source format, source file and destination database."));
    stepPages->addWidget(sourcePage);

    // Step 2
    auto* previewPage = new QWidget(stepPages);
    auto* layout2 = new QVBoxLayout(previewPage);
    previewLabel = boldLabel(QStringLiteral("Source file preview:"), previewPage);
    layout2->addWidget(previewLabel);
    auto* separatorRow = new QHBoxLayout;
    separatorLabel = new QLabel(QStringLiteral("Fields separator:"), previewPage);
    separatorCombo = new QComboBox(previewPage);
    separatorCombo->setEditable(false);
    // The order is that of the separators array in LoadTextPreview, which is indexed by this
    // combo's current item.
    separatorCombo->addItems({QStringLiteral("  ,  "), QStringLiteral("  ;  "), QStringLiteral("Tab")});
    separatorCombo->setCurrentIndex(0);
    separatorRow->addWidget(separatorLabel);
    separatorRow->addWidget(separatorCombo);
    separatorRow->addStretch(1);
    layout2->addLayout(separatorRow);
    previewGrid = new QTableView(previewPage);
    setUpGrid(previewGrid);
    previewGrid->horizontalHeader()->setDefaultSectionSize(100);
    // Owned by the form through the parent argument: setModel does not take ownership.
    m_previewModel = new PreviewModel(m_preview, this);
    previewGrid->setModel(m_previewModel);
    layout2->addWidget(previewGrid, 1);
    // Shown while the file is read: a large one takes a while.
    auto* readingRow = new QHBoxLayout;
    readingLabel = new QLabel(EnsureColon(EnglishText(TText::ReadingSourceFile)), previewPage);
    readingProgress = new QProgressBar(previewPage);
    readingProgress->setTextVisible(false);
    // CsvReading passes its progress in thousandths, so the value goes to the bar unscaled.
    readingProgress->setRange(0, 1000);
    readingProgress->setValue(0);
    readingRow->addWidget(readingLabel);
    readingRow->addWidget(readingProgress, 1);
    layout2->addLayout(readingRow);
    readingLabel->setVisible(false);
    readingProgress->setVisible(false);
    layout2->addWidget(infoBox(StepTitles[1], StepTexts[1], kSteps[1], previewPage));
    stepPages->addWidget(previewPage);

    // Step 3
    auto* mappingPage = new QWidget(stepPages);
    auto* grid3 = new QGridLayout(mappingPage);
    sourceFieldsLabel = boldLabel(QStringLiteral("Source fields:"), mappingPage);
    destinationFieldsLabel = boldLabel(QStringLiteral("Destination fields:"), mappingPage);
    sourceFieldsList = new QListWidget(mappingPage);
    destinationFieldsList = new QListWidget(mappingPage);
    mapButton = new QPushButton(QStringLiteral("< Map >"), mappingPage);
    mappingList = new QListWidget(mappingPage);
    deleteButton = new QToolButton(mappingPage);
    deleteButton->setText(QStringLiteral("Delete"));
    // The button itself removes the whole selected line, while its arrow opens a menu for taking
    // out a single source.
    deleteButton->setPopupMode(QToolButton::MenuButtonPopup);
    ButtonFieldsMenu = new QMenu(deleteButton);
    ButtonFieldsMenu->setObjectName(QStringLiteral("ButtonFieldsMenu"));
    deleteButton->setMenu(ButtonFieldsMenu);
    clearButton = new QPushButton(QStringLiteral("Clear"), mappingPage);
    grid3->addWidget(sourceFieldsLabel, 0, 0);
    grid3->addWidget(destinationFieldsLabel, 0, 2);
    // Below the sources: how many fields of a very wide file are not listed.
    sourcesNote = new QLabel(mappingPage);
    sourcesNote->setObjectName(QStringLiteral("sourcesNote"));
    sourcesNote->setWordWrap(true);
    sourcesNote->setVisible(false);
    auto* sourceColumn = new QVBoxLayout;
    sourceColumn->addWidget(sourceFieldsList, 1);
    sourceColumn->addWidget(sourcesNote);
    grid3->addLayout(sourceColumn, 1, 0);
    grid3->addWidget(mapButton, 1, 1, Qt::AlignVCenter);
    grid3->addWidget(destinationFieldsList, 1, 2);
    grid3->addWidget(mappingList, 2, 0, 1, 3);
    auto* mappingButtons = new QHBoxLayout;
    mappingButtons->addStretch(1);
    mappingButtons->addWidget(deleteButton);
    mappingButtons->addWidget(clearButton);
    grid3->addLayout(mappingButtons, 3, 0, 1, 3);
    grid3->addWidget(infoBox(StepTitles[2], StepTexts[2], kSteps[2], mappingPage), 4, 0, 1, 3);
    stepPages->addWidget(mappingPage);

    // Step 4
    auto* resultsPage = new QWidget(stepPages);
    auto* layout4 = new QVBoxLayout(resultsPage);
    resultsLabel = boldLabel(QStringLiteral("Results:"), resultsPage);
    layout4->addWidget(resultsLabel);
    resultsGrid = new QTableView(resultsPage);
    setUpGrid(resultsGrid);
    // The form holds both models as their Qt base type because the classes are local to this file.
    // The static_casts elsewhere rely on exactly these objects being stored here.
    m_resultsModel = new ResultsModel(this);
    resultsGrid->setModel(m_resultsModel);
    resultsGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    resultsGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    resultsGrid->horizontalHeader()->resizeSection(1, 80);
    resultsGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout4->addWidget(resultsGrid, 1);
    auto* progressRow = new QHBoxLayout;
    progressLabel = new QLabel(QStringLiteral("Import:"), resultsPage);
    importProgress = new QProgressBar(resultsPage);
    importProgress->setTextVisible(false);
    importProgress->setRange(0, 100);
    importProgress->setValue(0);
    progressRow->addWidget(progressLabel);
    progressRow->addWidget(importProgress, 1);
    layout4->addLayout(progressRow);
    stepPages->addWidget(resultsPage);

    backButton = new QPushButton(QStringLiteral("<<  Back"), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // Back.
    backButton->setAutoDefault(false);
    backButton->setVisible(false);
    // The step's button (Next, Import, Close) takes its text and icon from the step.
    const TOkCancelRow buttons = MakeOkCancelRow(this, QString(), TRowIcons::CancelOnly);
    forwardButton = buttons.Ok;
    cancelButton = buttons.Cancel;
    buttons.Layout->insertWidget(1, backButton); // after the stretch, before the step's button
    outer->addLayout(buttons.Layout);
    resize(560, 440);

    connect(formatCombo, &QComboBox::currentIndexChanged, this, &TImportFrm::applyFormat);
    connect(browseButton, &QToolButton::clicked, this, &TImportFrm::browseFile);
    connect(separatorCombo, &QComboBox::currentIndexChanged, this, &TImportFrm::applySeparator);
    connect(forwardButton, &QPushButton::clicked, this, &TImportFrm::goForward);
    connect(backButton, &QPushButton::clicked, this, &TImportFrm::goBack);
    connect(sourceFieldsList, &QListWidget::itemSelectionChanged, this, &TImportFrm::selectField);
    connect(destinationFieldsList, &QListWidget::itemSelectionChanged, this, &TImportFrm::selectField);
    connect(mappingList, &QListWidget::itemSelectionChanged, this, &TImportFrm::selectMappingLine);
    connect(mapButton, &QPushButton::clicked, this, &TImportFrm::mapField);
    connect(deleteButton, &QToolButton::clicked, this, &TImportFrm::deleteMappingLine);
    connect(ButtonFieldsMenu, &QMenu::aboutToShow, this, &TImportFrm::fillDeleteMenu);
    connect(clearButton, &QPushButton::clicked, this, &TImportFrm::unmapAll);

    // FormCreate
    ApplyLook();
    m_look = LookRegistration(TLookSlot::ImportFrm, [this] { ApplyLook(); });
    Localize();
    // Comes after Localize because it measures DoneText and FailedText in the language in use.
    // Localize also leaves the forward button alone, so the call below is what puts the translated
    // NextText on it.
    fitStateColumn();
    setForwardAsNext();
    ShowStep(1);
}

TImportFrm::~TImportFrm()
{
    // Hidden while the preview's table still exists: hiding a shown window
    // lays out the grid's header, which reads the table.
    hide();
    // Compared first, so that destroying some other instance would not clear the pointer to the
    // current one.
    if (ImportFrm == this) ImportFrm = nullptr;
}

// Gives a one-line form of a text for lists and grids: cut at the first line break or after 200
// characters, with an ellipsis when anything was dropped. The loop ends at index 200, so a cell of
// megabytes costs no more than 201 steps. "ab", a line break and "cd" give "ab" plus the ellipsis;
// 200 characters without a break come back whole, 201 come back as 200 plus the ellipsis.
QString TImportFrm::ShownText(QStringView text)
{
    constexpr qsizetype MaxShown = 200;
    qsizetype end = text.size();
    for (qsizetype i = 0; i < text.size() && i <= MaxShown; ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            end = i;
            break;
        }
    }
    if (end <= MaxShown && end == text.size()) return text.toString();
    return text.left(std::min(end, MaxShown)).toString() + QChar(0x2026); // "..."
}

void TImportFrm::ApplyLook() { ApplyWindowLook(this); }

void TImportFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Running FormShow for those would clear the chosen file in the middle of the
    // wizard.
    if (!event->spontaneous()) FormShow();
}

void TImportFrm::FormShow()
{
    m_modal.Set();
    // Sets button, filter and file field from the selected format, so each opening starts with no
    // file chosen.
    applyFormat();
    if (m_centre) {
        m_centre = false;
        // Settles pending layout work first, so the window has its laid-out size when it is
        // centred.
        layout()->activate();
        CentreWindowOver(this, m_centreOver);
    }
}

// Only notes the wish; FormShow carries it out once at the next opening and then forgets it. The
// window passed here must still exist at that time.
void TImportFrm::CentreOver(QWidget* window)
{
    m_centre = true;
    m_centreOver = window;
}

// While busy this takes two passes. The first call sets the flags and returns with the dialog
// still open; the reader learns of the stop from CsvReading. Once endReading or endImport has
// cleared the busy flag, closeIfAsked calls done again, and that call really closes.
void TImportFrm::done(int result)
{
    // Cancel, Esc and the close box close the wizard whatever it is doing:
    // a reading or an import that runs is stopped first, and the wizard
    // closes as soon as it has stopped (an import after its message of what
    // came in).
    if (m_importing || m_reading) {
        m_stopRequested = true;
        m_closeRequested = true;
        return;
    }
    m_closeRequested = false;
    FormClose();
    QDialog::done(result);
}

// Has to be called after the busy flag is cleared: before that, done would merely set its flags
// again and the window would stay open.
void TImportFrm::closeIfAsked()
{
    if (m_closeRequested) done(QDialog::Rejected);
}

// The counterpart of FormShow: m_modal, set there, is cleared here, and the mapping is dropped
// with it.
void TImportFrm::FormClose()
{
    ClearFieldMapping();
    m_modal.Clear();
}

void TImportFrm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenHelp(HelpTopicImport);
        return;
    }
    // The other keys must reach QDialog, which turns Esc into a rejection and so into a call of
    // done.
    QDialog::keyPressEvent(event);
}

// Rewrites the texts of controls that already exist. The forward button is not among them: new
// values of NextText and ImportText appear on it only after setForwardAsNext or
// setForwardAsImport.
void TImportFrm::Localize()
{
    if (!LanguageFile()) return;
    const QString import = rawUtf8("Toolbars", "Import", "Import");
    setWindowTitle(import);
    NextText = rawUtf8("Buttons", "Next", "Next");
    ImportText = import;
    CloseText = rawUtf8("Buttons", "Close", "Close");
    DoneText = rawUtf8("Import and Export", "Done", "Done");
    FailedText = rawUtf8("Import and Export", "Failed", "Failed");
    for (int i = 0; i < ImportFieldCount; ++i)
        DestinationNames[i] = rawUtf8(kDestinations[i].section, kDestinations[i].english, kDestinations[i].english);
    backButton->setText(QStringLiteral("<<  ") + rawUtf8("Buttons", "Back", "Back"));
    cancelButton->setText(Step() == 4 ? CloseText : rawUtf8("Buttons", "Cancel", "Cancel"));
    sourceOptionsLabel->setText(EnsureColon(rawUtf8("Import and Export", "Source options", "Source options")));
    formatLabel->setText(EnsureColon(rawUtf8("Import and Export", "Source format", "Source format")));
    fileLabel->setText(EnsureColon(rawUtf8("Import and Export", "Source file", "Source file")));
    previewLabel->setText(EnsureColon(rawUtf8("Import and Export", "Source file preview", "Source file preview")));
    sourceFieldsLabel->setText(EnsureColon(rawUtf8("Import and Export", "Source fields", "Source fields")));
    destinationFieldsLabel->setText(EnsureColon(rawUtf8("Import and Export", "Destination fields", "Destination fields")));
    resultsLabel->setText(EnsureColon(rawUtf8("Import and Export", "Results", "Results")));
    separatorLabel->setText(EnsureColon(rawUtf8("Contacts Fields Tools", "Fields separator", "Fields separator")));
    readingLabel->setText(EnsureColon(TranslateRaw(TText::ReadingSourceFile)));
    {
        const QSignalBlocker block(formatCombo); // the chosen item stays chosen
        for (int i = 0; i < formatCombo->count(); ++i)
            formatCombo->setItemText(
                i, rawUtf8("Import and Export", kSourceFormats[i].key, kSourceFormats[i].englishName) +
                       QLatin1String(kSourceFormats[i].suffix));
    }
    for (int i = 0; i < 3; ++i) {
        StepTitles[i]->setText(rawUtf8("Import and Export", kSteps[i].title, kSteps[i].title));
        StepTexts[i]->setText(rawUtf8("Import and Export", kSteps[i].key, kSteps[i].english));
    }
    mapButton->setText(QStringLiteral("< ") + rawUtf8("Buttons", "Map", "Map") + QStringLiteral(" >"));
    deleteButton->setText(rawUtf8("Toolbars", "Delete", "Delete"));
    clearButton->setText(rawUtf8("Buttons", "Clear", "Clear"));
    static_cast<ResultsModel*>(m_resultsModel)
        ->SetHeaders(rawUtf8("Toolbars", "Title", "Title"), rawUtf8("Databases", "State", "State"));
    progressLabel->setText(EnsureColon(ImportText));
    // On this page the destination list already holds copies of the names, so its items are
    // rewritten. On the way to the page goForward fills the list from DestinationNames anyway.
    if (Step() == 3) refreshDestinations();
}

void TImportFrm::fitStateColumn()
{
    // The design width, or what the caption and the two states need in the
    // language in use; the title column takes the rest.
    constexpr int StateDesignWidth = 80;
    QHeaderView* header = resultsGrid->horizontalHeader();
    const QFontMetrics metrics(resultsGrid->font());
    // The style's margin plus one pixel, on both sides of the text: a margin of 3 gives 2 * (3 +
    // 1) = 8 pixels.
    const int cellMargins = 2 * (resultsGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, resultsGrid) + 1);
    // For example, a caption needing 60 pixels, a done text of 40 + 8 and a failed text of 90 + 8
    // give 98, which beats the design width of 80.
    const int width = std::max({StateDesignWidth, header->sectionSizeHint(1),
                                metrics.horizontalAdvance(DoneText) + cellMargins,
                                metrics.horizontalAdvance(FailedText) + cellMargins});
    header->resizeSection(1, width);
}

// Each step's caller puts the focus on the step's first control: left where
// it was, it falls from the hidden page onto Cancel, and Enter then cancels.
void TImportFrm::ShowStep(int step) { stepPages->setCurrentIndex(std::clamp(step, 1, 4) - 1); }

int TImportFrm::Step() const { return stepPages->currentIndex() + 1; }

void TImportFrm::setForwardAsNext()
{
    forwardButton->setIcon(QIcon());
    forwardButton->setText(NextText + QStringLiteral("  >>"));
}

void TImportFrm::setForwardAsImport()
{
    forwardButton->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    forwardButton->setText(ImportText);
}

// Databases skip preview and mapping, so for them the first page's button already reads as the
// import itself. Runs on each change of format and at each opening.
void TImportFrm::applyFormat()
{
    // A combo with nothing selected reports -1, which is taken as the first format.
    const int format = std::clamp(formatCombo->currentIndex(), 0, 2);
    if (format == TextFiles)
        setForwardAsNext();
    else
        setForwardAsImport();
    // For text files in English this gives "Text files (*.CSV, *.TXT) (*.txt *.csv)": the first
    // bracket belongs to the item's caption, the last one holds the patterns.
    m_filter = formatCombo->itemText(format) + QStringLiteral(" (") + QLatin1String(kSourceFormats[format].pattern) +
               QLatin1Char(')');
    // The path was picked under the former format's filter; kept, it would be opened as the wrong
    // kind of file.
    fileEdit->clear();
}

void TImportFrm::browseFile()
{
    // The picker does not close on a name that does not exist.
    const QString path = PromptOpenFileName(this, QString(), fileEdit->text(), m_filter);
    // A cancelled picker leaves the field as it was, so an earlier choice survives.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    fileEdit->setText(path);
}

// The one handler behind both Next and Import. Without an existing file it opens the picker and
// waits for another press; a database is imported at once; for a text file the current step
// decides. The file is checked on every press, on later steps too.
void TImportFrm::goForward()
{
    const QString path = fileEdit->text();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        browseFile();
        return;
    }
    const int format = std::clamp(formatCombo->currentIndex(), 0, 2);
    if (format != TextFiles) {
        ImportFromDatabase();
        return;
    }
    switch (Step()) {
    case 1:
        ShowStep(2);
        backButton->setVisible(true);
        // Lets the new page appear before the reading begins, as a large file keeps the window
        // busy.
        QApplication::processEvents();
        LoadTextPreview();
        if (Step() == 2) separatorCombo->setFocus();
        break;
    case 2: {
        // The page may be entered a second time after Back, perhaps with another separator.
        // Without this the lists would fill up twice and mappings to the former captions would
        // remain.
        ClearFieldMapping();
        ShowStep(3);
        const qsizetype listed = std::min(m_preview.Captions.size(), MaxListedSources);
        for (qsizetype i = 0; i < listed; ++i) addSourceItem(m_preview.Captions[i]);
        // A file with 1,200 captions lists 1,000, and the note then names the 200 left out.
        // Unlisted fields cannot be mapped.
        const qsizetype unlisted = m_preview.Captions.size() - listed;
        sourcesNote->setText(unlisted > 0 ? MessageText(TText::ImportFieldsNotListed, QString::number(unlisted),
                                                        QString::number(listed))
                                          : QString());
        sourcesNote->setVisible(unlisted > 0);
        // The items are added in table order because mapField takes the selected row number as the
        // index into m_mapping.
        for (int i = 0; i < ImportFieldCount; ++i) destinationFieldsList->addItem(DestinationNames[i]);
        if (sourceFieldsList->count() > 0) sourceFieldsList->setCurrentRow(0);
        destinationFieldsList->setCurrentRow(0);
        updateMappingButtons();
        setForwardAsImport();
        sourceFieldsList->setFocus();
        break;
    }
    case 3:
        // Refused only when both are unmapped; either one is enough to go on.
        if (m_mapping[size_t(TImportField::Start)].isEmpty() && m_mapping[size_t(TImportField::End)].isEmpty()) {
            ShowMessage(MessageText(QStringLiteral("Import message1"),
                                    QStringLiteral("\"Start\" and \"End\" fields are required and cannot be empty. "
                                                   "Please map these fields.")),
                        QString(), TMsgIcon::Warning);
            return;
        }
        enterResultsStep();
        ImportFromText();
        break;
    default: break;
    }
}

// Steps 1 and 2 share the Next caption for text files, so the forward button is reset only when
// leaving step 3. The mapping is not cleared here but when step 3 is entered again. Step 4 has no
// way back, as enterResultsStep hides the button.
void TImportFrm::goBack()
{
    if (Step() == 2) {
        ShowStep(1);
        backButton->setVisible(false);
        fileEdit->setFocus();
    } else if (Step() == 3) {
        ShowStep(2);
        setForwardAsNext();
        separatorCombo->setFocus();
    }
}

void TImportFrm::enterResultsStep()
{
    ShowStep(4);
    forwardButton->setVisible(false);
    backButton->setVisible(false);
    // Close is the resting text of this page: beginImport turns it into Cancel while rows come in,
    // and endImport puts it back.
    cancelButton->setText(CloseText);
    QApplication::processEvents();
}

void TImportFrm::applySeparator()
{
    // Events are processed during a reading, so a change of separator arriving then must not start
    // a second reading inside the first. On other pages the choice simply waits for the next visit
    // to step 2.
    if (Step() == 2 && !m_reading) LoadTextPreview();
}

void TImportFrm::LoadTextPreview()
{
    static const QChar separators[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    const QChar separator = separators[std::clamp(separatorCombo->currentIndex(), 0, 2)];
    // Emptied before reading, so a stopped or failed attempt leaves no rows split by the former
    // separator. The model is reset at once, before any event can make the grid ask for rows that
    // are gone.
    m_preview = {};
    static_cast<PreviewModel*>(m_previewModel)->Reset();
    std::optional<TCsvTable> read;
    beginReading();
    try {
        read = ReadCsvFile(fileEdit->text(), separator, AnsiCodePage(), *this);
    } catch (const std::exception& e) {
        // Ends the busy state before the message appears: the controls work again, and a close
        // request is no longer put off.
        endReading();
        ShowException(e);
        closeIfAsked();
        return;
    }
    endReading();
    // A stopped reading leaves the preview empty.
    if (read) m_preview = std::move(*read);
    // The second reset is needed because the table has been replaced since the first; without it
    // the grid would stay empty.
    static_cast<PreviewModel*>(m_previewModel)->Reset();
    closeIfAsked();
}

void TImportFrm::beginReading()
{
    m_reading = true;
    m_stopRequested = false;
    // With no valid start time the first CsvReading call processes events right away, so the bar
    // appears without waiting out the interval.
    m_sinceAnswered.invalidate();
    readingProgress->setValue(0);
    readingLabel->setVisible(true);
    readingProgress->setVisible(true);
    // Clicks are handled while the file is read, and Next would go on to the mapping with an empty
    // preview. Cancel stays enabled, as it is the way to stop.
    forwardButton->setEnabled(false);
    backButton->setEnabled(false);
    separatorCombo->setEnabled(false);
}

// Runs after success, stop and failure alike. m_closeRequested is deliberately left alone, since
// closeIfAsked reads it afterwards.
void TImportFrm::endReading()
{
    m_reading = false;
    m_stopRequested = false;
    readingLabel->setVisible(false);
    readingProgress->setVisible(false);
    forwardButton->setEnabled(true);
    backButton->setEnabled(true);
    separatorCombo->setEnabled(true);
}

bool TImportFrm::CsvReading(int permille)
{
    readingProgress->setValue(permille);
    // Events are processed before the flag is read, so a Cancel handled in this very call already
    // makes it return false and ends the reading.
    keepAnswering();
    return !m_stopRequested;
}

// --- Mapping -------------------------------------------------------------------

void TImportFrm::addSourceItem(const QString& caption)
{
    // The item shows a shortened text but carries the full caption in its data. Two long captions
    // can look the same once cut, and the mapping needs the exact one.
    auto* item = new QListWidgetItem(ShownText(caption), sourceFieldsList);
    item->setData(Qt::UserRole, caption);
}

QString TImportFrm::caption(const QListWidgetItem* item) { return item->data(Qt::UserRole).toString(); }

void TImportFrm::updateMappingButtons()
{
    // A list can have a current item that is not selected, so both are asked for; mapField and
    // deleteMappingLine make the same test.
    mapButton->setEnabled(sourceFieldsList->currentItem() && sourceFieldsList->currentItem()->isSelected() &&
                          destinationFieldsList->currentItem() && destinationFieldsList->currentItem()->isSelected());
    deleteButton->setEnabled(mappingList->currentItem() && mappingList->currentItem()->isSelected());
    clearButton->setEnabled(mappingList->count() > 0);
}

void TImportFrm::selectField() { updateMappingButtons(); }

void TImportFrm::selectMappingLine() { updateMappingButtons(); }

// A destination with a source mapped shows bold.
void TImportFrm::refreshDestinations()
{
    // The list is empty until step 3 is first entered, and then there is nothing to do.
    for (int i = 0; i < destinationFieldsList->count() && i < ImportFieldCount; ++i) {
        QListWidgetItem* item = destinationFieldsList->item(i);
        QFont font = destinationFieldsList->font();
        font.setBold(!m_mapping[size_t(i)].isEmpty());
        item->setFont(font);
        item->setText(DestinationNames[i]);
    }
}

// With the sources "Subject" and "Place" mapped to the first destination, this gives "Title =
// Subject, Place".
QString TImportFrm::mappingLineText(int destination) const
{
    QStringList shown;
    for (const QString& source : m_mapping[size_t(destination)]) shown << ShownText(source);
    return DestinationNames[destination] + QStringLiteral(" = ") + shown.join(QStringLiteral(", "));
}

// Keeps at most one line for each destination: found by its stored index, it is created for the
// first source, rewritten for further ones and removed with the last.
void TImportFrm::setMappingLine(int destination)
{
    const QStringList& sources = m_mapping[size_t(destination)];
    QListWidgetItem* line = nullptr;
    for (int i = 0; i < mappingList->count(); ++i)
        if (mappingList->item(i)->data(DestinationRole).toInt() == destination) line = mappingList->item(i);
    if (sources.isEmpty()) {
        // Destroying a list item also takes it out of its list, and deleting a null pointer does
        // nothing, so a destination that had no line needs no test.
        delete line;
        return;
    }
    const QString text = mappingLineText(destination);
    if (!line) {
        line = new QListWidgetItem(text, mappingList);
        line->setData(DestinationRole, destination);
    } else {
        line->setText(text);
    }
}

// Moves the selected source out of the list into the destination's mapping, so one source item
// cannot be mapped twice. A destination may collect several sources; they keep the order in which
// they were added.
void TImportFrm::mapField()
{
    QListWidgetItem* source = sourceFieldsList->currentItem();
    const int destination = destinationFieldsList->currentRow();
    if (!source || !source->isSelected() || destination < 0 || destination >= ImportFieldCount) return;
    // The caption is read here because the item holding it is deleted below.
    m_mapping[size_t(destination)].append(caption(source));
    setMappingLine(destination);
    delete source;
    if (sourceFieldsList->count() > 0) sourceFieldsList->setCurrentRow(0);
    updateMappingButtons();
    refreshDestinations();
}

void TImportFrm::deleteMappingLine()
{
    QListWidgetItem* line = mappingList->currentItem();
    if (!line || !line->isSelected()) return;
    const int destination = line->data(DestinationRole).toInt();
    // The sources go to the end of the source list, not back to their former places.
    for (const QString& source : m_mapping[size_t(destination)]) addSourceItem(source);
    m_mapping[size_t(destination)].clear();
    delete line;
    if (mappingList->count() > 0) mappingList->setCurrentRow(0);
    updateMappingButtons();
    refreshDestinations();
}

void TImportFrm::fillDeleteMenu()
{
    // Rebuilt at each opening, because the entries depend on the line selected at that moment.
    ButtonFieldsMenu->clear();
    QListWidgetItem* line = mappingList->currentItem();
    if (!line || !line->isSelected()) return;
    const int destination = line->data(DestinationRole).toInt();
    for (const QString& source : m_mapping[size_t(destination)]) {
        QAction* item = ButtonFieldsMenu->addAction(ShownText(source));
        // The source is captured by value: the command runs after this loop has ended, and it
        // removes that very string from m_mapping, which would leave a reference dangling.
        OnCommand(item, this, [this, source] { RemoveMappedSource(source); });
    }
}

void TImportFrm::RemoveMappedSource(const QString& source)
{
    QListWidgetItem* line = mappingList->currentItem();
    if (!line) return;
    const int destination = line->data(DestinationRole).toInt();
    // Takes out one match only, so of two equal captions mapped to the same destination the other
    // stays.
    if (!m_mapping[size_t(destination)].removeOne(source)) return;
    addSourceItem(source);
    // Deletes the line when this was its last source, so `line` must not be used from here on.
    setMappingLine(destination);
    updateMappingButtons();
    refreshDestinations();
}

// Going through the lines is enough to reach every mapping, because setMappingLine keeps a line
// for each destination that has sources. The lines are cleared after the loop, which still reads
// their stored indexes.
void TImportFrm::unmapAll()
{
    for (int i = 0; i < mappingList->count(); ++i) {
        const int destination = mappingList->item(i)->data(DestinationRole).toInt();
        for (const QString& source : m_mapping[size_t(destination)]) addSourceItem(source);
        m_mapping[size_t(destination)].clear();
    }
    mappingList->clear();
    updateMappingButtons();
    refreshDestinations();
}

// Unlike unmapAll this does not return mapped sources to the list: goForward fills the lists anew
// after it.
void TImportFrm::ClearFieldMapping()
{
    sourceFieldsList->clear();
    mappingList->clear();
    destinationFieldsList->clear();
    for (QStringList& sources : m_mapping) sources.clear();
}

// --- Importing ---------------------------------------------------------------------

QList<QPair<QString, QString>> TImportFrm::Results() const
{
    const auto* model = static_cast<const ResultsModel*>(m_resultsModel);
    QList<QPair<QString, QString>> rows;
    rows.reserve(model->rowsAdded());
    // Goes by rowsAdded and not by rowCount, so rows not yet published are included. The titles
    // come out shortened, as the grid shows them.
    for (int row = 0; row < model->rowsAdded(); ++row) rows.append({model->title(row), model->state(row)});
    return rows;
}

int TImportFrm::AddResult(const QString& title, const QString& state)
{
    // The newest row is made current whenever the window answers (and at
    // the end): moving to each of many thousand rows would cost more than
    // the import.
    auto* model = static_cast<ResultsModel*>(m_resultsModel);
    const int row = model->Add(title, state);
    // Outside an import nothing else would publish the row, so it is shown at once; during one,
    // showImportProgress does it in batches.
    if (!m_importing) {
        model->Publish();
        resultsGrid->setCurrentIndex(m_resultsModel->index(row, 0));
    }
    return row;
}

void TImportFrm::SetResultState(int row, const QString& state)
{
    static_cast<ResultsModel*>(m_resultsModel)->SetState(row, state);
}

void TImportFrm::SetMaximum(int maximum)
{
    m_position = 0;
    // A negative maximum is taken as 0.
    importProgress->setRange(0, std::max(maximum, 0));
    importProgress->setValue(0);
    importProgress->repaint();
}

void TImportFrm::SetPosition(int position)
{
    // The upper limit is the bar's own maximum, so SetMaximum has to come first: with a maximum of
    // 50, position 60 becomes 50.
    m_position = std::clamp(position, 0, importProgress->maximum());
    // While importing, the bar moves when the window answers: a repaint for
    // every step it visibly makes would cost more than the rows.
    if (!m_importing) importProgress->setValue(m_position);
    keepAnswering();
}

void TImportFrm::keepAnswering()
{
    // Often enough to feel at once, seldom enough to cost nothing per row.
    // The first row answers at once, so a stop can come before much is done.
    constexpr qint64 AnswerEveryMs = 50;
    // Outside a reading or an import this does nothing. If events were last handled at 0 ms, calls
    // at 20 and 45 ms return here and one at 50 ms goes on.
    if (!(m_importing || m_reading) || (m_sinceAnswered.isValid() && m_sinceAnswered.elapsed() < AnswerEveryMs)) return;
    // Bar and rows are brought up to date before the events are processed, so that the same round
    // can paint them.
    if (m_importing) showImportProgress();
    QApplication::processEvents();
    // Started after the events, so time spent handling them does not eat into the interval.
    m_sinceAnswered.start();
}

void TImportFrm::beginImport()
{
    // From here on AddResult and SetPosition only store what they get; showing it is left to
    // keepAnswering.
    m_importing = true;
    m_stopRequested = false;
    m_sinceAnswered.invalidate();
    cancelButton->setText(rawUtf8("Buttons", "Cancel", "Cancel"));
}

void TImportFrm::endImport()
{
    m_importing = false;
    cancelButton->setText(CloseText);
    // Shows the rows and the position that arrived since the last answer; without it the tail of
    // the list would be missing.
    showImportProgress();
}

void TImportFrm::showImportProgress()
{
    importProgress->setValue(m_position);
    static_cast<ResultsModel*>(m_resultsModel)->Publish();
    // An import without rows has no last row to move to.
    if (m_resultsModel->rowCount() > 0)
        resultsGrid->setCurrentIndex(m_resultsModel->index(m_resultsModel->rowCount() - 1, 0));
}

// The stored value, because the bar lags behind it while an import runs.
int TImportFrm::Position() const { return m_position; }

int TImportFrm::Maximum() const { return importProgress->maximum(); }

// With a list of the written entries the store is given just those; with null it reloads without
// one. Without DatabasesDM only the wallpaper is rebuilt.
void TImportFrm::reloadAfterImport(const TAppendedEntries* appended)
{
    if (DatabasesDM) {
        if (appended)
            DatabasesDM->ReloadCalendarEntries(*appended);
        else
            DatabasesDM->ReloadCalendarEntries();
    }
    BuildDesktopWallpaper(GetBackgroundPicturePath(false), true, false);
}

void TImportFrm::finishImport(const TImportOutcome& outcome, const QString& failedRowsReason)
{
    importProgress->setValue(importProgress->maximum());
    importProgress->repaint();
    // Success is claimed only when every row came in.
    const QString summary =
        MessageText(TText::ImportSummary, QString::number(outcome.Imported), QString::number(outcome.Failed));
    // Picks one of three messages: stopped, completed, or the bare summary when rows failed. For 8
    // rows imported and 2 failed without a stop, the text is the summary followed by the reason,
    // if there is one, with a warning icon.
    const bool complete = !outcome.Cancelled && outcome.Failed == 0;
    QString text = summary;
    if (outcome.Cancelled)
        text = MessageText(TText::ImportStopped) + QStringLiteral("\n\n") + summary;
    else if (complete)
        text = MessageText(TText::OperationCompleted) + QStringLiteral("\n\n") + summary;
    if (outcome.Failed > 0 && !failedRowsReason.isEmpty()) text += QStringLiteral("\n\n") + failedRowsReason;
    ShowMessage(text, QString(), complete ? TMsgIcon::Information : TMsgIcon::Warning);
    // The bar stays full while the message is open and goes back to 0 afterwards.
    importProgress->setValue(0);
    importProgress->repaint();
}

// An exception_ptr can be looked into only by throwing it again. It must not be null here, which
// both callers make sure of by testing outcome.Error first.
void TImportFrm::showFailure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
    }
}

static TImportTexts importTexts(const TImportFrm& form)
{
    TImportTexts texts;
    texts.Done = form.DoneText;
    texts.Failed = form.FailedText;
    texts.Untitled = EntryUntitledText();
    return texts;
}

// Works in a fixed order: import, leave the busy state, free the preview, reload, report, then
// close if that was asked for meanwhile. The report comes before the closing because
// failedRowsReason reads m_mapping, which FormClose clears.
void TImportFrm::ImportFromText()
{
    TImportOutcome outcome;
    // A text file's rows are listed one each.
    static_cast<ResultsModel*>(m_resultsModel)->Reserve(int(m_preview.Rows.size()));
    // What the import writes, for the reload: the store takes those rows as
    // they were written instead of reading them all back.
    TAppendedEntries appended;
    beginImport();
    try {
        outcome = ImportTextRows(EntryDatabase(), m_preview, m_mapping, importTexts(*this), this, this,
                                 SystemLocale(), &appended);
    } catch (...) {
        // Kept instead of shown here, so that the busy state ends and the entries are reloaded on
        // failure as well as on success.
        outcome.Error = std::current_exception();
        appended.clear(); // what is in the file is not known: it is read
    }
    endImport();
    // The file's rows are not shown again (the wizard only closes from
    // here): their memory goes back before the entries are loaded anew,
    // which then reuse it.
    m_preview = {};
    static_cast<PreviewModel*>(m_previewModel)->Reset();
    // The rows committed before a failure are in the calendar: the entry
    // store shows them, but nothing claims success.
    reloadAfterImport(&appended);
    if (outcome.Error)
        showFailure(outcome.Error);
    else
        finishImport(outcome, failedRowsReason());
    closeIfAsked();
}

QString TImportFrm::failedRowsReason() const
{
    // The rows of a text file fail only for want of a date: the message names
    // the fields the dates were looked for in, as the mapping lines show
    // them (so an unmapped End shows by its absence), and the form expected.
    QStringList mapped;
    for (const TImportField field : {TImportField::Start, TImportField::End})
        if (!m_mapping[size_t(field)].isEmpty()) mapped << mappingLineText(int(field));
    // Gives 31 December 2016, 10:00. A day of 31 cannot be taken for a month, so the sample shows
    // which of the two comes first.
    const TDateTime sample = TDateTime::FromQDate(QDate(2016, 12, 31)).AddMs(10 * TDateTime::MsPerHour);
    return MessageText(TText::ImportRowsWithoutDate, mapped.join(QStringLiteral("; ")), ExportDateTimeText(sample));
}

void TImportFrm::ImportFromDatabase()
{
    TDatabasesEx* module = CreateDatabasesEx();
    const QString path = fileEdit->text();
    const bool opened = formatCombo->currentIndex() == SiblingDatabases ? module->OpenExternalDatabaseWithPassword(path)
                                                                         : module->OpenExternalDatabase(path);
    // A database that does not open leaves the wizard on its first page with the path still in the
    // field, so another choice can be made.
    if (!opened) return;
    enterResultsStep();

    TImportOutcome outcome;
    beginImport();
    try {
        outcome = ImportDatabaseRows(module->ADOConnectionVMD(), EntryDatabase(), QFileInfo(path).fileName(),
                                     importTexts(*this), this, this);
    } catch (...) {
        // As for text files, the error waits until the busy state has ended and the source has
        // been closed.
        outcome.Error = std::current_exception();
    }
    endImport();
    // Skipped when the source turned out to have no rows. The constructor's range of 100 counts
    // here too, so a failure before SetMaximum still reloads. There is no list of written entries
    // on this path, so the reload is called without one.
    if (importProgress->maximum() > 0 || outcome.Imported > 0) reloadAfterImport();
    // Closed before the report, so the source is not held open while the message waits for an
    // answer.
    module->CloseExternalDatabase();
    if (outcome.Error)
        showFailure(outcome.Error);
    else
        finishImport(outcome);
    closeIfAsked();
}

void RunImportCommand(QWidget* mainWindow)
{
    if (IDayPopupWindow* popup = EntryViews().DayPopup) popup->ClosePopup();
    CreateDatabasesEx();
    if (!ImportFrm) ImportFrm = new TImportFrm(mainWindow);
    TImportFrm* dialog = ImportFrm;
    // With the main window hidden or absent there is nothing to centre over, and null is passed.
    dialog->CentreOver(mainWindow && mainWindow->isVisible() ? mainWindow : nullptr);
    dialog->ShowStep(1);
    dialog->exec();
    // The window is released on close.
    delete dialog;
    // Comes after the form is gone, since ImportFromDatabase works through what CreateDatabasesEx
    // returns.
    FreeDatabasesEx();
}
