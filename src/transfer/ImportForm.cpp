#include "transfer/ImportForm.h"

#include "app/frame/StandardException.h"
#include "app/helpers/DialogRows.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "desktop/DesktopWallpaper.h"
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
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TImportFrm* ImportFrm = nullptr;

namespace {

constexpr int HelpTopicImport = 18;
constexpr int DestinationRole = Qt::UserRole + 1; // a mapping line's destination index

enum SourceFormat { TextFiles = 0, OwnDatabases = 1, SiblingDatabases = 2 };

struct FormatRow
{
    const char* englishName;
    const char* key; // section "Import and Export"
    const char* suffix;
    const char* pattern; // the picker's
};

constexpr FormatRow kFormats[] = {
    {"Text files", "Format1", " (*.CSV, *.TXT)", "*.txt *.csv"},
    {"Morvanta databases", "Format4", " (*.MRV)", "*.mrv"},
    {"Pellmarch databases", "Format3", " (*.VMD)", "*.vmd"},
};

struct DestinationText
{
    const char* english;
    const char* section;
};

constexpr DestinationText kDestinations[ImportFieldCount] = {
    {"Title", "Toolbars"}, {"Start", "Common"}, {"End", "Common"}, {"Completion", "Common"}, {"Description", "Common"}};

struct StepText
{
    const char* title;
    const char* key;
    const char* english;
};

constexpr StepText kSteps[3] = {
    {"Import - Step 1", "Import - Step 1 text (Calendar)", "Please select source format and source file."},
    {"Import - Step 2", "Import - Step 2 text", "If the information is loaded incorrectly, try to change the separator."},
    {"Import - Step 3", "Import - Step 3 text",
     "In order to import, you have to map fields in the \"Source fields\" list to fields in the \"Destination "
     "fields\" list. Please select the source field and the destination field you want to map, and then press "
     "the \"Map\" button."},
};

QString raw(const char* section, const char* key, const char* english)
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

// The preview: the file's rows as read, a missing cell shown empty.
class PreviewModel : public QAbstractTableModel
{
public:
    PreviewModel(const TCsvTable& table, QObject* parent) : QAbstractTableModel(parent), m_table(table) {}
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
        const TCsvRow& row = m_table.Rows[size_t(index.row())];
        if (size_t(index.column()) >= row.size() || !row[size_t(index.column())]) return {};
        return *row[size_t(index.column())];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_table.Captions.size())
            return m_table.Captions[section];
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    const TCsvTable& m_table;
};

class ResultsModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;
    QStringList headers{QStringLiteral("Title"), QStringLiteral("State")};
    QList<QPair<QString, QString>> rows;

    int Add(const QString& title, const QString& state)
    {
        beginInsertRows({}, int(rows.size()), int(rows.size()));
        rows.append({title, state});
        endInsertRows();
        return int(rows.size()) - 1;
    }
    void SetState(int row, const QString& state)
    {
        if (row < 0 || row >= rows.size()) return;
        rows[row].second = state;
        emit dataChanged(index(row, 1), index(row, 1));
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        const auto& row = rows[index.row()];
        return index.column() == 0 ? row.first : row.second;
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
};

void setUpGrid(QTableView* grid)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setTextElideMode(Qt::ElideRight);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setFixedHeight(23);
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->horizontalHeader()->setMinimumSectionSize(30);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->setWordWrap(false);
    grid->setStyleSheet(QStringLiteral("QTableView { gridline-color: #A0A0A0; }"));
}

// The framed info box at the foot of steps 1 to 3.
QFrame* infoBox(QLabel*& title, QLabel*& text, const StepText& step, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setFrameShape(QFrame::Box);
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
    cxPageControl1 = new QStackedWidget(this);
    outer->addWidget(cxPageControl1, 1);

    // Step 1
    auto* page1 = new QWidget(cxPageControl1);
    auto* grid1 = new QGridLayout(page1);
    Label4 = boldLabel(QStringLiteral("Source options:"), page1);
    grid1->addWidget(Label4, 0, 0, 1, 2);
    Label1 = new QLabel(QStringLiteral("Source format:"), page1);
    cxComboBox1 = new QComboBox(page1);
    cxComboBox1->setEditable(false);
    for (const FormatRow& row : kFormats) cxComboBox1->addItem(QLatin1String(row.englishName) + QLatin1String(row.suffix));
    cxComboBox1->setCurrentIndex(0);
    Label1->setBuddy(cxComboBox1);
    grid1->addWidget(Label1, 1, 0);
    grid1->addWidget(cxComboBox1, 1, 1);
    Label2 = new QLabel(QStringLiteral("Source file:"), page1);
    const TFileBox fileBox = MakeFileBox(page1, 360);
    cxButtonEdit1 = fileBox.Edit;
    cxButtonEdit1Button = fileBox.Button;
    Label2->setBuddy(cxButtonEdit1);
    grid1->addWidget(Label2, 2, 0);
    grid1->addLayout(fileBox.Layout, 2, 1);
    grid1->setRowStretch(3, 1);
    grid1->addWidget(infoBox(StepTitles[0], StepTexts[0], kSteps[0], page1), 4, 0, 1, 2);
    StepTexts[0]->setText(QStringLiteral("Please select source format, source file and destination database."));
    cxPageControl1->addWidget(page1);

    // Step 2
    auto* page2 = new QWidget(cxPageControl1);
    auto* layout2 = new QVBoxLayout(page2);
    Label10 = boldLabel(QStringLiteral("Source file preview:"), page2);
    layout2->addWidget(Label10);
    auto* separatorRow = new QHBoxLayout;
    Label11 = new QLabel(QStringLiteral("Fields separator:"), page2);
    cxComboBox3 = new QComboBox(page2);
    cxComboBox3->setEditable(false);
    cxComboBox3->addItems({QStringLiteral("  ,  "), QStringLiteral("  ;  "), QStringLiteral("Tab")});
    cxComboBox3->setCurrentIndex(0);
    separatorRow->addWidget(Label11);
    separatorRow->addWidget(cxComboBox3);
    separatorRow->addStretch(1);
    layout2->addLayout(separatorRow);
    tvRecords = new QTableView(page2);
    setUpGrid(tvRecords);
    tvRecords->horizontalHeader()->setDefaultSectionSize(100);
    m_previewModel = new PreviewModel(m_preview, this);
    tvRecords->setModel(m_previewModel);
    layout2->addWidget(tvRecords, 1);
    layout2->addWidget(infoBox(StepTitles[1], StepTexts[1], kSteps[1], page2));
    cxPageControl1->addWidget(page2);

    // Step 3
    auto* page3 = new QWidget(cxPageControl1);
    auto* grid3 = new QGridLayout(page3);
    Label14 = boldLabel(QStringLiteral("Source fields:"), page3);
    Label15 = boldLabel(QStringLiteral("Destination fields:"), page3);
    cxListBox1 = new QListWidget(page3);
    cxListBox2 = new QListWidget(page3);
    cxButton7 = new QPushButton(QStringLiteral("< Map >"), page3);
    cxListBox3 = new QListWidget(page3);
    cxButton4 = new QToolButton(page3);
    cxButton4->setText(QStringLiteral("Delete"));
    cxButton4->setPopupMode(QToolButton::MenuButtonPopup);
    ButtonFieldsMenu = new QMenu(cxButton4);
    ButtonFieldsMenu->setObjectName(QStringLiteral("ButtonFieldsMenu"));
    cxButton4->setMenu(ButtonFieldsMenu);
    cxButton5 = new QPushButton(QStringLiteral("Clear"), page3);
    grid3->addWidget(Label14, 0, 0);
    grid3->addWidget(Label15, 0, 2);
    grid3->addWidget(cxListBox1, 1, 0);
    grid3->addWidget(cxButton7, 1, 1, Qt::AlignVCenter);
    grid3->addWidget(cxListBox2, 1, 2);
    grid3->addWidget(cxListBox3, 2, 0, 1, 3);
    auto* mappingButtons = new QHBoxLayout;
    mappingButtons->addStretch(1);
    mappingButtons->addWidget(cxButton4);
    mappingButtons->addWidget(cxButton5);
    grid3->addLayout(mappingButtons, 3, 0, 1, 3);
    grid3->addWidget(infoBox(StepTitles[2], StepTexts[2], kSteps[2], page3), 4, 0, 1, 3);
    cxPageControl1->addWidget(page3);

    // Step 4
    auto* page4 = new QWidget(cxPageControl1);
    auto* layout4 = new QVBoxLayout(page4);
    Label17 = boldLabel(QStringLiteral("Results:"), page4);
    layout4->addWidget(Label17);
    tvResults = new QTableView(page4);
    setUpGrid(tvResults);
    m_resultsModel = new ResultsModel(this);
    tvResults->setModel(m_resultsModel);
    tvResults->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tvResults->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    tvResults->horizontalHeader()->resizeSection(1, 80);
    tvResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout4->addWidget(tvResults, 1);
    auto* progressRow = new QHBoxLayout;
    Label18 = new QLabel(QStringLiteral("Import:"), page4);
    cxProgressBar1 = new QProgressBar(page4);
    cxProgressBar1->setTextVisible(false);
    cxProgressBar1->setRange(0, 100);
    cxProgressBar1->setValue(0);
    progressRow->addWidget(Label18);
    progressRow->addWidget(cxProgressBar1, 1);
    layout4->addLayout(progressRow);
    cxPageControl1->addWidget(page4);

    cxButton3 = new QPushButton(QStringLiteral("<<  Back"), this);
    cxButton3->setAutoDefault(false);
    cxButton3->setVisible(false);
    // The step's button (Next, Import, Close) takes its text and icon from the step.
    const TOkCancelRow buttons = MakeOkCancelRow(this, QString(), TRowIcons::CancelOnly);
    cxButton1 = buttons.Ok;
    cxButton2 = buttons.Cancel;
    buttons.Layout->insertWidget(1, cxButton3); // after the stretch, before the step's button
    outer->addLayout(buttons.Layout);
    resize(560, 440);

    connect(cxComboBox1, &QComboBox::currentIndexChanged, this, &TImportFrm::cxComboBox1PropertiesChange);
    connect(cxButtonEdit1Button, &QToolButton::clicked, this, &TImportFrm::cxButtonEdit1PropertiesButtonClick);
    connect(cxComboBox3, &QComboBox::currentIndexChanged, this, &TImportFrm::cxComboBox3PropertiesChange);
    connect(cxButton1, &QPushButton::clicked, this, &TImportFrm::cxButton1Click);
    connect(cxButton3, &QPushButton::clicked, this, &TImportFrm::cxButton3Click);
    connect(cxListBox1, &QListWidget::itemSelectionChanged, this, &TImportFrm::cxListBox1Click);
    connect(cxListBox2, &QListWidget::itemSelectionChanged, this, &TImportFrm::cxListBox1Click);
    connect(cxListBox3, &QListWidget::itemSelectionChanged, this, &TImportFrm::cxListBox3Click);
    connect(cxButton7, &QPushButton::clicked, this, &TImportFrm::cxButton7Click);
    connect(cxButton4, &QToolButton::clicked, this, &TImportFrm::cxButton4Click);
    connect(ButtonFieldsMenu, &QMenu::aboutToShow, this, &TImportFrm::cxButton4DropDownMenuPopup);
    connect(cxButton5, &QPushButton::clicked, this, &TImportFrm::cxButton5Click);

    // FormCreate
    ApplyLook();
    m_look = LookRegistration(TLookSlot::ImportFrm, [this] { ApplyLook(); });
    Localize();
    setForwardAsNext();
    ShowStep(1);
}

TImportFrm::~TImportFrm()
{
    if (ImportFrm == this) ImportFrm = nullptr;
}

void TImportFrm::ApplyLook() { ApplyWindowLook(this); }

void TImportFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TImportFrm::FormShow()
{
    m_modal.Set();
    cxComboBox1PropertiesChange();
    if (m_centre) {
        m_centre = false;
        layout()->activate();
        CentreWindowOver(this, m_centreOver);
    }
}

void TImportFrm::CentreOver(QWidget* window)
{
    m_centre = true;
    m_centreOver = window;
}

void TImportFrm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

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
    QDialog::keyPressEvent(event);
}

void TImportFrm::Localize()
{
    if (!LanguageFile()) return;
    const QString import = raw("Toolbars", "Import", "Import");
    setWindowTitle(import);
    NextText = raw("Buttons", "Next", "Next");
    ImportText = import;
    CloseText = raw("Buttons", "Close", "Close");
    DoneText = raw("Import and Export", "Done", "Done");
    FailedText = raw("Import and Export", "Failed", "Failed");
    for (int i = 0; i < ImportFieldCount; ++i)
        DestinationNames[i] = raw(kDestinations[i].section, kDestinations[i].english, kDestinations[i].english);
    cxButton3->setText(QStringLiteral("<<  ") + raw("Buttons", "Back", "Back"));
    cxButton2->setText(Step() == 4 ? CloseText : raw("Buttons", "Cancel", "Cancel"));
    Label4->setText(EnsureColon(raw("Import and Export", "Source options", "Source options")));
    Label1->setText(EnsureColon(raw("Import and Export", "Source format", "Source format")));
    Label2->setText(EnsureColon(raw("Import and Export", "Source file", "Source file")));
    Label10->setText(EnsureColon(raw("Import and Export", "Source file preview", "Source file preview")));
    Label14->setText(EnsureColon(raw("Import and Export", "Source fields", "Source fields")));
    Label15->setText(EnsureColon(raw("Import and Export", "Destination fields", "Destination fields")));
    Label17->setText(EnsureColon(raw("Import and Export", "Results", "Results")));
    Label11->setText(EnsureColon(raw("Contacts Fields Tools", "Fields separator", "Fields separator")));
    {
        const QSignalBlocker block(cxComboBox1); // the chosen item stays chosen
        for (int i = 0; i < cxComboBox1->count(); ++i)
            cxComboBox1->setItemText(i, raw("Import and Export", kFormats[i].key, kFormats[i].englishName) +
                                            QLatin1String(kFormats[i].suffix));
    }
    for (int i = 0; i < 3; ++i) {
        StepTitles[i]->setText(raw("Import and Export", kSteps[i].title, kSteps[i].title));
        StepTexts[i]->setText(raw("Import and Export", kSteps[i].key, kSteps[i].english));
    }
    cxButton7->setText(QStringLiteral("< ") + raw("Buttons", "Map", "Map") + QStringLiteral(" >"));
    cxButton4->setText(raw("Toolbars", "Delete", "Delete"));
    cxButton5->setText(raw("Buttons", "Clear", "Clear"));
    static_cast<ResultsModel*>(m_resultsModel)
        ->SetHeaders(raw("Toolbars", "Title", "Title"), raw("Databases", "State", "State"));
    Label18->setText(EnsureColon(ImportText));
    if (Step() == 3) refreshDestinations();
}

void TImportFrm::ShowStep(int step) { cxPageControl1->setCurrentIndex(std::clamp(step, 1, 4) - 1); }

int TImportFrm::Step() const { return cxPageControl1->currentIndex() + 1; }

void TImportFrm::setForwardAsNext()
{
    cxButton1->setIcon(QIcon());
    cxButton1->setText(NextText + QStringLiteral("  >>"));
}

void TImportFrm::setForwardAsImport()
{
    cxButton1->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    cxButton1->setText(ImportText);
}

void TImportFrm::cxComboBox1PropertiesChange()
{
    const int format = std::clamp(cxComboBox1->currentIndex(), 0, 2);
    if (format == TextFiles)
        setForwardAsNext();
    else
        setForwardAsImport();
    m_filter = cxComboBox1->itemText(format) + QStringLiteral(" (") + QLatin1String(kFormats[format].pattern) +
               QLatin1Char(')');
    cxButtonEdit1->clear();
}

void TImportFrm::cxButtonEdit1PropertiesButtonClick()
{
    // The picker does not close on a name that does not exist.
    const QString path = PromptOpenFileName(this, QString(), cxButtonEdit1->text(), m_filter);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    cxButtonEdit1->setText(path);
}

void TImportFrm::cxButton1Click()
{
    const QString path = cxButtonEdit1->text();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        cxButtonEdit1PropertiesButtonClick();
        return;
    }
    const int format = std::clamp(cxComboBox1->currentIndex(), 0, 2);
    if (format != TextFiles) {
        ImportFromDatabase();
        return;
    }
    switch (Step()) {
    case 1:
        ShowStep(2);
        cxButton3->setVisible(true);
        QApplication::processEvents();
        LoadTextPreview();
        break;
    case 2: {
        ClearFieldMapping();
        ShowStep(3);
        for (const QString& caption : m_preview.Captions) cxListBox1->addItem(caption);
        for (int i = 0; i < ImportFieldCount; ++i) cxListBox2->addItem(DestinationNames[i]);
        if (cxListBox1->count() > 0) cxListBox1->setCurrentRow(0);
        cxListBox2->setCurrentRow(0);
        updateMappingButtons();
        setForwardAsImport();
        break;
    }
    case 3:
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

void TImportFrm::cxButton3Click()
{
    if (Step() == 2) {
        ShowStep(1);
        cxButton3->setVisible(false);
    } else if (Step() == 3) {
        ShowStep(2);
        setForwardAsNext();
    }
}

void TImportFrm::enterResultsStep()
{
    ShowStep(4);
    cxButton1->setVisible(false);
    cxButton3->setVisible(false);
    cxButton2->setText(CloseText);
    QApplication::processEvents();
}

void TImportFrm::cxComboBox3PropertiesChange()
{
    if (Step() == 2) LoadTextPreview();
}

void TImportFrm::LoadTextPreview()
{
    static const QChar separators[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    const QChar separator = separators[std::clamp(cxComboBox3->currentIndex(), 0, 2)];
    m_preview = {};
    static_cast<PreviewModel*>(m_previewModel)->Reset();
    try {
        m_preview = ReadCsvFile(cxButtonEdit1->text(), separator, AnsiCodePage());
    } catch (const std::exception& e) {
        m_preview = {};
        static_cast<PreviewModel*>(m_previewModel)->Reset();
        ShowException(e);
        return;
    }
    static_cast<PreviewModel*>(m_previewModel)->Reset();
}

// --- Mapping -------------------------------------------------------------------

void TImportFrm::updateMappingButtons()
{
    cxButton7->setEnabled(cxListBox1->currentItem() && cxListBox1->currentItem()->isSelected() &&
                          cxListBox2->currentItem() && cxListBox2->currentItem()->isSelected());
    cxButton4->setEnabled(cxListBox3->currentItem() && cxListBox3->currentItem()->isSelected());
    cxButton5->setEnabled(cxListBox3->count() > 0);
}

void TImportFrm::cxListBox1Click() { updateMappingButtons(); }

void TImportFrm::cxListBox3Click() { updateMappingButtons(); }

// A destination with a source mapped shows bold.
void TImportFrm::refreshDestinations()
{
    for (int i = 0; i < cxListBox2->count() && i < ImportFieldCount; ++i) {
        QListWidgetItem* item = cxListBox2->item(i);
        QFont font = cxListBox2->font();
        font.setBold(!m_mapping[size_t(i)].isEmpty());
        item->setFont(font);
        item->setText(DestinationNames[i]);
    }
}

void TImportFrm::setMappingLine(int destination)
{
    const QStringList& sources = m_mapping[size_t(destination)];
    QListWidgetItem* line = nullptr;
    for (int i = 0; i < cxListBox3->count(); ++i)
        if (cxListBox3->item(i)->data(DestinationRole).toInt() == destination) line = cxListBox3->item(i);
    if (sources.isEmpty()) {
        delete line;
        return;
    }
    const QString text = DestinationNames[destination] + QStringLiteral(" = ") + sources.join(QStringLiteral(", "));
    if (!line) {
        line = new QListWidgetItem(text, cxListBox3);
        line->setData(DestinationRole, destination);
    } else {
        line->setText(text);
    }
}

void TImportFrm::cxButton7Click()
{
    QListWidgetItem* source = cxListBox1->currentItem();
    const int destination = cxListBox2->currentRow();
    if (!source || !source->isSelected() || destination < 0 || destination >= ImportFieldCount) return;
    m_mapping[size_t(destination)].append(source->text());
    setMappingLine(destination);
    delete source;
    if (cxListBox1->count() > 0) cxListBox1->setCurrentRow(0);
    updateMappingButtons();
    refreshDestinations();
}

void TImportFrm::cxButton4Click()
{
    QListWidgetItem* line = cxListBox3->currentItem();
    if (!line || !line->isSelected()) return;
    const int destination = line->data(DestinationRole).toInt();
    cxListBox1->addItems(m_mapping[size_t(destination)]);
    m_mapping[size_t(destination)].clear();
    delete line;
    if (cxListBox3->count() > 0) cxListBox3->setCurrentRow(0);
    updateMappingButtons();
    refreshDestinations();
}

void TImportFrm::cxButton4DropDownMenuPopup()
{
    ButtonFieldsMenu->clear();
    QListWidgetItem* line = cxListBox3->currentItem();
    if (!line || !line->isSelected()) return;
    const int destination = line->data(DestinationRole).toInt();
    for (const QString& source : m_mapping[size_t(destination)]) {
        QAction* item = ButtonFieldsMenu->addAction(source);
        connect(item, &QAction::triggered, this, [this, source] { RemoveMappedSource(source); });
    }
}

void TImportFrm::RemoveMappedSource(const QString& source)
{
    QListWidgetItem* line = cxListBox3->currentItem();
    if (!line) return;
    const int destination = line->data(DestinationRole).toInt();
    if (!m_mapping[size_t(destination)].removeOne(source)) return;
    cxListBox1->addItem(source);
    setMappingLine(destination);
    updateMappingButtons();
    refreshDestinations();
}

void TImportFrm::cxButton5Click()
{
    for (int i = 0; i < cxListBox3->count(); ++i) {
        const int destination = cxListBox3->item(i)->data(DestinationRole).toInt();
        cxListBox1->addItems(m_mapping[size_t(destination)]);
        m_mapping[size_t(destination)].clear();
    }
    cxListBox3->clear();
    updateMappingButtons();
    refreshDestinations();
}

void TImportFrm::ClearFieldMapping()
{
    cxListBox1->clear();
    cxListBox3->clear();
    cxListBox2->clear();
    for (QStringList& sources : m_mapping) sources.clear();
}

// --- Importing ---------------------------------------------------------------------

QList<QPair<QString, QString>> TImportFrm::Results() const { return static_cast<ResultsModel*>(m_resultsModel)->rows; }

int TImportFrm::AddResult(const QString& title, const QString& state)
{
    const int row = static_cast<ResultsModel*>(m_resultsModel)->Add(title, state);
    tvResults->setCurrentIndex(m_resultsModel->index(row, 0));
    return row;
}

void TImportFrm::SetResultState(int row, const QString& state)
{
    static_cast<ResultsModel*>(m_resultsModel)->SetState(row, state);
}

void TImportFrm::SetMaximum(int maximum)
{
    cxProgressBar1->setRange(0, std::max(maximum, 0));
    cxProgressBar1->setValue(0);
    cxProgressBar1->repaint();
}

void TImportFrm::SetPosition(int position) { cxProgressBar1->setValue(std::min(position, cxProgressBar1->maximum())); }

int TImportFrm::Position() const { return cxProgressBar1->value(); }

int TImportFrm::Maximum() const { return cxProgressBar1->maximum(); }

void TImportFrm::reloadAfterImport()
{
    if (DatabasesDM) DatabasesDM->ReloadCalendarEntries();
    BuildDesktopWallpaper(GetBackgroundPicturePath(false), true, false);
}

void TImportFrm::finishImport()
{
    cxProgressBar1->setValue(cxProgressBar1->maximum());
    cxProgressBar1->repaint();
    ShowMessage(MessageText(QStringLiteral("Application message7"), QStringLiteral("Operation completed successfully.")),
                QString(), TMsgIcon::Information);
    cxProgressBar1->setValue(0);
    cxProgressBar1->repaint();
}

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

void TImportFrm::ImportFromText()
{
    TImportOutcome outcome;
    try {
        outcome = ImportTextRows(EntryDatabase(), m_preview, m_mapping, importTexts(*this), this, this);
    } catch (...) {
        outcome.Error = std::current_exception();
    }
    // The rows committed before a failure are in the calendar: the entry
    // store shows them, but nothing claims success.
    reloadAfterImport();
    if (outcome.Error) {
        showFailure(outcome.Error);
        return;
    }
    finishImport();
}

void TImportFrm::ImportFromDatabase()
{
    TDatabasesEx* module = CreateDatabasesEx();
    const QString path = cxButtonEdit1->text();
    const bool opened = cxComboBox1->currentIndex() == SiblingDatabases ? module->OpenExternalDatabaseWithPassword(path)
                                                                         : module->OpenExternalDatabase(path);
    if (!opened) return;
    enterResultsStep();

    TImportOutcome outcome;
    try {
        outcome = ImportDatabaseRows(module->ADOConnectionVMD(), EntryDatabase(), QFileInfo(path).fileName(),
                                     importTexts(*this), this, this);
    } catch (...) {
        outcome.Error = std::current_exception();
    }
    if (cxProgressBar1->maximum() > 0 || outcome.Imported > 0) reloadAfterImport();
    module->CloseExternalDatabase();
    if (outcome.Error) {
        showFailure(outcome.Error);
        return;
    }
    finishImport();
}

void RunImportCommand(QWidget* mainWindow)
{
    if (IDayPopupWindow* popup = EntryViews().DayPopup) popup->ClosePopup();
    CreateDatabasesEx();
    if (!ImportFrm) ImportFrm = new TImportFrm(mainWindow);
    TImportFrm* dialog = ImportFrm;
    dialog->CentreOver(mainWindow && mainWindow->isVisible() ? mainWindow : nullptr);
    dialog->ShowStep(1);
    dialog->exec();
    // The window is released on close.
    delete dialog;
    FreeDatabasesEx();
}
