#include "options/ColorSchemeForm.h"

#include "app/helpers/DialogRows.h"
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
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0x60, 0x40), 1));
    painter.setBrush(QColor(0xE8, 0xD0, 0xA8));
    painter.drawEllipse(2, 4, 28, 24);
    const QColor dots[] = {QColor(0xD0, 0x30, 0x30), QColor(0x30, 0x90, 0x30), QColor(0x30, 0x50, 0xD0),
                           QColor(0xE0, 0xC0, 0x20)};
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
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Color Scheme"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Image1 = new QLabel(this);
    Image1->setPixmap(paletteImage());
    Image1->setAlignment(Qt::AlignTop);
    top->addWidget(Image1);
    cxLabel1 = new QLabel(QStringLiteral("Using this dialog box you can set up the interface color scheme. Please "
                                         "select one of available color schemes below."),
                          this);
    cxLabel1->setWordWrap(true);
    cxLabel1->setTextFormat(Qt::PlainText);
    top->addWidget(cxLabel1, 1);
    layout->addLayout(top);
    auto* choices = new QGridLayout;
    cxRadioButton1 = new QRadioButton(QStringLiteral("Color sheme:"), this);
    cxRadioButton1->setChecked(true);
    cxComboBox1 = new QComboBox(this);
    cxComboBox1->setEditable(false);
    cxComboBox1->setMaxVisibleItems(10);
    cxRadioButton2 = new QRadioButton(QStringLiteral("Use Windows native colors"), this);
    choices->addWidget(cxRadioButton1, 0, 0);
    choices->addWidget(cxComboBox1, 0, 1);
    choices->addWidget(cxRadioButton2, 1, 0, 1, 2);
    choices->setColumnStretch(1, 1);
    layout->addLayout(choices);
    layout->addStretch();
    Shape3 = new QFrame(this);
    Shape3->setFrameShape(QFrame::HLine);
    layout->addWidget(Shape3);
    const TOkCancelRow buttons = MakeOkCancelRow(this, QStringLiteral("OK"), TRowIcons::None);
    cxButton1 = buttons.Ok;
    cxButton2 = buttons.Cancel;
    layout->addLayout(buttons.Layout);
    resize(377, 189);

    connect(cxButton1, &QPushButton::clicked, this, &TColorSchemeFrm::cxButton1Click);
    connect(cxRadioButton1, &QRadioButton::clicked, this, &TColorSchemeFrm::cxRadioButton1Click);
    connect(cxRadioButton2, &QRadioButton::clicked, this, &TColorSchemeFrm::cxRadioButton1Click);
    connect(cxComboBox1, &QComboBox::currentIndexChanged, this, &TColorSchemeFrm::cxComboBox1PropertiesChange);

    SaveOnClose = false;
    LoadColorSchemes();
    ApplyLook();
    Localize();
}

TColorSchemeFrm::~TColorSchemeFrm() = default;

void TColorSchemeFrm::LoadColorSchemes()
{
    const TcxLookAndFeelController& controller = LookAndFeelController();
    InitialNativeColors = controller.NativeStyle;
    InitialSkinName = controller.SkinName;
    cxComboBox1->clear();
    for (const QString& name : SkinNames())
        if (name != QLatin1String("UserSkin")) cxComboBox1->addItem(name);
    cxComboBox1->setCurrentIndex(cxComboBox1->findText(InitialSkinName, Qt::MatchExactly | Qt::MatchCaseSensitive));
    (InitialNativeColors ? cxRadioButton2 : cxRadioButton1)->setChecked(true);
    cxRadioButton2->setEnabled(m_host.StandardStyle && m_host.StandardStyle());
}

void TColorSchemeFrm::ApplyLook() { ApplyWindowLook(this); }

void TColorSchemeFrm::Localize()
{
    if (!LanguageFile()) return;
    const QString toolbars = QStringLiteral("Toolbars");
    setWindowTitle(TranslateRaw(toolbars, QStringLiteral("Color Scheme"), QStringLiteral("Color Scheme")));
    cxButton1->setText(TranslateRaw(TText::ButtonOK));
    cxButton2->setText(TranslateRaw(TText::ButtonCancel));
    cxLabel1->setText(Translate(QStringLiteral("Miscellaneous"), QStringLiteral("Color scheme text"), cxLabel1->text()));
    cxRadioButton1->setText(EnsureColon(windowTitle()));
    cxRadioButton2->setText(TranslateRaw(toolbars, QStringLiteral("Native Colors"), QStringLiteral("Native Colors")));
}

void TColorSchemeFrm::ApplyColorScheme(bool native, const QString& skinName)
{
    TcxLookAndFeelController& controller = LookAndFeelController();
    controller.NativeStyle = native;
    if (!skinName.isEmpty()) controller.SkinName = skinName;
    if (m_host.SetWindowColor) m_host.SetWindowColor(SaveOnClose);
}

void TColorSchemeFrm::cxRadioButton1Click()
{
    if (!isVisible()) return;
    ApplyColorScheme(cxRadioButton2->isChecked(), cxComboBox1->currentText());
}

void TColorSchemeFrm::cxComboBox1PropertiesChange()
{
    if (!isVisible()) return;
    if (cxRadioButton1->isChecked()) {
        cxRadioButton1Click();
        return;
    }
    // Picking a skin leaves the native colours.
    cxRadioButton1->setChecked(true);
    cxRadioButton1Click();
}

void TColorSchemeFrm::cxButton1Click()
{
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
    if (SaveOnClose) ApplyColorScheme(cxRadioButton2->isChecked(), cxComboBox1->currentText());
    else ApplyColorScheme(InitialNativeColors, InitialSkinName);
    m_modal.Clear();
}

void TColorSchemeFrm::done(int result)
{
    if (!m_closed) FormClose();
    QDialog::done(result);
}

void ShowColorSchemeDialog(QWidget* centreOver, TColorSchemeHost host)
{
    auto* dialog = ColorSchemeFrm ? ColorSchemeFrm : new TColorSchemeFrm(std::move(host), centreOver);
    CentreWindowOver(dialog, centreOver);
    dialog->exec();
}
