/*
 * Asks whether to subscribe or unsubscribe and hands a matching mailto link to OpenUrlExternally;
 * it sends no mail itself. The constructor fills in the English texts, and Localize then replaces
 * them if a language file is loaded. The radio buttons have no handlers of their own: sendRequest
 * reads them when OK is clicked. The modal mark is set during construction and cleared in done().
 */
#include "options/NewsletterForm.h"

#include "app/helpers/ProgramInfo.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/DialogRows.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "platform/ui/CommandGuard.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TNewsletterFrm* NewsletterFrm = nullptr;

namespace {

// Holds two "%s" marks, both for the program name. It stays unfilled so that Localize can hand it
// over as the default text with the marks still in place.
const char* const ExplanationText =
    "If you like %s software and are interested in updates, we can send you notifications about new versions. "
    "Using this dialog box you can subscribe to or unsubscribe from the %s newsletter. We guarantee that your email "
    "address will not be shared with third parties or used inappropriately.";

// Replaces one mark per call, so a text with two needs two nested calls, as in the constructor.
// The 2 is the length of "%s"; a text without the mark comes back unchanged.
QString replaceFirst(QString text, const QString& by)
{
    if (const qsizetype at = text.indexOf(QLatin1String("%s")); at >= 0) text.replace(at, 2, by);
    return text;
}

// An open envelope with a letter.
QPixmap envelopeImage()
{
    QPixmap picture(32, 32);
    // Clears the undefined contents of a new pixmap, so that the area around the envelope is
    // transparent.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x66, 0x66, 0x66), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(8, 3, 16, 18);
    painter.drawLine(11, 8, 21, 8);
    painter.drawLine(11, 12, 21, 12);
    painter.setBrush(QColor(0xF0, 0xD8, 0x90));
    // Drawn after the letter on purpose: the polygon's V-shaped top, dipping to (16, 24), covers
    // the letter's lower corners and makes it look tucked in.
    const QPoint back[] = {{2, 14}, {16, 24}, {30, 14}, {30, 30}, {2, 30}};
    painter.drawPolygon(back, 5);
    painter.drawLine(2, 30, 14, 21);
    painter.drawLine(30, 30, 18, 21);
    return picture;
}

} // namespace

TNewsletterFrm::TNewsletterFrm(QWidget* parent) : QDialog(parent), m_global(NewsletterFrm, this)
{
    setObjectName(QStringLiteral("NewsletterFrm"));
    // exec() deletes the dialog on its way out because of this, so no caller may use the pointer
    // after exec() returns.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Information about updates"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    envelopePicture = new QLabel(this);
    envelopePicture->setPixmap(envelopeImage());
    envelopePicture->setAlignment(Qt::AlignTop);
    top->addWidget(envelopePicture);
    explanationFrame = new QFrame(this);
    explanationFrame->setFrameShape(QFrame::Box);
    auto* framed = new QVBoxLayout(explanationFrame);
    framed->setContentsMargins(1, 1, 1, 1);
    explanationEdit = new QTextEdit(explanationFrame);
    explanationEdit->setReadOnly(true);
    explanationEdit->setAcceptRichText(false);
    explanationEdit->setFrameShape(QFrame::NoFrame);
    explanationEdit->setStyleSheet(QStringLiteral("background: white; color: #666666;"));
    // At least its design height, taller where the text needs it (a larger
    // font, a longer translation): the explanation shows whole.
    explanationEdit->setMinimumHeight(90);
    // Connected before the text is set, so the first layout already counts. The connection belongs
    // to this document's layout object; setPlainText keeps the document, so later texts are
    // measured too.
    connect(explanationEdit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF& size) {
                // The part of the box's height that the viewport does not get. With 2 such pixels,
                // a document 120.4 high gives 121 + 2 = 123, while one 60 high stays at the
                // minimum of 90. Rounding up keeps the last line from being cut.
                const int margins = explanationEdit->height() - explanationEdit->viewport()->height();
                explanationEdit->setMinimumHeight(std::max(90, int(std::ceil(size.height())) + margins));
            });
    // Set even though Localize follows, because that returns at once without a language file and
    // these English texts then remain.
    explanationEdit->setPlainText(
        replaceFirst(replaceFirst(QString::fromLatin1(ExplanationText), ProgramName), ProgramName));
    framed->addWidget(explanationEdit);
    top->addWidget(explanationFrame, 1);
    layout->addLayout(top);
    subscribeRadio = new QRadioButton(QStringLiteral("Subscribe to %1 newsletter").arg(ProgramName), this);
    subscribeRadio->setChecked(true);
    unsubscribeRadio = new QRadioButton(QStringLiteral("Unsubscribe from %1 newsletter").arg(ProgramName), this);
    layout->addWidget(subscribeRadio);
    layout->addWidget(unsubscribeRadio);
    buttonsLine = new QFrame(this);
    buttonsLine->setFrameShape(QFrame::HLine);
    layout->addWidget(buttonsLine);
    const TOkCancelRow buttons = MakeOkCancelRow(this, QStringLiteral("OK"), TRowIcons::None);
    okButton = buttons.Ok;
    cancelButton = buttons.Cancel;
    layout->addLayout(buttons.Layout);
    resize(400, 230);
    connect(okButton, &QPushButton::clicked, this, &TNewsletterFrm::sendRequest);
    // F1 whatever control has the focus.
    auto* help = new QAction(this);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    // An action's shortcut works only once the action belongs to a widget; it has no button or
    // menu here.
    addAction(help);
    OnCommand(help, this, [] { OpenHelp(20); });

    ApplyLook();
    // Set at creation, not on showing, so a window that has been created is expected to be run and
    // closed through done().
    m_modal.Set();
    Localize();
}

TNewsletterFrm::~TNewsletterFrm() = default;

void TNewsletterFrm::ApplyLook() { ApplyWindowLook(this); }

void TNewsletterFrm::Localize()
{
    // Without a language file the texts set by the constructor stand.
    if (!LanguageFile()) return;
    const QString miscellaneous = QStringLiteral("Miscellaneous");
    setWindowTitle(TranslateRaw(QStringLiteral("Toolbars"), QStringLiteral("Information about updates"),
                                QStringLiteral("Information about updates")));
    okButton->setText(TranslateRaw(TText::ButtonOK));
    cancelButton->setText(TranslateRaw(TText::ButtonCancel));
    // The default is the raw English constant and not the box's present text, in which the marks
    // have already been replaced by the program name.
    QString explanation = Translate(miscellaneous, QStringLiteral("Information about updates text"),
                                    QString::fromLatin1(ExplanationText));
    // Every "%s" of the explanation names the product.
    explanation.replace(QLatin1String("%s"), ProgramName);
    explanationEdit->setPlainText(explanation);
    // The mark is filled after translation, so a translator can put "%s" wherever the language
    // needs it. The default "Subscribe to %s newsletter" gets the program name in the middle.
    subscribeRadio->setText(replaceFirst(
        TranslateRaw(miscellaneous, QStringLiteral("Subscribe to newsletter"), QStringLiteral("Subscribe to %s newsletter")),
        ProgramName));
    unsubscribeRadio->setText(replaceFirst(TranslateRaw(miscellaneous, QStringLiteral("Unsubscribe from newsletter"),
                                                      QStringLiteral("Unsubscribe from %s newsletter")),
                                         ProgramName));
}

void TNewsletterFrm::sendRequest()
{
    // The subjects are fixed and never translated.
    const QString link = subscribeRadio->isChecked()
                             ? QStringLiteral("mailto:") + NewsletterSubscribeAddress +
                                   QStringLiteral("?subject=Subscribe%20to%20Morvanta%20newsletter")
                             : QStringLiteral("mailto:") + NewsletterUnsubscribeAddress +
                                   QStringLiteral("?subject=Unsubscribe%20from%20Morvanta%20newsletter");
    // The subjects already carry their spaces as %20, so the link is parsed strictly as a finished
    // URL, without Qt's tolerant correction of encoding mistakes.
    OpenUrlExternally(QUrl(link, QUrl::StrictMode));
    accept();
}

void TNewsletterFrm::done(int result)
{
    // OK, Cancel and Esc all arrive here through accept() or reject(). The mark is cleared before
    // the base call, which hides the window and lets exec() finish and delete it.
    m_modal.Clear();
    QDialog::done(result);
}

void ShowNewsletterWindow(QWidget* centreOver)
{
    // A window that already exists is reused, so there are not two sharing the one global pointer.
    auto* window = NewsletterFrm ? NewsletterFrm : new TNewsletterFrm(centreOver);
    // Placed before exec(), which shows the window and does not return until it closes.
    CentreWindowOver(window, centreOver);
    window->exec();
}
