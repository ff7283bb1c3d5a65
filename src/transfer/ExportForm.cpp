#include "transfer/ExportForm.h"

#include "app/helpers/WindowPlacement.h"
#include "app/frame/StandardException.h"
#include "app/helpers/DialogRows.h"
#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "platform/core/ProgramFolder.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/DateRangeBox.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "store/Databases.h"
#include "store/EntryStoreContext.h"
#include "store/ExportImportDatabases.h"
#include "transfer/ExportTarget.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

TExportFrm* ExportFrm = nullptr;

namespace {

constexpr int HelpTopicExport = 19;

struct FormatRow
{
    const char* englishName; // the list text without its suffix
    const char* key;         // section "Import and Export"
    const char* suffix;      // fixed, after the (translated) name
    const char* extension;
};

// The list's order; the keys run Format1, Format2, Format4, Format3.
constexpr FormatRow kFormats[] = {
    {"Text files", "Format1", " (*.CSV)", ".csv"},
    {"XML documents", "Format2", " (*.XML)", ".xml"},
    {"Morvanta databases", "Format4", " (*.MRV)", ".mrv"},
    {"Pellmarch databases", "Format3", " (*.VMD)", ".vmd"},
};

QString section(const char* name) { return QString::fromLatin1(name); }

QString raw(const char* sectionName, const char* key, const char* english)
{
    return TranslateRaw(section(sectionName), QString::fromLatin1(key), QString::fromLatin1(english));
}

void warn(const QString& text) { ShowMessage(text, QString(), TMsgIcon::Warning); }

QFrame* thinSeparator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    return line;
}

// The folder part of a path, up to and including its last separator.
QString folderPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString fileNamePart(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// The folder the dialog proposes, in the program folder.
QString defaultExportFolder() { return ProgramFolder::FilePath(QStringLiteral("Export/")); }

// A fresh program folder has no Export folder: the proposed one is made when
// it is used, so the proposal works as it stands. Other missing folders are
// the user's to make.
void makeProposedFolder(const QString& target)
{
    const QString folder = folderPart(target);
    if (folder.isEmpty() || QDir::cleanPath(folder) != QDir::cleanPath(defaultExportFolder())) return;
    if (!QFileInfo(folder).isDir()) QDir().mkpath(folder);
}

// Replaces the extension (from the last dot of the file name) by ext, or
// appends it; compared case-sensitively.
QString withExtension(const QString& path, const QString& ext)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash) return path + ext;
    if (path.mid(dot) == ext) return path;
    return path.left(dot) + ext;
}

} // namespace

TExportFrm::TExportFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportFrm"));
    setWindowTitle(QStringLiteral("Export"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* outer = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    outer->addLayout(form);

    QStringList formats;
    for (const FormatRow& row : kFormats) formats << QLatin1String(row.englishName) + QLatin1String(row.suffix);
    AddFormatFileRows(form, 0, this, QStringLiteral("Data format:"), formats,
                      QStringLiteral("Data file:"), 320, formatLabel, formatCombo, fileLabel,
                      fileEdit, browseButton);

    fileLine = thinSeparator(this);
    outer->addWidget(fileLine);

    rangeLabel = new QLabel(QStringLiteral("Export range:"), this);
    outer->addWidget(rangeLabel);
    DateRange = new TDateRangeBox(this);
    outer->addWidget(DateRange);

    rangeLine = thinSeparator(this);
    outer->addWidget(rangeLine);

    auto* progressRow = new QHBoxLayout;
    progressLabel = new QLabel(QStringLiteral("Export:"), this);
    exportProgress = new QProgressBar(this);
    exportProgress->setTextVisible(false);
    exportProgress->setRange(0, 100);
    exportProgress->setValue(0);
    progressRow->addWidget(progressLabel);
    progressRow->addWidget(exportProgress, 1);
    outer->addLayout(progressRow);

    buttonsLine = thinSeparator(this);
    outer->addWidget(buttonsLine);

    const TOkCancelRow buttons = MakeOkCancelRow(this, QStringLiteral("Export"), TRowIcons::Both,
                                                 QStyle::SP_DialogSaveButton);
    exportButton = buttons.Ok;
    cancelButton = buttons.Cancel;
    outer->addLayout(buttons.Layout);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(formatCombo, &QComboBox::currentIndexChanged, this, &TExportFrm::applyFormat);
    connect(browseButton, &QToolButton::clicked, this, &TExportFrm::browseFile);
    connect(exportButton, &QPushButton::clicked, this, &TExportFrm::acceptExport);

    // FormCreate
    ApplyLook();
    m_look = LookRegistration(TLookSlot::ExportFrm, [this] { ApplyLook(); });
}

TExportFrm::~TExportFrm()
{
    if (ExportFrm == this) ExportFrm = nullptr;
}

void TExportFrm::ApplyLook() { ApplyWindowLook(this); }

void TExportFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TExportFrm::FormShow()
{
    m_modal.Set();
    Localize();
    InitExportRange();
    if (m_centre) centre();
}

void TExportFrm::CentreOver(QWidget* window)
{
    m_centre = true;
    m_centreOver = window;
}

// Over the main window in whole pixels, else on the screen; once the texts
// and dates are in, so the size is the final one.
void TExportFrm::centre()
{
    m_centre = false;
    layout()->activate();
    CentreWindowOver(this, m_centreOver);
}

void TExportFrm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TExportFrm::FormClose() { m_modal.Clear(); }

void TExportFrm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenHelp(HelpTopicExport);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TExportFrm::Localize()
{
    RecurrenceTexts = TExportRecurrenceTexts{};
    if (!LanguageFile()) return;

    setWindowTitle(raw("Toolbars", "Export", "Export") + QStringLiteral(" - ") + raw("Toolbars", "Calendar", "Calendar"));
    exportButton->setText(raw("Toolbars", "Export", "Export"));
    cancelButton->setText(raw("Buttons", "Cancel", "Cancel"));
    formatLabel->setText(EnsureColon(raw("Import and Export", "Data format", "Data format")));
    fileLabel->setText(EnsureColon(raw("Import and Export", "Data file", "Data file")));
    {
        const QSignalBlocker block(formatCombo); // the chosen item stays chosen
        for (int i = 0; i < formatCombo->count(); ++i)
            formatCombo->setItemText(i, raw("Import and Export", kFormats[i].key, kFormats[i].englishName) +
                                            QLatin1String(kFormats[i].suffix));
    }
    rangeLabel->setText(EnsureColon(raw("Import and Export", "Export range", "Export range")));
    DateRange->StartLabel()->setText(EnsureColon(raw("Common", "Start", "Start")));
    DateRange->EndLabel()->setText(EnsureColon(raw("Common", "End", "End")));
    progressLabel->setText(EnsureColon(raw("Toolbars", "Export", "Export")));

    RecurrenceTexts.Daily = raw("Recurrence", "Daily", "Daily");
    RecurrenceTexts.Weekly = raw("Recurrence", "Weekly", "Weekly");
    RecurrenceTexts.Monthly = raw("Recurrence", "Monthly", "Monthly");
    RecurrenceTexts.Annually = raw("Recurrence", "Annually", "Annually");
    RecurrenceTexts.OneTime = raw("Recurrence", "One time", "One time");
}

void TExportFrm::fillRangeFromNavigator()
{
    QList<TDateTime> days;
    if (IDateSelection* navigator = EntryViews().Navigator) days = navigator->SelectedDays();
    if (days.isEmpty()) days << Today();
    DateRange->SetRange(days.front(), days.back());
}

void TExportFrm::InitExportRange()
{
    fillRangeFromNavigator();
    applyFormat();
}

void TExportFrm::applyFormat()
{
    const int index = std::clamp(formatCombo->currentIndex(), 0, 3);
    const FormatRow& row = kFormats[index];
    const QString folder = defaultExportFolder();
    const QString name = formatCombo->itemText(index);
    // The list text names the files; the pattern is the format's extension.
    m_filter = name.left(name.size() - qsizetype(qstrlen(row.suffix))) + QStringLiteral(" (*") +
               QLatin1String(row.extension) + QLatin1Char(')');
    fileEdit->setText(folder + QStringLiteral("Calendar") + QLatin1String(row.extension));

    const bool wasDisabled = !DateRange->StartBox()->isEnabled();
    const bool ranged = index <= 1;
    DateRange->setEnabled(ranged);
    DateRange->StartBox()->setEnabled(ranged);
    DateRange->EndBox()->setEnabled(ranged);
    if (ranged) {
        if (wasDisabled) fillRangeFromNavigator();
    } else {
        DateRange->SetEmpty();
    }
}

QString TExportFrm::SaveDialogFilter() const { return m_filter; }

void TExportFrm::browseFile()
{
    const QString current = fileEdit->text();
    const QString start = !current.isEmpty() && !fileNamePart(current).isEmpty() ? current : QString();
    makeProposedFolder(current); // so that the picker opens there
    QString path = PromptSaveFileName(this, QString(), start, m_filter);
    if (path.isEmpty()) return;
    const int index = std::clamp(formatCombo->currentIndex(), 0, 3);
    path = withExtension(path, QLatin1String(kFormats[index].extension));
    fileEdit->setText(path);
}

void TExportFrm::acceptExport()
{
    if (runExport()) {
        ShowMessage(MessageText(QStringLiteral("Application message7"), QStringLiteral("Operation completed successfully.")),
                    QString(), TMsgIcon::Information);
        accept();
    }
}

bool TExportFrm::runExport()
{
    DateRange->CommitTypedText();
    const QString target = fileEdit->text();
    const int index = std::clamp(formatCombo->currentIndex(), 0, 3);
    const auto format = TExportFormat(index);

    if (target.isEmpty()) {
        browseFile();
        return false;
    }
    makeProposedFolder(target);
    const QString folder = folderPart(target);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        warn(MessageText(QStringLiteral("Export message1"), QStringLiteral("Cannot find specified path.")));
        fileEdit->setFocus();
        return false;
    }
    if (fileNamePart(target).isEmpty()) {
        browseFile();
        return false;
    }
    // Never onto the open calendar or a template, in any format and however
    // the path is spelled (links included): writing there would destroy it.
    const bool itself = (format == TExportFormat::OwnDatabase && DatabasesDM && target == DatabasesDM->DatabasePath) ||
                        IsProtectedExportTarget(target);
    if (itself) {
        warn(MessageText(QStringLiteral("Export message2"), QStringLiteral("Cannot export database to itself.")));
        fileEdit->setFocus();
        return false;
    }
    if (format != TExportFormat::OwnDatabase) {
        // A typed date that is no date stops the export with a word about it,
        // never exporting from the box's last date.
        if (!CheckTypedDate(DateRange->StartBox(), DateRange->StartLabel()->text())) return false;
        if (!CheckTypedDate(DateRange->EndBox(), DateRange->EndLabel()->text())) return false;
        if (!CheckDateOrder(DateRange->Start(), DateRange->End())) return false;
    }

    TDatabasesEx* module = CreateDatabasesEx();
    if (format == TExportFormat::Csv || format == TExportFormat::Xml) {
        if (!module->OpenExportTemplate()) return false;
        try {
            TTextExportRequest request;
            request.Format = format;
            request.Target = target;
            request.StartDay = DateRange->Start();
            request.EndDay = DateRange->End();
            request.RecurrenceTexts = RecurrenceTexts;
            request.Progress = this;
            ExportToTextOrXml(request);
        } catch (const std::exception& e) {
            ShowException(e);
            return false;
        }
        module->CloseExportTemplate();
        return true;
    }

    if (!QFileInfo(ExportTemplatePath(format)).isFile()) {
        warn(MessageText(QStringLiteral("Database message6"), QStringLiteral("Cannot create a new database.")));
        return false;
    }
    try {
        return ExportToDatabase(format, target, this);
    } catch (const std::exception& e) {
        ShowException(e);
        return false;
    }
}

void TExportFrm::SetMaximum(int maximum)
{
    m_position = 0;
    exportProgress->setRange(0, std::max(maximum, 0));
    exportProgress->setValue(0);
    exportProgress->repaint();
}

void TExportFrm::SetPosition(int position)
{
    m_position = std::clamp(position, 0, exportProgress->maximum());
    // setValue repaints at once whenever the bar visibly moves, but working
    // that out (the bar's text and style asked each time) for every one of
    // many thousand entries cost a tenth of the export: the bar is told
    // every thousandth of the way, and at its ends.
    const int step = std::max(1, exportProgress->maximum() / 1000);
    if (m_position == 0 || m_position == exportProgress->maximum() ||
        std::abs(m_position - exportProgress->value()) >= step)
        exportProgress->setValue(m_position);
}

int TExportFrm::Position() const { return m_position; }

int TExportFrm::Maximum() const { return exportProgress->maximum(); }

void RunExportCommand(QWidget* mainWindow)
{
    // Asked again while the window is open: the open one comes forward.
    if (RaiseIfShown(ExportFrm)) return;
    if (IDayPopupWindow* popup = EntryViews().DayPopup) popup->ClosePopup();
    CreateDatabasesEx();
    if (!ExportFrm) ExportFrm = new TExportFrm(mainWindow);
    const QPointer<TExportFrm> dialog = ExportFrm;
    dialog->CentreOver(mainWindow && mainWindow->isVisible() ? mainWindow : nullptr);
    dialog->exec();
    // The window is released on close (unless its owner took it along).
    delete dialog;
    FreeDatabasesEx();
}
