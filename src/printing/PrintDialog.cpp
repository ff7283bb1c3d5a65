#include "printing/PrintDialog.h"

#include "app/frame/StandardException.h"
#include "app/helpers/DialogRows.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "desktop/DesktopMonth.h"
#include "platform/core/CalendarNames.h"
#include "platform/database/Query.h"
#include "platform/ui/DateRangeBox.h"
#include "platform/ui/MessageBox.h"
#include "printing/PageSetupForm.h"
#include "printing/PrintDocumentWindow.h"
#include "printing/RecordsReport.h"
#include "printing/WallCalendar.h"
#include "store/Databases.h"
#include "store/EntryStoreContext.h"
#include "store/EntryViews.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

TCalendarPrintFrm2* CalendarPrintFrm2 = nullptr;

namespace {

constexpr int HelpTopicPrint = 12;

QString raw(const char* section, const char* key)
{
    return TranslateRaw(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(key));
}

QString labelText(const char* section, const char* key) { return EnsureColon(raw(section, key)); }

QFrame* separatorLine(QWidget* parent, QList<QFrame*>& lines)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    lines << line;
    return line;
}

QSpinBox* marginBox(QWidget* parent, int value)
{
    auto* box = new QSpinBox(parent);
    box->setRange(0, 100);
    box->setValue(value);
    return box;
}

} // namespace

TCalendarPrintFrm2::TCalendarPrintFrm2(QWidget* parent) : QDialog(parent)
{
    CalendarPrintFrm2 = this;
    setObjectName(QStringLiteral("CalendarPrintFrm2"));
    setWindowTitle(QStringLiteral("Print"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ReportTitle = ProductName;
    FieldCaptions = DefaultFieldCaptions();

    auto* outer = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("What do you want to print:"), this);
    outer->addWidget(Label1);
    auto* choice = new QHBoxLayout;
    cxRadioButton1 = new QRadioButton(QStringLiteral("Monthly wall calendar"), this);
    cxRadioButton2 = new QRadioButton(QStringLiteral("Records list"), this);
    cxRadioButton1->setChecked(true);
    choice->addWidget(cxRadioButton1);
    choice->addWidget(cxRadioButton2);
    choice->addStretch(1);
    outer->addLayout(choice);
    outer->addWidget(separatorLine(this, SeparatorLines));

    cxPageControl1 = new QStackedWidget(this);
    outer->addWidget(cxPageControl1);

    // The wall calendar's page.
    cxTabSheet1 = new QWidget;
    auto* wall = new QGridLayout(cxTabSheet1);
    wall->setContentsMargins(0, 0, 0, 0);
    Label6 = new QLabel(QStringLiteral("Month and Year:"), cxTabSheet1);
    cxComboBox6 = new QComboBox(cxTabSheet1);
    cxComboBox6->setEditable(false);
    cxSpinEdit5 = new QSpinBox(cxTabSheet1);
    cxSpinEdit5->setRange(1900, 2100);
    Label6->setBuddy(cxComboBox6);
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(cxComboBox6, 1);
    monthRow->addWidget(cxSpinEdit5);
    wall->addWidget(Label6, 0, 0);
    wall->addLayout(monthRow, 0, 1, 1, 3);
    cxCheckBox2 = new QCheckBox(QStringLiteral("Full size calendar"), cxTabSheet1);
    cxCheckBox2->setChecked(true);
    cxCheckBox3 = new QCheckBox(QStringLiteral("Print background"), cxTabSheet1);
    cxCheckBox3->setChecked(true);
    cxCheckBox4 = new QCheckBox(QStringLiteral("Blank calendar"), cxTabSheet1);
    cxCheckBox5 = new QCheckBox(QStringLiteral("Black font"), cxTabSheet1);
    wall->addWidget(cxCheckBox2, 1, 0, 1, 2);
    wall->addWidget(cxCheckBox3, 1, 2, 1, 2);
    wall->addWidget(cxCheckBox4, 2, 0, 1, 2);
    wall->addWidget(cxCheckBox5, 2, 2, 1, 2);
    wall->addWidget(separatorLine(cxTabSheet1, SeparatorLines), 3, 0, 1, 4);
    Label7 = new QLabel(QStringLiteral("Margins (millimeters):"), cxTabSheet1);
    wall->addWidget(Label7, 4, 0, 1, 4);
    // The margins every printout shares, as the page setup keeps them.
    const TPrintSettings& shared = SharedPrintSettings();
    Label12 = new QLabel(QStringLiteral("Top:"), cxTabSheet1);
    cxSpinEdit8 = marginBox(cxTabSheet1, shared.TopMarginMM);
    Label13 = new QLabel(QStringLiteral("Bottom:"), cxTabSheet1);
    cxSpinEdit9 = marginBox(cxTabSheet1, shared.BottomMarginMM);
    Label14 = new QLabel(QStringLiteral("Left:"), cxTabSheet1);
    cxSpinEdit10 = marginBox(cxTabSheet1, shared.LeftMarginMM);
    Label15 = new QLabel(QStringLiteral("Right:"), cxTabSheet1);
    cxSpinEdit11 = marginBox(cxTabSheet1, shared.RightMarginMM);
    wall->addWidget(Label12, 5, 0);
    wall->addWidget(cxSpinEdit8, 5, 1);
    wall->addWidget(Label14, 5, 2);
    wall->addWidget(cxSpinEdit10, 5, 3);
    wall->addWidget(Label13, 6, 0);
    wall->addWidget(cxSpinEdit9, 6, 1);
    wall->addWidget(Label15, 6, 2);
    wall->addWidget(cxSpinEdit11, 6, 3);
    wall->setRowStretch(7, 1);
    cxPageControl1->addWidget(cxTabSheet1);

    // The records list's page.
    cxTabSheet2 = new QWidget;
    auto* list = new QGridLayout(cxTabSheet2);
    list->setContentsMargins(0, 0, 0, 0);
    Label2 = new QLabel(QStringLiteral("Print From:"), cxTabSheet2);
    cxDateEdit1 = new TDateBox(cxTabSheet2);
    Label3 = new QLabel(QStringLiteral("To:"), cxTabSheet2);
    cxDateEdit2 = new TDateBox(cxTabSheet2);
    Label2->setBuddy(cxDateEdit1);
    Label3->setBuddy(cxDateEdit2);
    list->addWidget(Label2, 0, 0);
    list->addWidget(cxDateEdit1, 0, 1);
    list->addWidget(Label3, 0, 2);
    list->addWidget(cxDateEdit2, 0, 3);
    cxCheckBox1 = new QCheckBox(QStringLiteral("Group by date"), cxTabSheet2);
    cxCheckBox1->setChecked(true);
    list->addWidget(cxCheckBox1, 1, 0, 1, 4);
    Label4 = new QLabel(QStringLiteral("Report template:"), cxTabSheet2);
    cxComboBox1 = new QComboBox(cxTabSheet2);
    cxComboBox1->setEditable(false);
    Label4->setBuddy(cxComboBox1);
    list->addWidget(Label4, 2, 0);
    list->addWidget(cxComboBox1, 2, 1, 1, 3);
    list->setRowStretch(3, 1);
    cxPageControl1->addWidget(cxTabSheet2);

    outer->addWidget(separatorLine(this, SeparatorLines));
    auto* progressRow = new QHBoxLayout;
    Label5 = new QLabel(QStringLiteral("Print:"), this);
    cxProgressBar1 = new QProgressBar(this);
    cxProgressBar1->setTextVisible(false);
    cxProgressBar1->setRange(0, 100);
    cxProgressBar1->setValue(0);
    progressRow->addWidget(Label5);
    progressRow->addWidget(cxProgressBar1, 1);
    outer->addLayout(progressRow);
    outer->addWidget(separatorLine(this, SeparatorLines));

    const TOkCancelRow buttons = MakeOkCancelRow(this);
    cxButton1 = buttons.Ok;
    cxButton2 = buttons.Cancel;
    outer->addLayout(buttons.Layout);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(cxRadioButton1, &QRadioButton::toggled, this, &TCalendarPrintFrm2::cxRadioButton1Click);
    connect(cxRadioButton2, &QRadioButton::toggled, this, &TCalendarPrintFrm2::cxRadioButton1Click);
    connect(cxComboBox1, &QComboBox::currentIndexChanged, this, &TCalendarPrintFrm2::cxComboBox1PropertiesChange);
    connect(cxButton1, &QPushButton::clicked, this, &TCalendarPrintFrm2::cxButton1Click);

    FormCreate();
    m_look = LookRegistration(TLookSlot::CalendarPrintFrm2, [this] { ApplyLook(); });
}

TCalendarPrintFrm2::~TCalendarPrintFrm2()
{
    if (CalendarPrintFrm2 == this) CalendarPrintFrm2 = nullptr;
}

void TCalendarPrintFrm2::FormCreate() { ApplyLook(); }

void TCalendarPrintFrm2::ApplyLook()
{
    ApplyWindowLook(this);
}

void TCalendarPrintFrm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TCalendarPrintFrm2::FormShow()
{
    m_modal.Set();
    cxRadioButton1->setChecked(true);
    cxRadioButton1Click();
    Localize();
    LoadPrintDefaults();
    if (m_centre) {
        m_centre = false;
        layout()->activate();
        CentreWindowOver(this, m_centreOver);
    }
}

void TCalendarPrintFrm2::CentreOver(QWidget* window)
{
    m_centre = true;
    m_centreOver = window;
}

void TCalendarPrintFrm2::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TCalendarPrintFrm2::FormClose() { m_modal.Clear(); }

void TCalendarPrintFrm2::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenHelp(HelpTopicPrint);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TCalendarPrintFrm2::cxRadioButton1Click()
{
    cxPageControl1->setCurrentWidget(cxRadioButton1->isChecked() ? cxTabSheet1 : cxTabSheet2);
}

void TCalendarPrintFrm2::cxComboBox1PropertiesChange()
{
    if (!cxRadioButton2->isChecked()) return;
    cxButton1->setEnabled(cxComboBox1->currentIndex() >= 0);
}

void TCalendarPrintFrm2::Localize()
{
    ReportTitle = ProductName;
    FieldCaptions = DefaultFieldCaptions();

    // The month names are the default locale's, which follows the language.
    {
        const QSignalBlocker block(cxComboBox6);
        const int index = cxComboBox6->currentIndex();
        cxComboBox6->clear();
        const QLocale locale;
        for (int month = 1; month <= 12; ++month)
            cxComboBox6->addItem(CalendarName(locale.standaloneMonthName(month, QLocale::LongFormat)));
        cxComboBox6->setCurrentIndex(index);
    }

    if (!LanguageFile()) return;
    setWindowTitle(raw("Toolbars", "Calendar") + QStringLiteral(" - ") + raw("Toolbars", "Print"));
    cxButton1->setText(raw("Buttons", "OK"));
    cxButton2->setText(raw("Buttons", "Cancel"));
    Label1->setText(labelText("Print", "What do you want to print"));
    cxRadioButton1->setText(raw("Print", "Monthly wall calendar"));
    cxRadioButton2->setText(raw("Options", "Records list"));
    Label5->setText(labelText("Toolbars", "Print"));
    Label6->setText(labelText("Print", "Month and Year"));
    cxCheckBox2->setText(raw("Print", "Full size calendar"));
    cxCheckBox3->setText(raw("Print", "Print background"));
    cxCheckBox4->setText(raw("Print", "Blank calendar"));
    cxCheckBox5->setText(raw("Print", "Black font"));
    Label7->setText(raw("Page Setup", "Margins (millimeters)"));
    Label12->setText(labelText("Options", "Top"));
    Label14->setText(labelText("Options", "Left"));
    Label13->setText(labelText("Options", "Bottom"));
    Label15->setText(labelText("Options", "Right"));
    Label2->setText(labelText("Print", "Print From"));
    Label3->setText(labelText("Print", "To"));
    cxCheckBox1->setText(raw("Print", "Group by date"));
    Label4->setText(labelText("Print", "Report template"));
    FieldCaptions = {raw("Toolbars", "Title"),  raw("Common", "Start Date"), raw("Common", "Start Time"),
                     raw("Common", "End Date"), raw("Common", "End Time"),   raw("Common", "Recurrence"),
                     raw("Common", "Completion"), raw("Common", "Description")};
}

void TCalendarPrintFrm2::LoadPrintDefaults()
{
    QList<TDateTime> days;
    if (IDateSelection* navigator = EntryViews().Navigator) days = navigator->SelectedDays();
    if (days.isEmpty()) days << Today();
    cxDateEdit1->SetDate(days.front());
    cxDateEdit2->SetDate(days.back());

    const QDate shown = DesktopCalendar().Shown.FirstDay();
    cxComboBox6->setCurrentIndex(shown.month() - 1);
    cxSpinEdit5->setValue(shown.year());

    LoadTemplateList(0);
}

void TCalendarPrintFrm2::LoadTemplateList(int templateID)
{
    {
        const QSignalBlocker block(cxComboBox1);
        cxComboBox1->clear();
        int position = 0;
        if (DatabasesDM && DatabasesDM->ADOConnectionTemplates().IsOpen()) {
            try {
                Query query = DatabasesDM->ADOConnectionTemplates().Prepare(
                    QStringLiteral("Select [ID], [TemplateName] from [PrintTemplates] where [OwnerID] = ?"));
                query.Bind(1, 0);
                while (query.Next()) {
                    const int id = query.Value(0).AsInt();
                    if (id == templateID) position = cxComboBox1->count();
                    cxComboBox1->addItem(query.Value(1).AsString(), id);
                }
            } catch (const std::exception& e) {
                ShowException(e);
            }
        }
        if (cxComboBox1->count() > 0) cxComboBox1->setCurrentIndex(position);
    }
    cxComboBox1PropertiesChange();
}

void TCalendarPrintFrm2::cxButton1Click()
{
    if (cxRadioButton1->isChecked()) {
        if (PrintWallCalendar(*this)) accept();
        return;
    }
    printRecordsList();
}

void TCalendarPrintFrm2::printRecordsList()
{
    if (auto* box = qobject_cast<TDateBox*>(focusWidget())) box->CommitTypedText();
    if (cxComboBox1->currentIndex() < 0) return;
    if (!CheckDateOrder(cxDateEdit1->Date(), cxDateEdit2->Date())) return;

    const int templateID = cxComboBox1->currentData().toInt();
    // The chosen template may have gone since the list was filled.
    try {
        if (!DatabasesDM || !DatabasesDM->ADOConnectionTemplates().IsOpen()) return;
        Query query = DatabasesDM->ADOConnectionTemplates().Prepare(
            QStringLiteral("Select [ID] from [PrintTemplates] where [ID] = ?"));
        query.Bind(1, templateID);
        if (!query.Next()) return;
    } catch (const std::exception& e) {
        ShowException(e);
        return;
    }

    TRecordsListRequest request;
    request.FirstDay = cxDateEdit1->Date().Date();
    request.LastDay = cxDateEdit2->Date().Date();
    request.GroupByDate = cxCheckBox1->isChecked();
    request.TemplateID = templateID;
    request.ReportTitle = ReportTitle;
    request.FieldCaptions = FieldCaptions;
    request.Progress = cxProgressBar1;
    request.Owner = parentWidget();
    if (PrintRecordsList(request)) accept();
}

void RunPrintCommand(QWidget* mainWindow)
{
    if (PrintPreviewFrm1) {
        ShowMessage(MessageText(QStringLiteral("Application message1"),
                                QStringLiteral("Please close the print preview window.")),
                    QString(), TMsgIcon::Warning);
        if (PrintPreviewFrm1->isMinimized()) PrintPreviewFrm1->showNormal();
        PrintPreviewFrm1->raise();
        PrintPreviewFrm1->activateWindow();
        return;
    }
    if (!DatabasesDM || !DatabasesDM->OpenTemplates()) return;
    if (!CalendarPrintFrm2) new TCalendarPrintFrm2(mainWindow);
    TCalendarPrintFrm2* dialog = CalendarPrintFrm2;
    dialog->CentreOver(mainWindow && mainWindow->isVisible() ? mainWindow : nullptr);
    dialog->exec();
    // The window is released on close.
    delete dialog;
    DatabasesDM->CompactTemplates();
}
