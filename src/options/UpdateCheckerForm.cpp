#include "options/UpdateCheckerForm.h"

#include "app/helpers/ProgramInfo.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "options/OptionSettings.h"
#include "options/UpdateCheckCommand.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TUpdateCheckerFrm* UpdateCheckerFrm = nullptr;

namespace {

const QString UpdateSection = QStringLiteral("Update Checker");

QString updateText(const char* key, const char* english)
{
    const QString text = QString::fromUtf8(english);
    return LanguageFile() ? Translate(UpdateSection, QString::fromLatin1(key), text) : text;
}

QString plainRead(const char* key)
{
    const QString text = QString::fromLatin1(key);
    return TranslateRaw(UpdateSection, text, text);
}

// The viewer's text styles: normal dark grey, heading bold, links blue and
// underlined. Arial 10 as the layout has it.
QTextCharFormat textStyle(int style)
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Arial")});
    format.setFontPointSize(10);
    switch (style) {
    case 1:
        format.setFontWeight(QFont::Bold);
        format.setForeground(Qt::black);
        break;
    case 4:
        format.setFontUnderline(true);
        format.setForeground(QColor(0x2B, 0x5E, 0xC4)); // 0xC45E2B
        break;
    default:
        format.setForeground(QColor(0x3C, 0x3C, 0x3C));
        break;
    }
    return format;
}

QFrame* separator(QWidget* parent)
{
    auto* shape = new QFrame(parent);
    shape->setFrameShape(QFrame::HLine);
    return shape;
}

void openVersionLink(const QString& target)
{
    if (IsOpenableVersionLink(target)) OpenUrlExternally(QUrl(target, QUrl::StrictMode));
}

} // namespace

bool IsOpenableVersionLink(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto")) {
        // Header fields (subject, body, attachments ...) could make the mail
        // program do more than start a message to the address.
        static const QRegularExpression plainAddress(QStringLiteral("^[^@\\s?&#/:<>\"]+@[^@\\s?&#/:<>\"]+$"));
        return !url.hasQuery() && !url.hasFragment() && plainAddress.match(url.path()).hasMatch();
    }
    return false;
}

TUpdateCheckerFrm::TUpdateCheckerFrm(QWidget* parent) : QWidget(parent), m_global(UpdateCheckerFrm, this)
{
    setObjectName(QStringLiteral("UpdateCheckerFrm"));
    // A window of its own with its taskbar button, not owned by another one;
    // only the close box.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* versions = new QGridLayout;
    yourVersionLabel = new QLabel(QStringLiteral("Your version:"), this);
    programVersionLabel = new QLabel(this);
    latestVersionLabel = new QLabel(QStringLiteral("Latest version:"), this);
    offeredVersionLabel = new QLabel(this);
    for (QLabel* label : {programVersionLabel, offeredVersionLabel}) label->setTextFormat(Qt::PlainText);
    versions->addWidget(yourVersionLabel, 0, 0);
    versions->addWidget(programVersionLabel, 0, 1);
    versions->addWidget(latestVersionLabel, 1, 0);
    versions->addWidget(offeredVersionLabel, 1, 1);
    versions->setColumnStretch(1, 1);
    layout->addLayout(versions);

    newsFrame = new QFrame(this);
    newsFrame->setFrameShape(QFrame::Box);
    auto* frame = new QVBoxLayout(newsFrame);
    frame->setContentsMargins(1, 1, 1, 1);
    newsEdit = new QTextBrowser(newsFrame);
    newsEdit->setFrameShape(QFrame::NoFrame);
    newsEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    newsEdit->setOpenLinks(false);
    newsEdit->setOpenExternalLinks(false);
    frame->addWidget(newsEdit);
    layout->addWidget(newsFrame, 1);

    auto* links = new QHBoxLayout;
    notRemindCheck = new QCheckBox(QStringLiteral("Do not remind about this version"), this);
    links->addWidget(notRemindCheck);
    links->addStretch();
    historyButton = new QPushButton(QStringLiteral("History of changes"), this);
    downloadButton = new QPushButton(QStringLiteral("Download"), this);
    QFont bold = downloadButton->font();
    bold.setBold(true);
    downloadButton->setFont(bold);
    links->addWidget(historyButton);
    links->addWidget(downloadButton);
    layout->addLayout(links);
    buttonsLine = separator(this);
    layout->addWidget(buttonsLine);
    auto* bottom = new QDialogButtonBox(this);
    okButton = bottom->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    okButton->setDefault(true);
    layout->addWidget(bottom);

    connect(okButton, &QPushButton::clicked, this, &QWidget::close);
    connect(historyButton, &QPushButton::clicked, this, &TUpdateCheckerFrm::openHistory);
    connect(downloadButton, &QPushButton::clicked, this, &TUpdateCheckerFrm::openDownload);
    connect(newsEdit, &QTextBrowser::anchorClicked, this, &TUpdateCheckerFrm::openNewsLink);
    resize(440, 300);
    ApplyLook();
    Localize();
}

TUpdateCheckerFrm::~TUpdateCheckerFrm() = default;

void TUpdateCheckerFrm::ApplyLook() { ApplyWindowLook(this); }

void TUpdateCheckerFrm::Localize()
{
    setWindowTitle(ProgramName + QStringLiteral(" - Update Checker"));
    if (!LanguageFile()) return;
    setWindowTitle(ProgramName + QStringLiteral(" - ") + plainRead("Update Checker"));
    yourVersionLabel->setText(EnsureColon(plainRead("Your version")));
    latestVersionLabel->setText(EnsureColon(plainRead("Latest version")));
    notRemindCheck->setText(plainRead("Do not remind about this version"));
    historyButton->setText(plainRead("History of changes"));
    downloadButton->setText(plainRead("Download"));
    okButton->setText(TranslateRaw(TText::ButtonOK));
}

void TUpdateCheckerFrm::clearViewer()
{
    newsEdit->clear();
    newsEdit->document()->setDefaultFont(QFont(QStringLiteral("Arial"), 10));
}

void TUpdateCheckerFrm::Fill(const TMyUpdater& updater)
{
    const TMyVersionInfo& info = updater.Info;
    clearViewer();
    programVersionLabel->setText(ProgramName + QLatin1Char(' ') + ProgramVersionText);
    offeredVersionLabel->setText(info.Title + QLatin1Char(' ') + info.VersionText);
    QFont offered = offeredVersionLabel->font();
    offered.setBold(info.VersionNumber > ProgramVersionNumber);
    offeredVersionLabel->setFont(offered);
    OfferedVersion = info.VersionNumber;

    const TUpdateCheckContext& context = UpdateCheckContext();
    const TOptionValues* values = context.Values ? context.Values() : nullptr;
    QTextCursor cursor(newsEdit->document());
    // Every text from the version file goes in as plain text, never as markup.
    auto paragraph = [&](const QString& text, int style, bool first = false) {
        if (!first) cursor.insertBlock();
        cursor.setCharFormat(textStyle(style));
        cursor.insertText(text, textStyle(style));
    };

    if (!updater.NewerAvailable) {
        historyButton->hide();
        downloadButton->hide();
        notRemindCheck->hide();
        QString text = updateText("Update Checker text1", "Your version of %s is up to date.");
        if (const qsizetype at = text.indexOf(QLatin1String("%s")); at >= 0) text.replace(at, 2, ProgramName);
        paragraph(text, 0, true);
        return;
    }

    const bool autoCheck = values && values->AutoCheckUpdates;
    notRemindCheck->setVisible(autoCheck);
    notRemindCheck->setChecked(autoCheck && !updater.Silent && values->NotRemindVersion == info.VersionNumber);
    DownloadUrl = EnglishValue(info.Download);
    ChangesUrl = EnglishValue(info.Changes);
    downloadButton->setVisible(!DownloadUrl.isEmpty());
    historyButton->setVisible(!ChangesUrl.isEmpty());

    paragraph(EnsureColon(updateText("Update Checker text2", "New version is available")), 0, true);
    paragraph(info.Title + QLatin1Char(' ') + info.VersionText, 1);
    if (!info.VersionText.toLower().contains(QLatin1String("beta")))
        paragraph(updateText("Update Checker text3", "It is recommended that you download and install this update."), 0);
    if (info.ShowNote) {
        const QString note = EnglishValue(info.Note);
        const QString link = EnglishValue(info.NoteURL);
        if (!note.isEmpty() || !link.isEmpty()) paragraph(QString(), 0);
        if (!note.isEmpty()) {
            const QStringList lines = QString(note).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
            for (const QString& line : lines) paragraph(line, 0);
        }
        if (!link.isEmpty()) {
            QTextCharFormat format = textStyle(4);
            format.setAnchor(true);
            format.setAnchorHref(link.left(4) == QLatin1String("http") ? link : QStringLiteral("mailto:") + link);
            cursor.insertBlock();
            cursor.insertText(link, format);
        }
    }
    fitToDocument();
}

void TUpdateCheckerFrm::fitToDocument()
{
    // The note area takes what the window grows by: the document's overflow,
    // down to the bottom of the screen's available area at the most; the
    // viewer scrolls what still does not fit. While the window is hidden the
    // layouts place their widgets only when asked, the note frame's after the
    // window's, and the viewer's viewport follows only once it is shown: the
    // viewer's own contents rectangle is the width the text wraps at and the
    // height it has.
    m_grownBy = 0;
    layout()->activate();
    newsFrame->layout()->activate();
    const QRect viewer = newsEdit->contentsRect();
    QTextDocument* document = newsEdit->document();
    document->setTextWidth(viewer.width());
    const int extra = int(std::ceil(document->size().height())) - viewer.height();
    if (extra > 0) {
        int grown = height() + extra;
        if (const QScreen* s = screen()) {
            const QRect frame = WindowFrame(this);
            const int border = frame.height() - height();
            grown = std::min(grown, s->availableGeometry().bottom() + 1 - frame.top() - border);
        }
        if (grown > height()) {
            m_grownBy = grown - height();
            resize(width(), grown);
        }
    }
    FitWindowToScreen(this);
}

void TUpdateCheckerFrm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    giveBackFrameRoom();
    // Under X11 the window manager puts the frame on a moment later.
    RefitWhenFramed(this, [this] { giveBackFrameRoom(); });
}

void TUpdateCheckerFrm::giveBackFrameRoom()
{
    // Shown, the window has its frame: what the growth took of the frame's
    // room below is given back, so OK stays on the screen.
    if (const QScreen* s = screen(); s && m_grownBy > 0) {
        const int over = WindowFrame(this).bottom() - s->availableGeometry().bottom();
        if (over > 0) {
            const int back = std::min(over, m_grownBy);
            m_grownBy -= back;
            resize(width(), height() - back);
        }
    }
    FitWindowToScreen(this);
}

void TUpdateCheckerFrm::openHistory()
{
    if (!ChangesUrl.isEmpty()) openVersionLink(ChangesUrl);
}

void TUpdateCheckerFrm::openDownload()
{
    if (!DownloadUrl.isEmpty()) openVersionLink(DownloadUrl);
}

void TUpdateCheckerFrm::openNewsLink(const QUrl& link)
{
    openVersionLink(link.toString(QUrl::FullyEncoded));
}

void TUpdateCheckerFrm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TUpdateCheckerFrm::closeEvent(QCloseEvent* event)
{
    if (!notRemindCheck->isHidden()) {
        const TUpdateCheckContext& context = UpdateCheckContext();
        if (TOptionValues* values = context.Values ? context.Values() : nullptr) {
            values->NotRemindVersion = notRemindCheck->isChecked() ? OfferedVersion : 0;
            SaveNotRemindVersion(*values);
        }
    }
    QWidget::closeEvent(event);
}
