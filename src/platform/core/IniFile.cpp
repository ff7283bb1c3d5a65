#include "platform/core/IniFile.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray& defaultCodePage()
{
    static QByteArray codePage = "windows-1252";
    return codePage;
}

QString fold(const QString& name) { return name.toCaseFolded(); }

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString trimBlanks(QStringView s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin).toString();
}

// UTF-16 decoded by hand: the byte order is known from the mark, and an odd
// trailing byte must not reach a decoder.
QString decodeUtf16(const QByteArray& bytes, qsizetype start, bool bigEndian)
{
    QString text;
    const qsizetype units = (bytes.size() - start) / 2;
    text.resize(units);
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + start;
    for (qsizetype i = 0; i < units; ++i) {
        const uchar a = p[2 * i], b = p[2 * i + 1];
        text[i] = QChar(bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a));
    }
    return text;
}

} // namespace

TIniFile::TIniFile(const QString& fileName, const QByteArray& codePage)
    : m_fileName(fileName)
{
    // Opened without blocking and checked on the open descriptor: a FIFO, a
    // device or a folder under the file's name (or a link to one) would hang
    // the read or never end, and nothing can swap the file between the
    // check and the read.
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = path.isEmpty() ? -1 : ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR || path.isEmpty())
            return; // no file: every read gives its default
        addError(QStringLiteral("Cannot read the file %1.").arg(fileName));
        return;
    }
    QByteArray bytes;
    bool readable = true;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        readable = false;
    } else if (info.st_size > MaxFileSize) {
        bytes.resize(MaxFileSize + 1);
    } else {
        // Read at most one byte past the limit: the file may grow meanwhile.
        constexpr qint64 chunk = 64 * 1024;
        qint64 size = 0;
        for (;;) {
            bytes.resize(std::min<qint64>(size + chunk, MaxFileSize + 1));
            if (size == bytes.size())
                break;
            const ssize_t got = ::read(fd, bytes.data() + size, size_t(bytes.size() - size));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                readable = false;
                break;
            }
            if (got == 0)
                break;
            size += got;
        }
        bytes.resize(size);
    }
    ::close(fd);
    if (!readable) {
        addError(QStringLiteral("Cannot read the file %1.").arg(fileName));
        return;
    }
    if (bytes.size() > MaxFileSize) {
        addError(QStringLiteral("The file %1 is too large.").arg(fileName));
        return;
    }
    load(bytes, codePage);
}

TIniFile TIniFile::FromBytes(const QByteArray& bytes, const QByteArray& codePage)
{
    TIniFile ini;
    if (bytes.size() > MaxFileSize)
        ini.addError(QStringLiteral("The text is too large."));
    else
        ini.load(bytes, codePage);
    return ini;
}

QByteArray TIniFile::DefaultCodePage() { return defaultCodePage(); }

void TIniFile::SetDefaultCodePage(const QByteArray& codePage) { defaultCodePage() = codePage; }

void TIniFile::addError(const QString& message)
{
    if (!m_error.isEmpty())
        m_error += u' ';
    m_error += message;
}

void TIniFile::load(const QByteArray& bytes, const QByteArray& codePage)
{
    parse(decode(bytes, codePage.isEmpty() ? DefaultCodePage() : codePage));
}

QString TIniFile::decode(const QByteArray& bytes, const QByteArray& codePage)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        if (bytes.size() % 2 != 0)
            addError(QStringLiteral("The UTF-16 text has an odd number of bytes; the last one is ignored."));
        return decodeUtf16(bytes, 2, bytes.startsWith("\xFE\xFF"));
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder(QByteArrayView(bytes).sliced(3));
        if (decoder.hasError())
            addError(QStringLiteral("The UTF-8 text holds invalid byte sequences."));
        return text;
    }
    // Without a mark, UTF-8 is the usual form on this system: bytes that are
    // valid UTF-8 (plain ASCII among them) are read as such. Text in an 8-bit
    // code page with letters beyond ASCII is almost never valid UTF-8, so only
    // such text reaches the code page. Stateless: a sequence cut off at the end
    // counts as invalid rather than waiting for more bytes.
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(bytes);
        if (!utf8.hasError())
            return text;
    }
    QStringDecoder decoder(codePage.constData());
    if (!decoder.isValid()) {
        addError(QStringLiteral("Unknown code page %1; read as Latin-1.").arg(QString::fromLatin1(codePage)));
        return QString::fromLatin1(bytes);
    }
    return decoder(bytes);
}

void TIniFile::parse(const QString& text)
{
    bool sawNul = false;
    qsizetype current = -1; // index of the section being read
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        // Lines end with LF, CR LF or a lone CR.
        qsizetype end = pos;
        while (end < size && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        QStringView line = QStringView(text).sliced(pos, end - pos);
        pos = end;
        if (pos < size && text[pos] == u'\r')
            ++pos;
        if (pos < size && text[pos] == u'\n')
            ++pos;

        // A NUL ends the line, as it would for a reader working on C strings.
        const qsizetype nul = line.indexOf(QChar(u'\0'));
        if (nul >= 0) {
            sawNul = true;
            line = line.first(nul);
        }

        const QString trimmed = trimBlanks(line);
        if (trimmed.isEmpty() || trimmed.startsWith(u';'))
            continue;
        if (trimmed.startsWith(u'[')) {
            // A header without "]" takes the rest of the line as its name.
            qsizetype close = trimmed.indexOf(u']');
            if (close < 0)
                close = trimmed.size();
            const QString name = trimBlanks(QStringView(trimmed).sliced(1, close - 1));
            const QString folded = fold(name);
            auto found = m_sectionIndex.constFind(folded);
            if (found != m_sectionIndex.constEnd()) {
                // A repeated section continues the first one.
                current = *found;
            } else {
                current = m_sections.size();
                m_sectionIndex.insert(folded, current);
                m_sections.append(Section{name, {}, {}});
            }
            continue;
        }
        if (current < 0)
            continue; // lines before the first section belong to none
        const qsizetype eq = trimmed.indexOf(u'=');
        if (eq <= 0)
            continue; // no "=" or no key name: not a value line
        const QString key = trimBlanks(QStringView(trimmed).first(eq));
        if (key.isEmpty())
            continue;
        const QString folded = fold(key);
        // The first spelling of a key wins; later duplicates are ignored, as
        // the system's profile reader finds the first one.
        Section& section = m_sections[current];
        if (section.index.contains(folded))
            continue;
        section.index.insert(folded, section.entries.size());
        section.entries.append(Entry{key, trimBlanks(QStringView(trimmed).sliced(eq + 1))});
    }
    if (sawNul)
        addError(QStringLiteral("The text holds NUL characters."));
}

const TIniFile::Section* TIniFile::findSection(const QString& name) const
{
    const auto found = m_sectionIndex.constFind(fold(name));
    return found == m_sectionIndex.constEnd() ? nullptr : &m_sections[*found];
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Section* s = findSection(section);
    if (!s)
        return defaultValue;
    const auto found = s->index.constFind(fold(key));
    if (found == s->index.constEnd())
        return defaultValue;
    QString value = s->entries[*found].value;
    if (value.size() > MaxValueLength) {
        qsizetype cut = MaxValueLength;
        if (value[cut - 1].isHighSurrogate())
            --cut; // never split a surrogate pair
        value.truncate(cut);
    }
    return value;
}

bool TIniFile::SectionExists(const QString& section) const { return findSection(section) != nullptr; }

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    return s && s->index.contains(fold(key));
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = findSection(section)) {
        keys.reserve(s->entries.size());
        for (const Entry& e : s->entries)
            keys.append(e.key);
    }
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    names.reserve(m_sections.size());
    for (const Section& s : m_sections)
        names.append(s.name);
    return names;
}
