#pragma once
// Every file and folder picker of the program goes through these functions, so
// tests can answer them: while a FileDialogAnswerer is installed no real
// dialog appears. Each returns the chosen path, or an empty text when the user
// cancelled. filter uses Qt's syntax ("Text files (*.txt);;All files (*)").
#include <QList>
#include <QString>

class QWidget;

QString PromptOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString PromptSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
// The same with the filter chosen: *filterIndex is 1-based, the filter shown
// first on entry and the one the user chose on return.
QString PromptSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                           int* filterIndex);
QString PromptFolder(QWidget* parent, const QString& caption, const QString& dir);

// Test hook. Each request is recorded and gets the next queued answer (a path,
// or a cancel); a request with nothing queued is cancelled and counted as
// unanswered. Only one answerer may exist at a time: creating a second throws
// std::logic_error.
class FileDialogAnswerer
{
public:
    enum class Kind { Open, Save, Folder };
    struct Request
    {
        Kind kind = Kind::Open;
        QString caption;
        QString dir;
        QString filter; // empty for folders
        QString result;
        bool answered = false;
        int filterIndex = 0; // 1-based; 0 when the request has no choice of filter
    };

    FileDialogAnswerer();
    ~FileDialogAnswerer();
    FileDialogAnswerer(const FileDialogAnswerer&) = delete;
    FileDialogAnswerer& operator=(const FileDialogAnswerer&) = delete;

    void AnswerPath(const QString& path);
    // A path chosen with the filter of a 1-based index (0: the one offered).
    void AnswerPath(const QString& path, int filterIndex);
    void AnswerCancel();
    const QList<Request>& Requests() const { return m_requests; }
    int UnansweredCount() const;
    qsizetype PendingAnswers() const { return m_answers.size(); }

    static FileDialogAnswerer* Active();
    QString Take(const Request& request); // records the request and returns its answer

private:
    QList<QString> m_answers; // an empty path stands for a cancel
    QList<int> m_filterAnswers; // beside m_answers: the filter chosen, 0 for the one offered
    QList<Request> m_requests;
};
