#pragma once
// Whether anybody has touched one file since this process last replaced it.
//
// The settings file is replaced by a rename at every save, so the watch is on
// its folder (inotify), filtered to the file's name. It stands in for a
// comparison of the file's whole content with what was just written, which
// time stamps alone cannot spare within their granularity. It is only offered
// where inotify sees every change: on a local file system, not on a network
// or FUSE one (changes made on another machine raise no event here).
#include <QString>

class FileChangeWatch
{
public:
    explicit FileChangeWatch(const QString& path);
    ~FileChangeWatch();
    FileChangeWatch(const FileChangeWatch&) = delete;
    FileChangeWatch& operator=(const FileChangeWatch&) = delete;

    // False when no watch could be set or the file system is not local; the
    // answers below are then always "touched".
    bool IsValid() const { return m_fd >= 0; }

    // To be called right after this process replaced the file (under the lock
    // that keeps its own other writers out): takes in what has happened so far,
    // which must be just that replacement, and starts afresh from there.
    void ReplacedByUs();
    // Whether nothing has happened to the file since ReplacedByUs(). Once
    // something has, it stays touched until the next ReplacedByUs().
    bool Untouched();

private:
    // Reads the queued events; returns how many named the file and whether any
    // of them (or the queue itself) was other than a file put in the name's place.
    struct Seen
    {
        int replacements = 0;
        bool other = false;
    };
    Seen Drain();

    int m_fd = -1;
    QString m_name;
    bool m_touched = true;
};
