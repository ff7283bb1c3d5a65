#pragma once
// A named object of the user's session that exists while a process holds it:
// a file in the private runtime folder, opened and share-locked for the
// holder's lifetime. Nothing waits on it; creating it never fails loudly.
#include <QString>

class TNamedMutex
{
public:
    explicit TNamedMutex(const QString& name);
    ~TNamedMutex();
    TNamedMutex(const TNamedMutex&) = delete;
    TNamedMutex& operator=(const TNamedMutex&) = delete;

    bool IsValid() const { return m_fd >= 0; }
    QString Path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
};
