#include "desktop/MissingProgramWindow.h"

#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

TProgramFrm* ProgramFrm = nullptr;

namespace {

const QString LinkStyle = QStringLiteral("color: %1; font-weight: bold; text-decoration: underline;");
const QString LinkColor = QStringLiteral("#2B5EC4");    // 0xC45E2B
const QString LinkHotColor = QStringLiteral("#FF6F4B"); // 0x4B6FFF

struct TProgramText
{
    const char* key;
    const char* english;
};
const TProgramText Texts[3] = {
    {"Run Program window text1", "Cannot find %s. If this program is not installed on your computer, you can download "
                                 "it at our website."},
    {"Run Program window text2", "Click here to download %s"},
    {"Run Program window text3", "If %s is already installed on your computer, please run it manually. Then next time "
                                 "you pressing this button it will be detected automatically."},
};

// The main window when it exists (it lives in a library above this one).
QWidget* mainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("MainFrm")) return window;
    return nullptr;
}

} // namespace

TProgramFrm::TProgramFrm(QWidget* parent) : QDialog(parent), m_global(ProgramFrm, this)
{
    setObjectName(QStringLiteral("ProgramFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Program"));
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    infoPicture = new QLabel(this);
    infoPicture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    infoPicture->setAlignment(Qt::AlignTop);
    body->addWidget(infoPicture);
    auto* texts = new QVBoxLayout;
    notFoundLabel = new QLabel(this);
    downloadLinkLabel = new QLabel(this);
    runManuallyLabel = new QLabel(this);
    // The texts wrap at a width that grows with the font: about fifty
    // characters, never narrower than the 300 pixels of the design.
    const int textWidth = std::max(300, fontMetrics().averageCharWidth() * 50);
    for (QLabel* label : {notFoundLabel, downloadLinkLabel, runManuallyLabel}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFixedWidth(textWidth);
        texts->addWidget(label);
    }
    downloadLinkLabel->setStyleSheet(LinkStyle.arg(LinkColor));
    downloadLinkLabel->setCursor(Qt::PointingHandCursor);
    downloadLinkLabel->installEventFilter(this);
    body->addLayout(texts, 1);
    layout->addLayout(body);
    buttonsLine = new QFrame(this);
    buttonsLine->setFrameShape(QFrame::HLine);
    layout->addWidget(buttonsLine);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setDefault(true);
    buttons->addWidget(okButton);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    ApplyLook();
    m_modal.Set();
}

TProgramFrm::~TProgramFrm() = default;

void TProgramFrm::ApplyLook() { ApplyWindowLook(this); }

void TProgramFrm::Localize()
{
    setWindowTitle(SiblingName);
    QLabel* labels[3] = {notFoundLabel, downloadLinkLabel, runManuallyLabel};
    for (int i = 0; i < 3; ++i) {
        const QString english = QString::fromLatin1(Texts[i].english);
        QString text = english;
        if (LanguageFile()) {
            text = Translate(QStringLiteral("Miscellaneous"), QString::fromLatin1(Texts[i].key), english);
            // A translation that does not name the program is not used.
            if (!text.contains(QLatin1String("%s"))) text = english;
        }
        if (const qsizetype at = text.indexOf(QLatin1String("%s")); at >= 0) text.replace(at, 2, SiblingName);
        labels[i]->setText(text);
    }
    okButton->setText(TranslateRaw(TText::ButtonOK));
}

void TProgramFrm::showEvent(QShowEvent* event)
{
    Localize();
    QDialog::showEvent(event);
}

void TProgramFrm::openDownloadPage() { OpenUrlExternally(QUrl(DownloadPageUrl)); }

bool TProgramFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == downloadLinkLabel) {
        switch (event->type()) {
        case QEvent::Enter: downloadLinkLabel->setStyleSheet(LinkStyle.arg(LinkHotColor)); break;
        case QEvent::Leave: downloadLinkLabel->setStyleSheet(LinkStyle.arg(LinkColor)); break;
        case QEvent::MouseButtonRelease: openDownloadPage(); return true;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TProgramFrm::done(int result)
{
    m_modal.Clear();
    QDialog::done(result);
}

void ShowMissingProgramWindow(const QString& siblingName)
{
    QWidget* main = mainWindow();
    auto* window = ProgramFrm ? ProgramFrm : new TProgramFrm(main);
    window->SiblingName = siblingName;
    window->DownloadPageUrl =
        siblingName == QLatin1String("Dunmarrow") ? DunmarrowDownloadPage : PellmarchDownloadPage;
    window->Localize();
    window->adjustSize();
    CentreWindowOver(window, main);
    window->exec();
}
