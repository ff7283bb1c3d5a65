/*
 * Routes each request for a path either to the installed answerer or to Qt's dialog. The prompts
 * check for an answerer first and hand it a filled-in Request; Take pairs that with the next
 * queued answer, records both and returns the path. The answerer registers itself in a global
 * pointer when constructed and clears it when destroyed, so its lifetime decides which way the
 * prompts go.
 */
#include "platform/ui/FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <stdexcept>

namespace {

FileDialogAnswerer* g_fileDialogAnswerer = nullptr;

QWidget* owner(QWidget* parent) { return parent ? parent : QApplication::activeWindow(); }

} // namespace

QString PromptOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    if (FileDialogAnswerer* a = FileDialogAnswerer::Active())
        return a->Take({FileDialogAnswerer::Kind::Open, caption, dir, filter, {}, false});
    return QFileDialog::getOpenFileName(owner(parent), caption, dir, filter);
}

QString PromptSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    if (FileDialogAnswerer* a = FileDialogAnswerer::Active())
        return a->Take({FileDialogAnswerer::Kind::Save, caption, dir, filter, {}, false});
    return QFileDialog::getSaveFileName(owner(parent), caption, dir, filter);
}

QString PromptSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                           int* filterIndex)
{
    const QStringList filters = filter.split(QStringLiteral(";;"));
    // A null pointer or an index outside 1 to the number of filters falls back to the first
    // filter.
    const int offered = filterIndex && *filterIndex >= 1 && *filterIndex <= filters.size() ? *filterIndex : 1;
    if (FileDialogAnswerer* a = FileDialogAnswerer::Active()) {
        FileDialogAnswerer::Request request{FileDialogAnswerer::Kind::Save, caption, dir, filter, {}, false};
        request.filterIndex = offered;
        const QString result = a->Take(request);
        // Take has just appended this request, so the last record holds the filter chosen.
        if (filterIndex) *filterIndex = a->Requests().last().filterIndex;
        return result;
    }
    // The index is 1-based and the list 0-based: with "A;;B" and 2 offered, "B" is preselected.
    QString selected = filters.value(offered - 1);
    const QString result = QFileDialog::getSaveFileName(owner(parent), caption, dir, filter, &selected);
    // Turns the position back to 1-based; a text not in the list gives -1 and so 0.
    if (filterIndex) *filterIndex = int(filters.indexOf(selected)) + 1;
    return result;
}

QString PromptFolder(QWidget* parent, const QString& caption, const QString& dir)
{
    if (FileDialogAnswerer* a = FileDialogAnswerer::Active())
        return a->Take({FileDialogAnswerer::Kind::Folder, caption, dir, {}, {}, false});
    return QFileDialog::getExistingDirectory(owner(parent), caption, dir);
}

FileDialogAnswerer::FileDialogAnswerer()
{
    if (g_fileDialogAnswerer)
        throw std::logic_error("a FileDialogAnswerer is already installed");
    g_fileDialogAnswerer = this;
}

FileDialogAnswerer::~FileDialogAnswerer() { g_fileDialogAnswerer = nullptr; }

FileDialogAnswerer* FileDialogAnswerer::Active() { return g_fileDialogAnswerer; }

void FileDialogAnswerer::AnswerPath(const QString& path)
{
    // Both lists grow together, cancels included, because Take removes one entry from each.
    m_answers.append(path);
    m_filterAnswers.append(0);
}

void FileDialogAnswerer::AnswerPath(const QString& path, int filterIndex)
{
    m_answers.append(path);
    m_filterAnswers.append(filterIndex);
}

void FileDialogAnswerer::AnswerCancel()
{
    m_answers.append(QString());
    m_filterAnswers.append(0);
}

int FileDialogAnswerer::UnansweredCount() const
{
    int n = 0;
    for (const Request& r : m_requests)
        n += r.answered ? 0 : 1;
    return n;
}

QString FileDialogAnswerer::Take(const Request& request)
{
    Request r = request;
    r.answered = !m_answers.isEmpty();
    r.result = r.answered ? m_answers.takeFirst() : QString();
    const int chosen = r.answered && !m_filterAnswers.isEmpty() ? m_filterAnswers.takeFirst() : 0;
    // A queued 0 keeps the filter offered, and a request without a filter choice stays at 0
    // whatever was queued.
    if (chosen > 0 && r.filterIndex > 0) r.filterIndex = chosen;
    m_requests.append(r);
    return r.result;
}
