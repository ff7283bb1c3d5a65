/*
 * Composes, saves, finds and deletes a desktop entry in the user's autostart folder. WriteEntry
 * first has EntryText check and escape the texts, and touches the disk only when that succeeds: it
 * creates the folder, then saves the file. The path is derived from the name on each call and
 * nothing is remembered, so an entry is found or removed only under the name it was written with.
 */
#include "platform/shell/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Autostart {

namespace {

QString autostartFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG base directory rules have a relative path ignored, so it is treated like an unset
    // one.
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QLatin1String("/.config");
    return base + QLatin1String("/autostart");
}

bool representable(const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Newline, tab and carriage return pass because EscapeValue has a written form for them.
        if ((u < 0x20 && u != u'\n' && u != u'\t' && u != u'\r') || u == 0x7F) return false;
    }
    return true;
}

} // namespace

QString EntryPath(const QString& name)
{
    return autostartFolder() + u'/' + name + QLatin1String(".desktop");
}

QString QuoteExecArgument(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        else if (c == u'%')
            quoted += u'%'; // a literal percent sign, not a field code
        quoted += c;
    }
    return quoted + u'"';
}

QString EscapeValue(const QString& value)
{
    QString escaped;
    // Only a blank at the very start needs \s, since readers drop blanks after the equals sign.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\') escaped += QLatin1String("\\\\");
        else if (c == u'\n') escaped += QLatin1String("\\n");
        else if (c == u'\t') escaped += QLatin1String("\\t");
        else if (c == u'\r') escaped += QLatin1String("\\r");
        else if (c == u' ' && i == 0) escaped += QLatin1String("\\s");
        else escaped += c;
    }
    return escaped;
}

QByteArray EntryText(const QString& name, const QString& executable, const QString& workingFolder)
{
    // A composed entry always has its header, so an empty result can only mean a refusal;
    // WriteEntry relies on this.
    if (!representable(name) || !representable(executable) || !representable(workingFolder)) return {};
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QLatin1String("Name=") + EscapeValue(name) + u'\n';
    // Quoting comes first, as readers undo the two in reverse: a$b becomes "a\$b" and then "a\\$b"
    // in the file.
    text += QLatin1String("Exec=") + EscapeValue(QuoteExecArgument(executable)) + u'\n';
    text += QLatin1String("Path=") + EscapeValue(workingFolder) + u'\n';
    return text.toUtf8();
}

bool WriteEntry(const QString& name, const QString& executable, const QString& workingFolder,
                TPlatformMessage* error)
{
    const QByteArray text = EntryText(name, executable, workingFolder);
    if (text.isEmpty()) {
        if (error) *error = TPlatformMessage(PathNotWritable);
        return false;
    }
    const QString folder = autostartFolder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        if (error) *error = TPlatformMessage(FolderNotCreated, {folder});
        return false;
    }
    QSaveFile file(EntryPath(name));
    // A failed flush must stop the commit: QSaveFile would put the cut-off file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush() || !file.commit()) {
        if (error)
            *error = TPlatformMessage(NotWritten,
                                      {file.fileName(), TPlatformMessage::SystemErrorText(file.errorString())});
        return false;
    }
    return true;
}

bool RemoveEntry(const QString& name, TPlatformMessage* error)
{
    const QString path = EntryPath(name);
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, hence the second test. A missing
    // entry counts as removed.
    if (!info.exists() && !info.isSymLink()) return true;
    if (info.isDir() && !info.isSymLink()) {
        if (error) *error = TPlatformMessage(IsAFolder, {path});
        return false;
    }
    QFile file(path);
    if (!file.remove()) {
        if (error) *error = TPlatformMessage(NotDeleted, {path, TPlatformMessage::SystemErrorText(file.errorString())});
        return false;
    }
    return true;
}

bool EntryExists(const QString& name)
{
    // Follows links, so a dangling link gives false although RemoveEntry would still delete it.
    return QFileInfo(EntryPath(name)).isFile();
}

} // namespace Autostart
