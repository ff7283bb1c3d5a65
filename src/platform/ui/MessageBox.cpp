#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>
#include <utility>

namespace {

MessageAnswerer* g_answerer = nullptr;

QMessageBox::StandardButton toStandard(int result)
{
    switch (result) {
    case mrOk: return QMessageBox::Ok;
    case mrCancel: return QMessageBox::Cancel;
    case mrAbort: return QMessageBox::Abort;
    case mrRetry: return QMessageBox::Retry;
    case mrIgnore: return QMessageBox::Ignore;
    case mrYes: return QMessageBox::Yes;
    case mrNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

int fromStandard(int button)
{
    switch (button) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Cancel: return mrCancel;
    case QMessageBox::Abort: return mrAbort;
    case QMessageBox::Retry: return mrRetry;
    case QMessageBox::Ignore: return mrIgnore;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    default: return mrNone;
    }
}

QMessageBox::Icon toQtIcon(TMsgIcon icon)
{
    switch (icon) {
    case TMsgIcon::Information: return QMessageBox::Information;
    case TMsgIcon::Warning: return QMessageBox::Warning;
    case TMsgIcon::Error: return QMessageBox::Critical;
    case TMsgIcon::Question: return QMessageBox::Question;
    case TMsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The given default when the box has that button, else its first button.
int effectiveDefault(TMsgButtons buttons, int defaultButton)
{
    const QList<int> results = ButtonResults(buttons);
    return results.contains(defaultButton) ? defaultButton : results.first();
}

// The result of closing the box without a button.
int closeResult(TMsgButtons buttons)
{
    const QList<int> results = ButtonResults(buttons);
    for (int r : {int(mrCancel), int(mrNo), int(mrOk)})
        if (results.contains(r))
            return r;
    return mrAbort;
}

// Test hook for tests that run the program as a separate process, where no
// answerer can be installed: with MORVANTA_TEST_MESSAGE_LOG naming a file, each
// box's text is appended to it (one line a box, line breaks written as "\n")
// and the box is answered as by a user pressing Enter at once. The box still
// runs its own event loop, as it does for a user. Returns whether it is on.
bool logForTests(const QString& text)
{
    const QString path = qEnvironmentVariable("MORVANTA_TEST_MESSAGE_LOG");
    if (path.isEmpty()) return false;
    QString line = text;
    line.replace(u'\\', QLatin1String("\\\\")).replace(u'\n', QLatin1String("\\n"));
    QFile log(path);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append)) log.write(line.toUtf8() + '\n');
    return true;
}

} // namespace

TMessageBoxTexts& MessageBoxTexts()
{
    static TMessageBoxTexts texts;
    return texts;
}

bool WindowsAnsweredAtOnceForTests()
{
    return MessageAnswerer::Active() || !qEnvironmentVariable("MORVANTA_TEST_MESSAGE_LOG").isEmpty();
}

QList<int> ButtonResults(TMsgButtons buttons)
{
    switch (buttons) {
    case mbOKCancel: return {mrOk, mrCancel};
    case mbAbortRetryIgnore: return {mrAbort, mrRetry, mrIgnore};
    case mbYesNoCancel: return {mrYes, mrNo, mrCancel};
    case mbYesNo: return {mrYes, mrNo};
    case mbRetryCancel: return {mrRetry, mrCancel};
    case mbOK: break;
    }
    return {mrOk};
}

int ShowMessage(const QString& text, const QString& caption, TMsgIcon icon, TMsgButtons buttons, QWidget* parent,
                int defaultButton)
{
    const QString title = caption.isEmpty() ? ProductName : caption;
    QWidget* owner = parent ? parent : QApplication::activeWindow();
    // Over a window that stays on top (a popup) the box must stay on top too,
    // or it could open under its own owner.
    const bool onTop = owner && owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (MessageAnswerer* answerer = MessageAnswerer::Active())
        return answerer->Take({text, title, icon, buttons, defaultButton, mrNone, false,
                               owner ? owner->window() : nullptr, onTop});

    QPointer<QMessageBox> box = new QMessageBox(owner);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setWindowModality(Qt::ApplicationModal); // sets the window flags anew
    if (onTop) box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setIcon(toQtIcon(icon));
    QMessageBox::StandardButtons set;
    for (int r : ButtonResults(buttons))
        set |= toStandard(r);
    box->setStandardButtons(set);
    for (const auto& [button, text] : {std::pair{QMessageBox::Ok, MessageBoxTexts().Ok},
                                       std::pair{QMessageBox::Cancel, MessageBoxTexts().Cancel}})
        if (QAbstractButton* shown = box->button(button); shown && !text.isEmpty()) shown->setText(text);
    box->setDefaultButton(toStandard(effectiveDefault(buttons, defaultButton)));
    box->setEscapeButton(box->button(toStandard(closeResult(buttons))));
    if (logForTests(text)) {
        QMessageBox* shown = box;
        QTimer::singleShot(100, shown, [shown] {
            if (QPushButton* button = shown->defaultButton()) button->click();
        });
    }

    box->exec();
    int result = mrNone;
    if (box) {
        result = fromStandard(box->standardButton(box->clickedButton()));
        delete box;
    }
    // A box closed by other means (its owner went away) counts as closed.
    return result == mrNone ? closeResult(buttons) : result;
}

MessageAnswerer::MessageAnswerer()
{
    if (g_answerer)
        throw std::logic_error("a MessageAnswerer is already installed");
    g_answerer = this;
}

MessageAnswerer::~MessageAnswerer() { g_answerer = nullptr; }

MessageAnswerer* MessageAnswerer::Active() { return g_answerer; }

void MessageAnswerer::Answer(int result) { m_answers.append(result); }

int MessageAnswerer::UnansweredCount() const
{
    int n = 0;
    for (const Record& r : m_shown)
        n += r.answered ? 0 : 1;
    return n;
}

int MessageAnswerer::Take(const Record& box)
{
    Record r = box;
    if (m_whileShown) std::exchange(m_whileShown, nullptr)(r);
    r.answered = !m_answers.isEmpty();
    r.result = r.answered ? m_answers.takeFirst() : effectiveDefault(r.buttons, r.defaultButton);
    m_shown.append(r);
    return r.result;
}
