/*
 * Lets the user try out skins or the native colours on the running program and then keep or undo
 * the choice. LoadColorSchemes copies the shared look-and-feel controller's state into the Initial
 * fields and the controls; each later choice goes through ApplyColorScheme, which writes the
 * controller and asks the host to show it. Closing runs FormClose once, which applies either the
 * chosen look or the initial one. SaveOnClose links these steps: it is false while trying out and
 * turns true on OK, and its value is what the host gets as the save flag.
 */
#include "options/ColorSchemeForm.h"

#include "app/helpers/DialogRows.h"
#include "app/helpers/DialogSize.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "platform/ui/LookAndFeel.h"
#include "platform/ui/Skins.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TColorSchemeFrm* ColorSchemeFrm = nullptr;

namespace {

// A small palette: four colour dots on a round board.
QPixmap paletteImage()
{
    QPixmap picture(32, 32);
    // A new pixmap's contents are undefined, so it is cleared before the drawing; the corners
    // around the board stay transparent.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0x60, 0x40), 1));
    painter.setBrush(QColor(0xE8, 0xD0, 0xA8));
    painter.drawEllipse(2, 4, 28, 24);
    const QColor dots[] = {QColor(0xD0, 0x30, 0x30), QColor(0x30, 0x90, 0x30), QColor(0x30, 0x50, 0xD0),
                           QColor(0xE0, 0xC0, 0x20)};
    // Centres of the dots, paired by index with the colours above; both arrays must keep the four
    // entries the loop reads.
    const QPoint at[] = {{9, 11}, {17, 8}, {23, 14}, {19, 21}};
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(dots[i]);
        painter.drawEllipse(at[i], 3, 3);
    }
    return picture;
}

} // namespace

TColorSchemeFrm::TColorSchemeFrm(TColorSchemeHost host, QWidget* parent)
    : QDialog(parent), m_global(ColorSchemeFrm, this), m_host(std::move(host))
{
    setObjectName(QStringLiteral("ColorSchemeFrm"));
    // With this attribute exec() deletes the dialog before it returns, so it must live on the heap
    // and not be touched afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Color Scheme"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    palettePicture = new QLabel(this);
    palettePicture->setPixmap(paletteImage());
    palettePicture->setAlignment(Qt::AlignTop);
    top->addWidget(palettePicture);
    explanationLabel = new QLabel(QStringLiteral("Using this dialog box you can set up the interface color scheme. "
                                                 "Please select one of available color schemes below."),
                                  this);
    explanationLabel->setWordWrap(true);
    explanationLabel->setTextFormat(Qt::PlainText);
    top->addWidget(explanationLabel, 1);
    layout->addLayout(top);
    auto* choices = new QGridLayout;
    skinRadio = new QRadioButton(QStringLiteral("Color sheme:"), this);
    skinRadio->setChecked(true);
    skinCombo = new QComboBox(this);
    skinCombo->setEditable(false);
    skinCombo->setMaxVisibleItems(10);
    nativeColorsRadio = new QRadioButton(QStringLiteral("Use the desktop's native colors"), this);
    choices->addWidget(skinRadio, 0, 0);
    choices->addWidget(skinCombo, 0, 1);
    choices->addWidget(nativeColorsRadio, 1, 0, 1, 2);
    choices->setColumnStretch(1, 1);
    layout->addLayout(choices);
    layout->addStretch();
    buttonsLine = new QFrame(this);
    buttonsLine->setFrameShape(QFrame::HLine);
    layout->addWidget(buttonsLine);
    const TOkCancelRow buttons = MakeOkCancelRow(this, QStringLiteral("OK"), TRowIcons::None);
    okButton = buttons.Ok;
    cancelButton = buttons.Cancel;
    layout->addLayout(buttons.Layout);

    connect(okButton, &QPushButton::clicked, this, &TColorSchemeFrm::acceptScheme);
    // The radios use clicked, which setChecked does not emit, so checking them from code does not
    // apply a scheme.
    connect(skinRadio, &QRadioButton::clicked, this, &TColorSchemeFrm::applyChosenScheme);
    connect(nativeColorsRadio, &QRadioButton::clicked, this, &TColorSchemeFrm::applyChosenScheme);
    // This signal also fires when code fills the list or sets its index, as LoadColorSchemes does
    // below; the isVisible test in chooseSkin drops those calls.
    connect(skinCombo, &QComboBox::currentIndexChanged, this, &TColorSchemeFrm::chooseSkin);

    SaveOnClose = false;
    LoadColorSchemes();
    ApplyLook();
    Localize();
    // Needed as well as the call in Localize, which returns before reaching it when there is no
    // language file.
    fitSize();
}

TColorSchemeFrm::~TColorSchemeFrm() = default;

void TColorSchemeFrm::LoadColorSchemes()
{
    const TcxLookAndFeelController& controller = LookAndFeelController();
    // The snapshot that FormClose puts back unless OK was pressed, so it must be taken before any
    // choice is applied.
    InitialNativeColors = controller.NativeStyle;
    InitialSkinName = controller.SkinName;
    skinCombo->clear();
    for (const QString& name : SkinNames())
        if (name != QLatin1String("UserSkin")) skinCombo->addItem(name);
    // A skin that is not in the list, "UserSkin" among them, gives index -1 and an empty current
    // text, which ApplyColorScheme takes as leave the skin alone.
    skinCombo->setCurrentIndex(skinCombo->findText(InitialSkinName, Qt::MatchExactly | Qt::MatchCaseSensitive));
    (InitialNativeColors ? nativeColorsRadio : skinRadio)->setChecked(true);
    // An empty callback counts as no, so the native choice is then greyed out. Its checked state
    // is not changed by this.
    nativeColorsRadio->setEnabled(m_host.StandardStyle && m_host.StandardStyle());
}

void TColorSchemeFrm::ApplyLook() { ApplyWindowLook(this); }

void TColorSchemeFrm::Localize()
{
    if (!LanguageFile()) return;
    const QString toolbars = QStringLiteral("Toolbars");
    setWindowTitle(TranslateRaw(toolbars, QStringLiteral("Color Scheme"), QStringLiteral("Color Scheme")));
    okButton->setText(TranslateRaw(TText::ButtonOK));
    cancelButton->setText(TranslateRaw(TText::ButtonCancel));
    explanationLabel->setText(
        Translate(QStringLiteral("Miscellaneous"), QStringLiteral("Color scheme text"), explanationLabel->text()));
    skinRadio->setText(EnsureColon(windowTitle()));
    nativeColorsRadio->setText(
        TranslateRaw(toolbars, QStringLiteral("Native Colors"), QStringLiteral("Native Colors")));
    fitSize();
}

// The design size, or larger where the texts need it; not resizable.
void TColorSchemeFrm::fitSize() { FixDialogSize(this, QSize(377, 189)); }

// The controller is written first because the host's callback applies whatever the controller
// holds at that moment. An empty skinName keeps the current skin and changes just the native flag.
void TColorSchemeFrm::ApplyColorScheme(bool native, const QString& skinName)
{
    TcxLookAndFeelController& controller = LookAndFeelController();
    controller.NativeStyle = native;
    if (!skinName.isEmpty()) controller.SkinName = skinName;
    if (m_host.SetWindowColor) m_host.SetWindowColor(SaveOnClose);
}

void TColorSchemeFrm::applyChosenScheme()
{
    // Until the dialog is on screen, changes to the controls come from its own setup and must not
    // reach the controller.
    if (!isVisible()) return;
    ApplyColorScheme(nativeColorsRadio->isChecked(), skinCombo->currentText());
}

void TColorSchemeFrm::chooseSkin()
{
    if (!isVisible()) return;
    if (skinRadio->isChecked()) {
        applyChosenScheme();
        return;
    }
    // Picking a skin leaves the native colours.
    skinRadio->setChecked(true);
    // Called directly because setChecked emits no clicked. The radios exclude each other, so the
    // native one is already off when its state is read.
    applyChosenScheme();
}

void TColorSchemeFrm::acceptScheme()
{
    // Must come before accept(), which runs done() and FormClose before it returns; set later, the
    // choice would be undone as on Cancel.
    SaveOnClose = true;
    accept();
}

void TColorSchemeFrm::showEvent(QShowEvent* event)
{
    m_modal.Set();
    QDialog::showEvent(event);
}

void TColorSchemeFrm::FormClose()
{
    m_closed = true;
    // Opened with skin A and switched to B, OK applies B with the save flag true, while Cancel
    // writes A back with the flag false.
    if (SaveOnClose) ApplyColorScheme(nativeColorsRadio->isChecked(), skinCombo->currentText());
    else ApplyColorScheme(InitialNativeColors, InitialSkinName);
    m_modal.Clear();
}

void TColorSchemeFrm::done(int result)
{
    // Both accept() and reject() end here, and with them Esc and the title bar's close button. The
    // flag keeps a second call from applying the look again.
    if (!m_closed) FormClose();
    QDialog::done(result);
}

void ShowColorSchemeDialog(QWidget* centreOver, TColorSchemeHost host)
{
    // An existing dialog is reused with the host it was built with; the one passed here is then
    // left unused.
    auto* dialog = ColorSchemeFrm ? ColorSchemeFrm : new TColorSchemeFrm(std::move(host), centreOver);
    CentreWindowOver(dialog, centreOver);
    dialog->exec();
}
