#include "options/TipOfTheDayForm.h"

#include "app/helpers/ProgramInfo.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "app/look/SkinPalette.h"
#include "options/OptionsForm.h"

#include <QDialogButtonBox>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

TTipOfTheDayFrm* TipOfTheDayFrm = nullptr;

namespace {

const QString TipSection = QStringLiteral("Tip of the Day");
const QString TipLinkStyle = QStringLiteral("color: %1; font-weight: bold;%2");

class GradientLine : public QWidget
{
public:
    using QWidget::QWidget;
    QColor frame = QColor(0xB7, 0xB7, 0xB7);

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor window = palette().color(QPalette::Window);
        for (int x = 0; x < width(); ++x) painter.fillRect(x, 0, 1, height(), TipLineColor(window, frame, x, width()));
    }
};

QString raw(const QString& section, const char* key)
{
    return TranslateRaw(section, QString::fromLatin1(key), QString::fromLatin1(key));
}

} // namespace

const TTip (&Tips())[kTipCount]
{
    static const TTip tips[kTipCount] = {
        {"Tip19", 8, "Morvanta draws a calendar with your entries directly on Desktop. You can change its size, "
                     "position and appearance in the program Options.", false},
        {"Tip20", 21, "You can simply double click any calendar cell on your Desktop to add or edit entries. Also you "
                      "can work with the entries in the program's main window.", false},
        {"Tip21", 21, "Single click the navigation arrows on the calendar header to change months or years. Also you "
                      "can change the calendar date using the commands of popup menu, which appear when you click "
                      "the program's icon in system tray.", false},
        {"Tip22", 21, "When you close %s, it will be minimized to system tray (this option is active by default). To "
                      "open the program again, simply click on its icon in system tray. To exit the program, please "
                      "click the \"File - Exit\" main menu item.", true},
        {"Tip1", 22, "%s supports various interface types and color schemes. To change the interface type, use the "
                     "\"View\" main menu item and to change the color, \"View \u2013 Color Scheme\" main menu item.",
         true},
        {"Tip10", 15, "All description areas support rich text formatting (RTF), images, tables and hyperlink "
                      "insertion. You can add a link to any URL, external file or any entry in the %s database.",
         true},
        {"Tip11", 15, "You can paste contents of the clipboard into a description area in various ways using the "
                      "\"Paste Special\" popup menu item. Also you can simply drag and drop text from other programs "
                      "into the description.", false},
        {"Tip17", 1, "If you drag any Appointment record to the program's calendar in the main window, its start and "
                     "end date will change.", false},
        {"Tip14", 20, "If you are interested in %s updates, you can subscribe to a special newsletter using \"Help - "
                      "Information about updates\" main menu item.", true},
    };
    return tips;
}

QColor TipLineColor(QColor window, QColor frame, int x, int width)
{
    const int half = width / 2;
    const auto channel = [&](int f, int p) { return x <= half ? f + (p - f) * x / width : p - (p - f) * x / width; };
    return QColor(channel(window.red(), frame.red()), channel(window.green(), frame.green()),
                  channel(window.blue(), frame.blue()));
}

TTipOfTheDayFrm::TTipOfTheDayFrm(QWidget* parent) : QDialog(parent), m_global(TipOfTheDayFrm, this)
{
    setObjectName(QStringLiteral("TipOfTheDayFrm"));
    // Its own top-level window with a taskbar button.
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* box = new QFrame(this);
    box->setFrameShape(QFrame::Box);
    auto* grid = new QGridLayout(box);
    auto* image = new QLabel(box);
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    grid->addWidget(image, 0, 0, 2, 1, Qt::AlignTop);
    headingLabel = new QLabel(QStringLiteral("Did you know..."), box);
    QFont heading(QStringLiteral("Arial"));
    heading.setPixelSize(13);
    heading.setBold(true);
    headingLabel->setFont(heading);
    headingLabel->setStyleSheet(QStringLiteral("color: #666666;"));
    grid->addWidget(headingLabel, 0, 0, 1, 2, Qt::AlignHCenter); // centred over the whole tip box
    gradientLine = new GradientLine(box);
    gradientLine->setFixedHeight(1);
    grid->addWidget(gradientLine, 1, 1);
    tipEdit = new QTextBrowser(box);
    tipEdit->setFrameShape(QFrame::NoFrame);
    QFont text(QStringLiteral("Arial"));
    text.setPixelSize(13);
    tipEdit->setFont(text);
    tipEdit->setStyleSheet(QStringLiteral("color: #666666; background: white;"));
    tipEdit->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(tipEdit, 2, 0, 1, 2);
    auto* paging = new QHBoxLayout;
    previousButton = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), QString(), box);
    nextButton = new QPushButton(style()->standardIcon(QStyle::SP_ArrowForward), QString(), box);
    for (QPushButton* b : {previousButton, nextButton}) b->setAutoDefault(false);
    moreInfoLabel = new QLabel(QStringLiteral("More info..."), box);
    moreInfoLabel->setFont(heading);
    moreInfoLabel->setStyleSheet(TipLinkStyle.arg(QStringLiteral("#2B5EC4"), QString()));
    moreInfoLabel->setCursor(Qt::PointingHandCursor);
    moreInfoLabel->installEventFilter(this);
    paging->addWidget(previousButton);
    paging->addStretch();
    paging->addWidget(moreInfoLabel);
    paging->addStretch();
    paging->addWidget(nextButton);
    grid->addLayout(paging, 3, 0, 1, 2);
    layout->addWidget(box, 1);
    auto* bottom = new QHBoxLayout;
    showTipsCheck = new QCheckBox(QStringLiteral("Show tips at startup"), this);
    showTipsCheck->setChecked(true);
    auto* buttons = new QDialogButtonBox(this);
    okButton = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    okButton->setDefault(true);
    bottom->addWidget(showTipsCheck);
    bottom->addStretch();
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    resize(410, 300);

    connect(previousButton, &QPushButton::clicked, this, &TTipOfTheDayFrm::showPreviousTip);
    connect(nextButton, &QPushButton::clicked, this, &TTipOfTheDayFrm::showNextTip);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    ApplyLook();
    for (int i = 0; i < kTipCount; ++i) TipTexts[i] = QString::fromUtf8(Tips()[i].english);
}

TTipOfTheDayFrm::~TTipOfTheDayFrm()
{
    if (!m_closed) FormClose();
}

void TTipOfTheDayFrm::ApplyLook()
{
    ApplyWindowLook(this);
    static_cast<GradientLine*>(gradientLine)->frame = ToQColor(PaletteFrameColor);
    gradientLine->update();
}

void TTipOfTheDayFrm::Localize()
{
    for (int i = 0; i < kTipCount; ++i) {
        const TTip& tip = Tips()[i];
        QString text = QString::fromUtf8(tip.english);
        if (LanguageFile()) text = Translate(TipSection, QString::fromLatin1(tip.key), text);
        if (tip.productName) text.replace(QLatin1String("%s"), ProgramName);
        TipTexts[i] = text;
    }
    if (LanguageFile()) {
        setWindowTitle(raw(QStringLiteral("Toolbars"), "Tip of the day"));
        okButton->setText(TranslateRaw(TText::ButtonOK));
        headingLabel->setText(EnsureEllipsis(raw(TipSection, "Did you know")));
        moreInfoLabel->setText(EnsureEllipsis(raw(TipSection, "More info")));
        previousButton->setToolTip(raw(TipSection, "Previous Tip"));
        nextButton->setToolTip(raw(TipSection, "Next Tip"));
        showTipsCheck->setText(raw(TipSection, "Show tips at startup"));
    } else {
        setWindowTitle(QStringLiteral("Tip of the day"));
    }
    ShowTip();
}

void TTipOfTheDayFrm::ShowTip()
{
    if (TipIndex >= 0 && TipIndex < kTipCount) tipEdit->setPlainText(TipTexts[TipIndex]);
}

void TTipOfTheDayFrm::FormShow()
{
    Localize();
    LoadTipSettings(this);
    showTipsCheck->setChecked(ShowTips);
    // A hand-edited number outside the nine tips starts at the first one.
    TipIndex = TipNumber >= 0 && TipNumber < kTipCount ? TipNumber : 0;
    ShowTip();
}

void TTipOfTheDayFrm::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TTipOfTheDayFrm::showPreviousTip()
{
    TipIndex = TipIndex - 1 < 0 ? kTipCount - 1 : TipIndex - 1;
    ShowTip();
}

void TTipOfTheDayFrm::showNextTip()
{
    TipIndex = TipIndex + 1 >= kTipCount ? 0 : TipIndex + 1;
    ShowTip();
}

void TTipOfTheDayFrm::openTipHelp()
{
    if (TipIndex >= 0 && TipIndex < kTipCount) OpenHelp(Tips()[TipIndex].helpTopic);
}

void TTipOfTheDayFrm::FormClose()
{
    m_closed = true;
    TipIndex = TipIndex + 1 >= kTipCount || TipIndex < 0 ? 0 : TipIndex + 1;
    ShowTips = showTipsCheck->isChecked();
    TipNumber = TipIndex;
    SaveTipSettings(this, OptionsFrm ? &OptionsFrm->Values.ShowTips : nullptr);
}

void TTipOfTheDayFrm::closeEvent(QCloseEvent* event)
{
    if (!m_closed) FormClose();
    QDialog::closeEvent(event);
}

void TTipOfTheDayFrm::done(int result)
{
    if (!m_closed) FormClose();
    QDialog::done(result);
}

void TTipOfTheDayFrm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        openTipHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TTipOfTheDayFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == moreInfoLabel) {
        if (event->type() == QEvent::Enter)
            moreInfoLabel->setStyleSheet(
                TipLinkStyle.arg(QStringLiteral("#FF6F4B"), QStringLiteral(" text-decoration: underline;")));
        if (event->type() == QEvent::Leave)
            moreInfoLabel->setStyleSheet(TipLinkStyle.arg(QStringLiteral("#2B5EC4"), QString()));
        if (event->type() == QEvent::MouseButtonRelease) {
            openTipHelp();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowTipOfTheDay(QWidget* centreOver)
{
    auto* window = TipOfTheDayFrm ? TipOfTheDayFrm : new TTipOfTheDayFrm(nullptr);
    CentreWindowOver(window, centreOver);
    window->show();
    window->raise();
    window->activateWindow();
}
