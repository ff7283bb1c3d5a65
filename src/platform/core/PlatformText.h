#pragma once
// Texts that the platform layers give the user (a settings file that cannot be
// saved, a system error). The layers sit below the language files, so a text
// is kept as its row and its values and put together when it is shown, in the
// language chosen then: a problem met while the program starts, before its
// language file is read, is still told in that language. The language layer
// installs the source of translations; without one every text is English.
#include <QList>
#include <array>
#include <cerrno>
#include <QString>
#include <functional>
#include <memory>

// One text of a language file: its section, its key and its English text,
// where "%s" marks each value, filled in turn.
struct TPlatformTextRow
{
    const char* section; // ASCII
    const char* key;     // ASCII
    const char* english; // UTF-8
};

class TPlatformMessage
{
public:
    TPlatformMessage() = default;
    // A text that is already made (a path, a name): shown as it is.
    TPlatformMessage(const QString& text); // NOLINT: implicit, a made text is a message
    // The row's text with its values.
    TPlatformMessage(const TPlatformTextRow& row, QList<TPlatformMessage> values = {});
    // The text of a system error number (errno).
    static TPlatformMessage SystemError(int error);
    // A system error's text as the C library or Qt gave it (QFileDevice's
    // errorString): the chosen language's text of the same error; another text
    // stays as it is.
    static TPlatformMessage SystemErrorText(const QString& text);
    // The same, but a text that names no system error (Qt's "Unknown error")
    // gives way to `error`, the errno met, when there is one.
    static TPlatformMessage SystemErrorText(const QString& text, int error);
    // The messages one after another, `separator` between them.
    static TPlatformMessage Joined(QList<TPlatformMessage> parts, const QString& separator);

    bool IsEmpty() const { return !m_node; }
    // The text in the language chosen now.
    QString Text() const;
    operator QString() const { return Text(); } // NOLINT: a message is shown as its text

private:
    struct Node;
    std::shared_ptr<const Node> m_node;
};

// Installed by the language layer: the text of a row in the chosen language
// (its English text while none is chosen).
void SetPlatformTextSource(std::function<QString(const TPlatformTextRow&)> source);

// The system errors a user meets with files and folders: the language files
// hold their texts, in section "System Errors" keyed by the C library's English
// text. Another error shows "system error" and its number in the chosen
// language (in English the C library's own text).
struct TSystemErrorText
{
    int error;
    TPlatformTextRow row;
};
inline constexpr std::array SystemErrorTexts{
    TSystemErrorText{EPERM, {"System Errors", "Operation not permitted", "Operation not permitted"}},
    TSystemErrorText{ENOENT, {"System Errors", "No such file or directory", "No such file or directory"}},
    TSystemErrorText{EIO, {"System Errors", "Input/output error", "Input/output error"}},
    TSystemErrorText{ENXIO, {"System Errors", "No such device or address", "No such device or address"}},
    TSystemErrorText{ENOMEM, {"System Errors", "Cannot allocate memory", "Cannot allocate memory"}},
    TSystemErrorText{EACCES, {"System Errors", "Permission denied", "Permission denied"}},
    TSystemErrorText{EBUSY, {"System Errors", "Device or resource busy", "Device or resource busy"}},
    TSystemErrorText{EEXIST, {"System Errors", "File exists", "File exists"}},
    TSystemErrorText{EXDEV, {"System Errors", "Invalid cross-device link", "Invalid cross-device link"}},
    TSystemErrorText{ENOTDIR, {"System Errors", "Not a directory", "Not a directory"}},
    TSystemErrorText{EISDIR, {"System Errors", "Is a directory", "Is a directory"}},
    TSystemErrorText{EINVAL, {"System Errors", "Invalid argument", "Invalid argument"}},
    TSystemErrorText{ENFILE, {"System Errors", "Too many open files in system", "Too many open files in system"}},
    TSystemErrorText{EMFILE, {"System Errors", "Too many open files", "Too many open files"}},
    TSystemErrorText{ETXTBSY, {"System Errors", "Text file busy", "Text file busy"}},
    TSystemErrorText{EFBIG, {"System Errors", "File too large", "File too large"}},
    TSystemErrorText{ENOSPC, {"System Errors", "No space left on device", "No space left on device"}},
    TSystemErrorText{EROFS, {"System Errors", "Read-only file system", "Read-only file system"}},
    TSystemErrorText{EMLINK, {"System Errors", "Too many links", "Too many links"}},
    TSystemErrorText{ENAMETOOLONG, {"System Errors", "File name too long", "File name too long"}},
    TSystemErrorText{ENOTEMPTY, {"System Errors", "Directory not empty", "Directory not empty"}},
    TSystemErrorText{ELOOP, {"System Errors", "Too many levels of symbolic links", "Too many levels of symbolic links"}},
    TSystemErrorText{ESTALE, {"System Errors", "Stale file handle", "Stale file handle"}},
    TSystemErrorText{EDQUOT, {"System Errors", "Disk quota exceeded", "Disk quota exceeded"}}};
inline constexpr TPlatformTextRow SystemErrorNumberText{"System Errors", "system error %s", "system error %s"};

// The C library's English text of an error ("No space left on device"),
// whatever the process's locale.
QString EnglishSystemError(int error);
