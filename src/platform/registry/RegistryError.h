#pragma once
// Errors of the settings store. Reads of a missing value or of a value of another
// type, and writes that cannot be saved, throw ERegistryException. Problems found
// while reading the settings file (damage, no access) are not the caller's
// fault and are told through the reporter the program installs.
#include <QString>
#include <functional>
#include <stdexcept>

class ERegistryException : public std::runtime_error
{
public:
    explicit ERegistryException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

using RegistryErrorReporter = std::function<void(const QString&)>;

// Installs the reporter for problems with the settings file; an empty function
// restores the default, which writes the message to stderr.
void SetRegistryErrorReporter(RegistryErrorReporter reporter);

// Hands one message to the installed reporter.
void ReportRegistryError(const QString& message);
