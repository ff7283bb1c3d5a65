#include "options/UpdateCheckerForm.h"

#include "app/helpers/ProgramInfo.h"
#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "options/OptionSettings.h"
#include "options/UpdateCheckCommand.h"

#include <QCheckBox>
#include <QCloseEvent>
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
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    auto* versions = new QGridLayout;
    Label8 = new QLabel(QStringLiteral("Your version:"), this);
    Label2 = new QLabel(this);
    Label1 = new QLabel(QStringLiteral("Latest version:"), this);
    Label3 = new QLabel(this);
    for (QLabel* label : {Label2, Label3}) label->setTextFormat(Qt::PlainText);
    versions->addWidget(Label8, 0, 0);
    versions->addWidget(Label2, 0, 1);
    versions->addWidget(Label1, 1, 0);
    versions->addWidget(Label3, 1, 1);
    versions->setColumnStretch(1, 1);
    layout->addLayout(versions);

    Shape5 = new QFrame(this);
    Shape5->setFrameShape(QFrame::Box);
    auto* frame = new QVBoxLayout(Shape5);
    frame->setContentsMargins(1, 1, 1, 1);
    cxRichView1 = new QTextBrowser(Shape5);
    cxRichView1->setFrameShape(QFrame::NoFrame);
    cxRichView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxRichView1->setOpenLinks(false);
    cxRichView1->setOpenExternalLinks(false);
    frame->addWidget(cxRichView1);
    layout->addWidget(Shape5, 1);

    auto* links = new QHBoxLayout;
    cxCheckBox1 = new QCheckBox(QStringLiteral("Do not remind about this version"), this);
    links->addWidget(cxCheckBox1);
    links->addStretch();
    cxButton3 = new QPushButton(QStringLiteral("History of changes"), this);
    cxButton4 = new QPushButton(QStringLiteral("Download"), this);
    QFont bold = cxButton4->font();
    bold.setBold(true);
    cxButton4->setFont(bold);
    links->addWidget(cxButton3);
    links->addWidget(cxButton4);
    layout->addLayout(links);
    Shape1 = separator(this);
    layout->addWidget(Shape1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    cxButton1 = new QPushButton(QStringLiteral("OK"), this);
    cxButton1->setDefault(true);
    bottom->addWidget(cxButton1);
    layout->addLayout(bottom);

    connect(cxButton1, &QPushButton::clicked, this, &QWidget::close);
    connect(cxButton3, &QPushButton::clicked, this, &TUpdateCheckerFrm::cxButton3Click);
    connect(cxButton4, &QPushButton::clicked, this, &TUpdateCheckerFrm::cxButton4Click);
    connect(cxRichView1, &QTextBrowser::anchorClicked, this, &TUpdateCheckerFrm::RichView1Jump);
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
    Label8->setText(EnsureColon(plainRead("Your version")));
    Label1->setText(EnsureColon(plainRead("Latest version")));
    cxCheckBox1->setText(plainRead("Do not remind about this version"));
    cxButton3->setText(plainRead("History of changes"));
    cxButton4->setText(plainRead("Download"));
    cxButton1->setText(TranslateRaw(TText::ButtonOK));
}

void TUpdateCheckerFrm::clearViewer()
{
    cxRichView1->clear();
    cxRichView1->document()->setDefaultFont(QFont(QStringLiteral("Arial"), 10));
}

void TUpdateCheckerFrm::Fill(const TMyUpdater& updater)
{
    const TMyVersionInfo& info = updater.Info;
    clearViewer();
    Label2->setText(ProgramName + QLatin1Char(' ') + ProgramVersionText);
    Label3->setText(info.Title + QLatin1Char(' ') + info.VersionText);
    QFont offered = Label3->font();
    offered.setBold(info.VersionNumber > ProgramVersionNumber);
    Label3->setFont(offered);
    OfferedVersion = info.VersionNumber;

    const TUpdateCheckContext& context = UpdateCheckContext();
    const TOptionValues* values = context.Values ? context.Values() : nullptr;
    QTextCursor cursor(cxRichView1->document());
    // Every text from the version file goes in as plain text, never as markup.
    auto paragraph = [&](const QString& text, int style, bool first = false) {
        if (!first) cursor.insertBlock();
        cursor.setCharFormat(textStyle(style));
        cursor.insertText(text, textStyle(style));
    };

    if (!updater.NewerAvailable) {
        cxButton3->hide();
        cxButton4->hide();
        cxCheckBox1->hide();
        QString text = updateText("Update Checker text1", "Your version of %s is up to date.");
        if (const qsizetype at = text.indexOf(QLatin1String("%s")); at >= 0) text.replace(at, 2, ProgramName);
        paragraph(text, 0, true);
        return;
    }

    const bool autoCheck = values && values->AutoCheckUpdates;
    cxCheckBox1->setVisible(autoCheck);
    cxCheckBox1->setChecked(autoCheck && !updater.Silent && values->NotRemindVersion == info.VersionNumber);
    DownloadUrl = EnglishValue(info.Download);
    ChangesUrl = EnglishValue(info.Changes);
    cxButton4->setVisible(!DownloadUrl.isEmpty());
    cxButton3->setVisible(!ChangesUrl.isEmpty());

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
    // The note area takes what the window grows by; the window never grows
    // past the bottom of the screen unless it already reached past it.
    layout()->activate();
    QTextDocument* document = cxRichView1->document();
    document->setTextWidth(cxRichView1->viewport()->width());
    const int extra = int(document->size().height()) + 2 * cxRichView1->frameWidth() - cxRichView1->height();
    if (extra <= 0) return;
    const int former = height();
    int grown = former + extra;
    if (const QScreen* s = screen()) {
        const int space = s->geometry().bottom() + 1 - y();
        if (space < grown && space > former) grown = space;
    }
    resize(width(), grown);
}

void TUpdateCheckerFrm::cxButton3Click()
{
    if (!ChangesUrl.isEmpty()) openVersionLink(ChangesUrl);
}

void TUpdateCheckerFrm::cxButton4Click()
{
    if (!DownloadUrl.isEmpty()) openVersionLink(DownloadUrl);
}

void TUpdateCheckerFrm::RichView1Jump(const QUrl& link)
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
    if (!cxCheckBox1->isHidden()) {
        const TUpdateCheckContext& context = UpdateCheckContext();
        if (TOptionValues* values = context.Values ? context.Values() : nullptr) {
            values->NotRemindVersion = cxCheckBox1->isChecked() ? OfferedVersion : 0;
            SaveNotRemindVersion(*values);
        }
    }
    QWidget::closeEvent(event);
}
