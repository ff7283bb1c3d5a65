#pragma once
// Errors of the settings store. Reads of a missing value or of a value of another
// type, and writes that cannot be saved, throw ERegistryException. Problems with
// the settings file itself (damage, no access, a save that fails) are not the
// caller's fault: the store tells them to the reporter the program installs, once
// per file and kind of problem, however many reads and writes meet them: a
// damaged file once in a run, a change that cannot be saved once in each round
// (BeginRegistryReportRound; the program starts one with every user command).
#include "platform/core/PlatformText.h"

#include <QString>
#include <functional>
#include <stdexcept>

// The kinds of trouble with a settings file that are told to the user.
enum class RegistryProblem {
    None,       // not a problem with the file: a wrong type, a bad name, a read-only key
    Unreadable, // the file (or its folder) cannot be read, or is no regular file
    Damaged,    // parts of the file could not be read
    NotSaved,   // a change cannot be saved (folder, lock, copy of a damaged file, the save)
};

class ERegistryException : public std::runtime_error
{
public:
    // An error of the caller's own request.
    explicit ERegistryException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    // A problem with the settings file `file`.
    ERegistryException(const TPlatformMessage& message, const QString& file, RegistryProblem problem)
        : std::runtime_error(message.Text().toStdString()), m_message(message.Text()), m_told(message), m_file(file),
          m_problem(problem) {}

    const QString& Message() const { return m_message; }
    // The message as the user is told it: in the language chosen when it is shown.
    TPlatformMessage Told() const { return m_told.IsEmpty() ? TPlatformMessage(m_message) : m_told; }
    const QString& File() const { return m_file; }
    RegistryProblem Problem() const { return m_problem; }
    // True when the store has told the reporter about this problem (now or
    // earlier in the round), so a caller that shows errors need not show it again.
    bool Reported() const { return m_problem != RegistryProblem::None; }

private:
    QString m_message;
    TPlatformMessage m_told;
    QString m_file;
    RegistryProblem m_problem = RegistryProblem::None;
};

// A reporter may keep a message and show it later, in the language chosen then.
using RegistryErrorReporter = std::function<void(const TPlatformMessage&)>;

// Installs the reporter for problems with the settings file; an empty function
// restores the default, which writes the message to stderr. Installing one starts
// a new run: problems already told are told again the next time they are met.
void SetRegistryErrorReporter(RegistryErrorReporter reporter);

// A new round of reports begins (a user command starts): a change that cannot
// be saved, or a file that cannot be read and so is not changed, is told again
// the next time it is met. Timers and other work between two commands tell
// such a problem at most once. A damaged file stays told for the whole run.
void BeginRegistryReportRound();

// Hands one message to the installed reporter.
void ReportRegistryError(const TPlatformMessage& message);

// Hands the message to the reporter unless `problem` was already reported for
// `file` in this run (for a damaged file) or round (for the other problems);
// returns whether it did. RegistryProblem::None is always reported.
bool ReportRegistryProblem(const QString& file, RegistryProblem problem, const TPlatformMessage& message);
