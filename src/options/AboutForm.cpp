#include "options/AboutForm.h"

#include "app/helpers/ProgramInfo.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

TAboutFrm* AboutFrm = nullptr;

namespace {

const QString LinkStyle = QStringLiteral("color: %1; font-weight: bold; text-decoration: underline;");
const QString LinkColor = QStringLiteral("#2B5EC4");    // 0xC45E2B as BGR
const QString LinkHotColor = QStringLiteral("#FF6F4B"); // 0x4B6FFF as BGR

QPixmap banner()
{
    QPixmap picture(364, 170);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 170);
    sky.setColorAt(0, QColor(0x2B, 0x5E, 0xC4));
    sky.setColorAt(1, QColor(0x9F, 0xC3, 0xF0));
    painter.fillRect(picture.rect(), sky);
    // A calendar page.
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0x66, 0x66, 0x66), 2));
    painter.drawRoundedRect(24, 40, 90, 96, 8, 8);
    painter.fillRect(26, 42, 87, 22, QColor(0xC4, 0x3B, 0x2B));
    QFont number(QStringLiteral("DejaVu Sans"));
    number.setPixelSize(44);
    number.setBold(true);
    painter.setFont(number);
    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.drawText(QRect(24, 64, 90, 70), Qt::AlignCenter, QStringLiteral("14"));
    QFont title = number;
    title.setPixelSize(36);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(130, 48, 230, 48), Qt::AlignLeft | Qt::AlignVCenter, ProgramName);
    QFont version = number;
    version.setPixelSize(16);
    version.setBold(false);
    painter.setFont(version);
    painter.drawText(QRect(132, 96, 230, 24), Qt::AlignLeft | Qt::AlignVCenter, ProgramVersionText);
    return picture;
}

QFrame* line(QWidget* parent)
{
    auto* shape = new QFrame(parent);
    shape->setFrameShape(QFrame::HLine);
    return shape;
}

} // namespace

TAboutFrm::TAboutFrm(QWidget* parent) : QDialog(parent), m_global(AboutFrm, this)
{
    setObjectName(QStringLiteral("AboutFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    bannerPicture = new QLabel(this);
    bannerPicture->setPixmap(banner());
    bannerPicture->setScaledContents(true);
    layout->addWidget(bannerPicture);
    layout->addWidget(line(this));
    noticeLabel = new QLabel(QStringLiteral("\u00A9 2026 %1. All rights reserved.").arg(MakerName), this);
    QFont bold = noticeLabel->font();
    bold.setBold(true);
    noticeLabel->setFont(bold);
    layout->addWidget(noticeLabel);
    auto* links = new QGridLayout;
    auto* emailCaption = new QLabel(QStringLiteral("E-Mail:"), this);
    emailCaption->setObjectName(QStringLiteral("EmailCaption"));
    links->addWidget(emailCaption, 0, 0);
    emailLabel = new QLabel(SupportEmail, this);
    links->addWidget(emailLabel, 0, 1);
    auto* webCaption = new QLabel(QStringLiteral("Web:"), this);
    webCaption->setObjectName(QStringLiteral("WebCaption"));
    links->addWidget(webCaption, 1, 0);
    homePageLabel = new QLabel(MakerHomePage, this);
    links->addWidget(homePageLabel, 1, 1);
    links->setColumnStretch(1, 1);
    for (QLabel* link : {emailLabel, homePageLabel}) {
        link->setStyleSheet(LinkStyle.arg(LinkColor));
        link->setCursor(Qt::PointingHandCursor);
        link->setTextFormat(Qt::PlainText);
        link->installEventFilter(this);
    }
    layout->addLayout(links);
    layout->addWidget(line(this));
    translatorLabel = new QLabel(this);
    translatorLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(translatorLabel);
    translatorLine = line(this);
    layout->addWidget(translatorLine);
    auto* buttons = new QDialogButtonBox(this);
    okButton = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    okButton->setDefault(true);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    setWindowTitle(QStringLiteral("About %1").arg(ProgramName));
    ApplyLook();
    m_modal.Set();
    Localize();
}

TAboutFrm::~TAboutFrm() = default;

void TAboutFrm::ApplyLook() { ApplyWindowLook(this); }

void TAboutFrm::Localize()
{
    if (!LanguageFile()) return;
    QString caption = Translate(QStringLiteral("Toolbars"), QStringLiteral("About"), QStringLiteral("About %s"));
    if (const qsizetype at = caption.indexOf(QLatin1String("%s")); at >= 0) caption.replace(at, 2, ProgramName);
    setWindowTitle(caption);
    okButton->setText(TranslateRaw(TText::ButtonOK));
    const QString misc = QStringLiteral("Miscellaneous");
    QString copyright = TranslateRaw(misc, QStringLiteral("Copyright"), QStringLiteral("\u00A9 2026 %s. All rights reserved."));
    if (const qsizetype at = copyright.indexOf(QLatin1String("%s")); at >= 0) copyright.replace(at, 2, MakerName);
    noticeLabel->setText(copyright);
    findChild<QLabel*>(QStringLiteral("EmailCaption"))
        ->setText(EnsureColon(TranslateRaw(misc, QStringLiteral("E-Mail"), QStringLiteral("E-Mail"))));
    findChild<QLabel*>(QStringLiteral("WebCaption"))
        ->setText(EnsureColon(TranslateRaw(misc, QStringLiteral("Web"), QStringLiteral("Web"))));
    const QString label = TranslateRaw(QStringLiteral("Miscellaneous"), QStringLiteral("Interface translation"),
                                       QStringLiteral("Interface translation"));
    const QString translator = LanguageName() == QLatin1String("English")
                                   ? QString()
                                   : TranslateRaw(QStringLiteral("Info"), QStringLiteral("Translator's name"), QString());
    const bool named = !translator.isEmpty();
    translatorLabel->setText(named ? EnsureColon(label) + QLatin1Char(' ') + translator : QString());
    // Without a translator the line and its separator go, and the box gets shorter.
    translatorLabel->setVisible(named);
    translatorLine->setVisible(named);
}

bool TAboutFrm::eventFilter(QObject* watched, QEvent* event)
{
    auto* link = qobject_cast<QLabel*>(watched);
    if (link == emailLabel || link == homePageLabel) {
        if (event->type() == QEvent::Enter) link->setStyleSheet(LinkStyle.arg(LinkHotColor));
        if (event->type() == QEvent::Leave) link->setStyleSheet(LinkStyle.arg(LinkColor));
        if (event->type() == QEvent::MouseButtonRelease) {
            OpenUrlExternally(link == emailLabel ? QUrl(QStringLiteral("mailto:") + SupportEmail)
                                                 : QUrl(MakerHomePage));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutFrm::done(int result)
{
    m_modal.Clear();
    QDialog::done(result);
}

void ShowAboutBox(QWidget* centreOver)
{
    auto* box = AboutFrm ? AboutFrm : new TAboutFrm(centreOver);
    box->adjustSize();
    CentreWindowOver(box, centreOver);
    box->exec();
}
