#include "entries/AppointmentsForm.h"

#include "app/frame/ModalActive.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "app/look/DrawPanel.h"
#include "app/look/SkinPalette.h"
#include "app/settings/RegistryFunctions.h"
#include "platform/registry/Registry.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include "platform/notes/NoteSaves.h"
#include "richtext/NoteEditor.h"
#include "richtext/NoteRuler.h"
#include "richtext/RichTextEditServices.h"
#include "store/EntryStoreContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int HelpContext = 3;
const QString kPlacementKey = QStringLiteral("CalendarForm");
// The design size of the client area.
constexpr int DesignWidth = 549;
constexpr int DesignHeight = 421;

QString lang(const char* section, const char* key)
{
    return Translate(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(key));
}

QWidget* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"MainFrm") return w;
    return nullptr;
}

} // namespace

TAppointmentsFrm::TAppointmentsFrm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("AppointmentsFrm"));
    // Not owned by the main window: it stays usable while that one is hidden.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    FormCreate();
}

TAppointmentsFrm::~TAppointmentsFrm()
{
    // A window destroyed without closing still leaves the list.
    if (TOpenEditors* editors = OpenEditorsList()) editors->Remove(this);
}

void TAppointmentsFrm::FormCreate()
{
    KeyHandled = false;
    setWindowIcon(QApplication::windowIcon());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    outer->addWidget(panel);
    auto* layout = new QVBoxLayout(panel);
    cxPageControl1 = new QTabWidget(panel);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    layout->addWidget(cxPageControl1, 1);

    buildGeneralPage();
    buildDescriptionPage();
    ConnectNoteEditors();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cxButton1 = new QPushButton(QStringLiteral("OK"), panel);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setDefault(true);
    cxButton2 = new QPushButton(QStringLiteral("Cancel"), panel);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton2->setAutoDefault(false);
    cxButton3 = new QPushButton(QStringLiteral("Apply"), panel);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    cxButton3->setAutoDefault(false);
    cxButton3->setEnabled(false);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    buttons->addWidget(cxButton3);
    layout->addLayout(buttons);

    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(cxButton1); });
    connect(cxButton2, &QPushButton::clicked, this, &TAppointmentsFrm::cxButton2Click);
    connect(cxButton3, &QPushButton::clicked, this, &TAppointmentsFrm::cxButton3Click);
    connect(cxPageControl1, &QTabWidget::currentChanged, this, &TAppointmentsFrm::pageChanged);

    resize(DesignWidth, DesignHeight);
    ApplyLook();
    cxPageControl1->setCurrentIndex(0);

    // The window's keys come first, whichever control has the focus.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void TAppointmentsFrm::buildGeneralPage()
{
    cxTabSheet1 = new QWidget;
    cxTabSheet1->setObjectName(QStringLiteral("cxTabSheet1"));
    cxPageControl1->addTab(cxTabSheet1, QStringLiteral("General"));
    auto* page = new QVBoxLayout(cxTabSheet1);
    auto* grid = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("Subject:"), cxTabSheet1);
    cxTextEdit1 = new QLineEdit(cxTabSheet1);
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    Label1->setBuddy(cxTextEdit1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(cxTextEdit1, 0, 1, 1, 3);

    Label2 = new QLabel(QStringLiteral("Start:"), cxTabSheet1);
    cxDateEdit1 = new TDateTimeEdit(cxTabSheet1);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxCheckBox1 = new QCheckBox(QStringLiteral("All day event"), cxTabSheet1);
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(cxDateEdit1, 1, 1);
    grid->addWidget(cxCheckBox1, 1, 2);

    Label3 = new QLabel(QStringLiteral("End:"), cxTabSheet1);
    cxDateEdit2 = new TDateTimeEdit(cxTabSheet1);
    cxDateEdit2->setObjectName(QStringLiteral("cxDateEdit2"));
    cxCheckBox3 = new QCheckBox(QStringLiteral("Completed"), cxTabSheet1);
    cxCheckBox3->setObjectName(QStringLiteral("cxCheckBox3"));
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(cxDateEdit2, 2, 1);
    grid->addWidget(cxCheckBox3, 2, 2);

    Label6 = new QLabel(QStringLiteral("Recurrence:"), cxTabSheet1);
    cxComboBox2 = new QComboBox(cxTabSheet1);
    cxComboBox2->setObjectName(QStringLiteral("cxComboBox2"));
    cxComboBox2->addItems({QStringLiteral("One time"), QStringLiteral("Daily"), QStringLiteral("Weekly"),
                           QStringLiteral("Monthly"), QStringLiteral("Annually")});
    cxButton5 = new QPushButton(QStringLiteral("Customize"), cxTabSheet1);
    cxButton5->setObjectName(QStringLiteral("cxButton5"));
    cxButton5->setAutoDefault(false);
    grid->addWidget(Label6, 3, 0);
    grid->addWidget(cxComboBox2, 3, 1);
    grid->addWidget(cxButton5, 3, 2);
    grid->setColumnStretch(3, 1);
    page->addLayout(grid);

    // Reminder, priority and % complete carry values but are not shown.
    cxCheckBox2 = new QCheckBox(cxTabSheet1);
    cxCheckBox2->setObjectName(QStringLiteral("cxCheckBox2"));
    cxCheckBox2->hide();
    cxImageComboBox1 = new QComboBox(cxTabSheet1);
    cxImageComboBox1->setObjectName(QStringLiteral("cxImageComboBox1"));
    cxImageComboBox1->addItems({QStringLiteral("Highest"), QStringLiteral("High"), QStringLiteral("Normal"),
                                QStringLiteral("Low"), QStringLiteral("Lowest"), QStringLiteral("Unknown")});
    cxImageComboBox1->setCurrentIndex(2);
    cxImageComboBox1->hide();
    cxSpinEdit2 = new QSpinBox(cxTabSheet1);
    cxSpinEdit2->setRange(0, 100);
    cxSpinEdit2->hide();

    Shape5 = new QFrame(cxTabSheet1);
    Shape5->setObjectName(QStringLiteral("Shape5"));
    Shape5->setFrameShape(QFrame::Box);
    auto* frame = new QVBoxLayout(Shape5);
    frame->setContentsMargins(1, 1, 1, 1);
    cxRichViewEdit1 = new TNoteEditor(Shape5);
    cxRichViewEdit1->setObjectName(QStringLiteral("cxRichViewEdit1"));
    cxRichViewEdit1->setFrameShape(QFrame::NoFrame);
    frame->addWidget(cxRichViewEdit1);
    page->addWidget(Shape5, 1);

    connect(cxTextEdit1, &QLineEdit::textChanged, this, [this] { cxTextEdit1PropertiesChange(cxTextEdit1); });
    connect(cxCheckBox3, &QCheckBox::toggled, this, [this] { cxTextEdit1PropertiesChange(cxCheckBox3); });
    connect(cxCheckBox2, &QCheckBox::toggled, this, [this] { cxTextEdit1PropertiesChange(cxCheckBox2); });
    connect(cxImageComboBox1, &QComboBox::currentIndexChanged, this,
            [this] { cxTextEdit1PropertiesChange(cxImageComboBox1); });
    connect(cxCheckBox1, &QCheckBox::toggled, this, &TAppointmentsFrm::cxCheckBox1PropertiesChange);
    connect(cxDateEdit1, &TDateTimeEdit::EditValueChanged, this,
            &TAppointmentsFrm::cxDateEdit1PropertiesEditValueChanged);
    connect(cxDateEdit2, &TDateTimeEdit::EditValueChanged, this,
            &TAppointmentsFrm::cxDateEdit2PropertiesEditValueChanged);
    connect(cxComboBox2, &QComboBox::currentIndexChanged, this, &TAppointmentsFrm::cxComboBox2PropertiesChange);
    connect(cxButton5, &QPushButton::clicked, this, &TAppointmentsFrm::cxButton5Click);
}

void TAppointmentsFrm::buildDescriptionPage()
{
    cxTabSheet2 = new QWidget;
    cxTabSheet2->setObjectName(QStringLiteral("cxTabSheet2"));
    cxPageControl1->addTab(cxTabSheet2, QStringLiteral("Description"));
    auto* page = new QVBoxLayout(cxTabSheet2);
    page->setSpacing(0);
    buildNoteBars();
    page->addWidget(dxBarDockControl1);
    MyDrawPanel1 = new TMyDrawPanel(cxTabSheet2);
    MyDrawPanel1->setObjectName(QStringLiteral("MyDrawPanel1"));
    auto* panel = new QVBoxLayout(MyDrawPanel1);
    panel->setContentsMargins(1, 1, 1, 1);
    panel->setSpacing(0);
    RVRuler1 = new TNoteRuler(MyDrawPanel1);
    panel->addWidget(RVRuler1);
    cxRichViewEdit2 = new TNoteEditor(MyDrawPanel1);
    cxRichViewEdit2->setObjectName(QStringLiteral("cxRichViewEdit2"));
    cxRichViewEdit2->setFrameShape(QFrame::NoFrame);
    panel->addWidget(cxRichViewEdit2);
    RVRuler1->SetEditor(cxRichViewEdit2);
    page->addWidget(MyDrawPanel1, 1);
    Shape3 = new QFrame(cxTabSheet2);
    Shape3->setObjectName(QStringLiteral("Shape3"));
    Shape3->setFrameShape(QFrame::HLine);
    page->addWidget(Shape3);
}

// --- Showing ------------------------------------------------------------------

void TAppointmentsFrm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shownOnce) return;
    m_shownOnce = true;
    FormShow();
}

void TAppointmentsFrm::FormShow()
{
    setMinimumSize(size());
    LoadEditorWindowSettings();
    Localize();
    // An empty note starts with the text-editor defaults of the options.
    if (!HasContent(*Note())) {
        const bool loading = LoadingEntry;
        LoadingEntry = true;
        const TNoteDefaults defaults = NoteDefaultsFromOptions();
        for (TNoteEditor* editor : {cxRichViewEdit1, cxRichViewEdit2}) PrepareEditor(editor, false, defaults);
        LoadingEntry = loading;
    }
    UpdateColorMenus();
    // The caption follows the subject; the entry starts unchanged.
    cxTextEdit1PropertiesChange(cxTextEdit1);
    setApplyEnabled(false);
    cxTextEdit1->setFocus();
}

void TAppointmentsFrm::BringToFront()
{
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// --- Closing ------------------------------------------------------------------

void TAppointmentsFrm::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    FormClose();
    event->accept();
}

bool TAppointmentsFrm::FormCloseQuery()
{
    if (m_closing || !cxButton3->isEnabled()) return true;
    // Yes and No let this close go on (a failed save keeps the window).
    m_inCloseQuery = true;
    const bool close = AskToSaveChanges();
    m_inCloseQuery = false;
    return close;
}

bool TAppointmentsFrm::AskToSaveChanges()
{
    int answer = mrCancel;
    {
        GuardedModal modal;
        answer = ShowMessage(MessageText(QStringLiteral("Records message9"),
                                         QStringLiteral("The record was modified. Save changes?")),
                             ProductName, TMsgIcon::Warning, mbYesNoCancel, mainWindow());
    }
    if (answer == mrYes) return cxButton1Click(this);
    if (answer == mrNo) {
        cxButton2Click();
        return true;
    }
    return false;
}

bool TAppointmentsFrm::HasUnsavedChanges() const { return cxButton3->isEnabled(); }

void TAppointmentsFrm::SaveChanges() { cxButton1Click(this); }

void TAppointmentsFrm::FormClose()
{
    StoreLastColors();
    hide();
    SaveEditorWindowSettings();
    if (TOpenEditors* editors = OpenEditorsList()) editors->Remove(this);
    m_localize.reset();
    m_look.reset();
}

void TAppointmentsFrm::cxButton2Click()
{
    setApplyEnabled(false);
    if (!m_inCloseQuery) close();
}

// --- Keys ------------------------------------------------------------------------

bool TAppointmentsFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only the focused control of this window, once per key.
        if (widget && widget->window() == this && widget == QApplication::focusWidget()) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (event->type() == QEvent::ShortcutOverride) {
                // Keep the window's keys from the controls' own shortcuts.
                const bool ours = (key->key() == Qt::Key_S && key->modifiers() == Qt::ControlModifier) ||
                                  key->key() == Qt::Key_Escape;
                if (ours) event->accept();
                return false;
            }
            if (FormKeyDown(key)) return true;
            if (auto* editor = qobject_cast<TNoteEditor*>(widget))
                if (noteEditorKeyDown(editor, key)) return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TAppointmentsFrm::keyPressEvent(QKeyEvent* event)
{
    if (FormKeyDown(event)) return;
    QWidget::keyPressEvent(event);
}

bool TAppointmentsFrm::FormKeyDown(QKeyEvent* event)
{
    KeyHandled = false;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Tab && mods == Qt::ControlModifier) {
        cxButton1->setFocus();
        return true;
    }
    if (event->key() == Qt::Key_S && mods == Qt::ControlModifier) {
        if (!cxButton3->isEnabled()) return true; // nothing to apply; the key goes nowhere
        KeyHandled = true;
        cxButton3Click();
        return true;
    }
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        KeyHandled = true;
        close();
        return true;
    }
    if (event->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
        OpenHelp(HelpContext);
        return true;
    }
    return false;
}

// --- Look and texts ------------------------------------------------------------

void TAppointmentsFrm::ApplyLook()
{
    ApplyWindowLook(this);
    if (MyDrawPanel1) MyDrawPanel1->SetColor(PaletteFormColor);
    if (isVisible()) UpdateColorMenus();
}

void TAppointmentsFrm::Localize()
{
    const QString subject = cxTextEdit1->text();
    setWindowTitle((subject.isEmpty() ? EntryUntitledText() : subject) + QStringLiteral(" - ") + ProductName);
    if (!LanguageFile()) return;

    cxPageControl1->setTabText(0, lang("Toolbars", "General"));
    cxPageControl1->setTabText(1, lang("Common", "Description"));
    cxButton1->setText(lang("Buttons", "OK"));
    cxButton2->setText(lang("Buttons", "Cancel"));
    cxButton3->setText(lang("Buttons", "Apply"));
    cxButton5->setText(lang("Buttons", "Customize"));
    Label1->setText(EnsureColon(lang("Common", "Subject")));
    Label2->setText(EnsureColon(lang("Common", "Start")));
    Label3->setText(EnsureColon(lang("Common", "End")));
    Label6->setText(EnsureColon(lang("Common", "Recurrence")));
    cxCheckBox1->setText(lang("Common", "All day event"));
    cxCheckBox3->setText(lang("Common", "Completed"));

    // The items are replaced without running the box's change handler.
    const int index = cxComboBox2->currentIndex();
    {
        const QSignalBlocker quiet(cxComboBox2);
        const char* items[] = {"One time", "Daily", "Weekly", "Monthly", "Annually"};
        for (int i = 0; i < 5; ++i) cxComboBox2->setItemText(i, lang("Recurrence", items[i]));
        cxComboBox2->setCurrentIndex(index);
    }
    if (cxBarEditItemFont) cxBarEditItemFont->setToolTip(lang("Text Editor Toolbars", "Font"));
    if (dxBarComboSize) dxBarComboSize->setToolTip(lang("Text Editor Toolbars", "Size"));
    localizeNoteMenus();
    AssignCommandCategories();
    RVRuler1->ApplyTexts();
}

// --- Placement ---------------------------------------------------------------------

void TAppointmentsFrm::LoadEditorWindowSettings()
{
    loadToolbarLayout();
    std::optional<int> left, top, width, height;
    std::optional<bool> maximized;
    {
        TRegistry reg;
        if (reg.OpenKeyReadOnly(ProductSubKey(kPlacementKey))) {
            left = reg.TryReadInteger(QStringLiteral("Left"));
            top = reg.TryReadInteger(QStringLiteral("Top"));
            width = reg.TryReadInteger(QStringLiteral("Width"));
            height = reg.TryReadInteger(QStringLiteral("Height"));
            maximized = reg.TryReadBool(QStringLiteral("Maximized"));
        }
    }
    if (left && top && width && height) {
        QRect rect(*left, *top, std::max(*width, minimumWidth()), std::max(*height, minimumHeight()));
        // A placement on a screen that is gone opens in the middle instead.
        bool onScreen = false;
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen->availableGeometry().intersects(rect)) onScreen = true;
        if (onScreen) {
            setGeometry(rect);
            if (maximized.value_or(false)) setWindowState(windowState() | Qt::WindowMaximized);
            return;
        }
    }
    QWidget* main = mainWindow();
    CentreWindowOver(this, main && main->isVisible() ? main : nullptr);
}

void TAppointmentsFrm::SaveEditorWindowSettings()
{
    QRect normal = normalGeometry();
    if (!normal.isValid()) normal = geometry();
    const bool maximized = windowState().testFlag(Qt::WindowMaximized);
    RunSettingsSaver([&] {
        TRegistry reg;
        OpenSettingsKey(reg, kPlacementKey);
        reg.WriteInteger(QStringLiteral("Left"), normal.left());
        reg.WriteInteger(QStringLiteral("Top"), normal.top());
        reg.WriteInteger(QStringLiteral("Width"), normal.width());
        reg.WriteInteger(QStringLiteral("Height"), normal.height());
        reg.WriteBool(QStringLiteral("Maximized"), maximized);
        saveToolbarLayout();
    });
}

// --- Changed mark ---------------------------------------------------------------------

void TAppointmentsFrm::setApplyEnabled(bool enabled) { cxButton3->setEnabled(enabled); }

void TAppointmentsFrm::ShowSubject(const QString& caption)
{
    const QSignalBlocker quiet(cxTextEdit1);
    cxTextEdit1->setText(caption);
    setWindowTitle((caption.isEmpty() ? EntryUntitledText() : caption) + QStringLiteral(" - ") + ProductName);
}

void TAppointmentsFrm::ShowReminder(bool on)
{
    const QSignalBlocker quiet(cxCheckBox2);
    cxCheckBox2->setChecked(on);
}

void TAppointmentsFrm::ShowCompletion(bool completed)
{
    const QSignalBlocker quiet(cxCheckBox3);
    cxCheckBox3->setChecked(completed);
}

void TAppointmentsFrm::BecomeStored(const QString& eventID)
{
    FIsNewEntry = false;
    FEventID = eventID;
}
