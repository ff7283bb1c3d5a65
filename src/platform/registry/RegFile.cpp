#include "platform/registry/RegFile.h"

#include "platform/core/HugePages.h"
#include "platform/registry/RegistryTexts.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <future>
#include <optional>
#include <system_error>

namespace RegFile {

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool operator==(const NameKey& a, const NameKey& b) noexcept
{
    return SameName(a.name, b.name);
}

// Hashes the case-folded characters, folded one by one as the comparison
// without case folds them, so names that compare equal hash alike.
size_t qHash(const NameKey& key, size_t seed) noexcept
{
    const char16_t* p = reinterpret_cast<const char16_t*>(key.name.utf16());
    const char16_t* const end = p + key.name.size();
    size_t h = 0;
    for (; p != end; ++p) {
        char32_t c = *p;
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z') c += u'a' - u'A';
        } else {
            if (QChar::isHighSurrogate(c) && p + 1 != end && QChar::isLowSurrogate(p[1]))
                c = QChar::surrogateToUcs4(char16_t(c), *++p);
            c = QChar::toCaseFolded(c);
        }
        h = h * 31 + c;
    }
    return ::qHash(h, seed);
}

// ---- tree -------------------------------------------------------------------

const RegNode* RegNode::child(const QString& childName) const
{
    const auto it = m_childIndex.constFind(Key(childName));
    return it == m_childIndex.cend() ? nullptr : &m_children[*it];
}

RegNode* RegNode::child(const QString& childName)
{
    return const_cast<RegNode*>(std::as_const(*this).child(childName));
}

RegNode& RegNode::ensureChild(const QString& childName)
{
    if (RegNode* c = child(childName)) return *c;
    m_childIndex.insert(Key(childName), m_children.size());
    m_children.emplace_back(childName);
    return m_children.back();
}

// Removing shifts the later entries, so their positions are indexed anew; a
// removal is rare next to the lookups and costs no more than the save after it.
bool RegNode::removeChild(const QString& childName)
{
    const auto it = m_childIndex.constFind(Key(childName));
    if (it == m_childIndex.cend()) return false;
    const size_t at = *it;
    m_childIndex.erase(it);
    m_children.erase(m_children.begin() + qsizetype(at));
    for (size_t i = at; i < m_children.size(); ++i) m_childIndex[Key(m_children[i].m_name)] = i;
    return true;
}

const RegNode* RegNode::find(const QStringList& path) const
{
    const RegNode* node = this;
    for (const QString& part : path)
        if (!(node = node->child(part))) return nullptr;
    return node;
}

RegNode* RegNode::find(const QStringList& path)
{
    return const_cast<RegNode*>(std::as_const(*this).find(path));
}

RegNode& RegNode::ensure(const QStringList& path)
{
    RegNode* node = this;
    for (const QString& part : path) node = &node->ensureChild(part);
    return *node;
}

const QList<RegValue>& RegNode::values() const
{
    readUnreadValues();
    return m_values;
}

const RegValue* RegNode::value(const QString& valueName) const
{
    readUnreadValues();
    const auto it = m_valueIndex.constFind(Key(valueName));
    return it == m_valueIndex.cend() ? nullptr : &m_values[*it];
}

namespace {
void appendValue(QString& out, const RegValue& v);
bool readWrittenValue(const char* begin, const char* stop, RegValue& v);
std::optional<bool> namesDifferent(const TextSource* source, qint64 offset, qsizetype size, const char* memory);
// A key's text at least this large has its names looked through on a thread.
constexpr qsizetype kCheckApartFrom = 1 << 20;
} // namespace

QByteArray TextPiece::take()
{
    QByteArray out = !keep && bytes.data() == owner.constData() && bytes.size() == owner.size()
        ? std::move(owner)
        : bytes.toByteArray();
    *this = {};
    return out;
}

void RegNode::keepUnreadValues(TextPiece text, std::shared_ptr<const TextSource> source)
{
    m_values.clear();
    m_valueIndex.clear();
    m_text = std::move(text);
    m_unread = true;
    m_namesChecked = false;
    m_source = std::move(source);
    m_namesChecking = {};
    // A large text is looked through on a thread of its own from now on, so
    // that the first save (which needs to know) need not wait for it: until
    // then the program has other things to do. It reads only from the source,
    // never this node.
    const QByteArrayView lines = m_text.bytes.sliced(m_text.bytes.indexOf('\n') + 1);
    const qint64 offset = m_source ? m_source->OffsetOf(lines) : -1;
    if (offset >= 0 && lines.size() >= kCheckApartFrom) {
        try {
            m_namesChecking = std::async(std::launch::async, [source = m_source, offset, size = lines.size()] {
                return namesDifferent(source.get(), offset, size, nullptr);
            });
        } catch (const std::system_error&) {
            // No thread to be had: looked through when needed.
        }
    }
}

void RegNode::readUnreadValuesNow() const
{
    m_unread = false;
    m_namesChecked = true;
    m_source.reset();
    m_namesChecking = {};
    const qsizetype header = m_text.bytes.indexOf('\n');
    // A name there twice: the text is no longer what writing the values gives.
    if (!ReadWrittenValues(m_text.bytes.sliced(header + 1), m_values, m_valueIndex)) m_text = {};
}

// The lines were checked when the file was read (see keepUnreadValues), so
// each is a value of its own and none is a problem.
bool RegNode::ReadWrittenValues(QByteArrayView lines, QList<RegValue>& values, QHash<NameKey, qsizetype>& index)
{
    const qsizetype count = std::count(lines.begin(), lines.end(), '\n') + 1;
    values.reserve(values.size() + count);
    index.reserve(values.size() + count);
    bool distinct = true;
    const char* p = lines.data();
    const char* const end = p + lines.size();
    while (p != end) {
        const void* newline = std::memchr(p, '\n', size_t(end - p));
        const char* const stop = newline ? static_cast<const char*>(newline) : end;
        if (stop != p) {
            RegValue v;
            if (readWrittenValue(p, stop, v)) {
                // One lookup: a new name is added with position 0 and given its own.
                const qsizetype before = index.size();
                qsizetype& at = index[Key(v.name)];
                if (index.size() != before) {
                    at = values.size();
                    values.append(std::move(v));
                } else {
                    // As setValue does: the first spelling and place, the later value.
                    RegValue& old = values[at];
                    old.type = v.type;
                    old.data = std::move(v.data);
                    distinct = false;
                }
            }
        }
        p = newline ? stop + 1 : end;
    }
    return distinct;
}

bool RegNode::setValue(const RegValue& v)
{
    readUnreadValues();
    const NameKey key = Key(v.name);
    const auto it = m_valueIndex.constFind(key);
    if (it == m_valueIndex.cend()) {
        m_valueIndex.insert(key, m_values.size());
        m_values.append(v);
        if (!m_text.isEmpty()) {
            // A new value goes last: its line joins the written text before
            // the blank line that ends the key.
            QString line;
            appendValue(line, v);
            // Grown in place once the text is the key's own.
            QByteArray text = m_text.take();
            text.chop(1);
            text += line.toUtf8();
            text += '\n';
            m_text = TextPiece(std::move(text));
        }
        return true;
    }
    RegValue& old = m_values[*it];
    if (old.type == v.type && old.data == v.data) return false;
    old.type = v.type;
    old.data = v.data;
    m_text = {};
    return true;
}

bool RegNode::removeValue(const QString& valueName)
{
    readUnreadValues();
    const auto it = m_valueIndex.constFind(Key(valueName));
    if (it == m_valueIndex.cend()) return false;
    const qsizetype at = *it;
    m_valueIndex.erase(it);
    m_values.removeAt(at);
    for (qsizetype i = at; i < m_values.size(); ++i) m_valueIndex[Key(m_values[i].name)] = i;
    m_text = {};
    return true;
}

void RegNode::reserveValues(qsizetype count)
{
    readUnreadValues();
    m_values.reserve(m_values.size() + count);
    m_valueIndex.reserve(m_values.size() + count);
}

bool RegNode::clearValues()
{
    readUnreadValues();
    if (m_values.isEmpty()) return false;
    m_values.clear();
    m_valueIndex.clear();
    m_text = {};
    return true;
}

// ---- strings and names --------------------------------------------------------

QByteArray EncodeString(const QString& s)
{
    QByteArray out((s.size() + 1) * 2, '\0');
    for (qsizetype i = 0; i < s.size(); ++i)
        qToLittleEndian<quint16>(s[i].unicode(), out.data() + 2 * i);
    return out;
}

QString DecodeString(const QByteArray& data)
{
    QString s(data.size() / 2, Qt::Uninitialized);
    if (!s.isEmpty()) qFromLittleEndian<quint16>(data.constData(), s.size(), s.data());
    if (s.endsWith(QChar(0))) s.chop(1);
    return s;
}

bool IsPlainString(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
        if (c.isHighSurrogate()) {
            if (i + 1 >= s.size() || !s[i + 1].isLowSurrogate()) return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

bool IsValidKeyName(const QString& name)
{
    return !name.isEmpty() && name.size() <= kMaxKeyName && !name.contains(u'\\')
        && IsPlainString(name);
}

bool IsValidValueName(const QString& name)
{
    return name.size() <= kMaxValueName && IsPlainString(name);
}

// ---- reading ----------------------------------------------------------------
//
// Damage policy: every line stands on its own, so a bad line costs only itself.
// A value line that cannot be read is dropped and the key's other values are
// kept. A key header that cannot be read drops the value lines that follow it up
// to the next good header, because putting them under the previous key would file
// settings in the wrong place. A hex continuation line is only joined when it
// looks like one, so a cut-off value never swallows the header after it. Every
// dropped line is counted and the first few are described; the caller keeps a
// copy of the file.

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Reads a quoted text at s[pos] ("..." with \\ and \" escaped); pos ends after it.
bool readQuoted(const QString& s, qsizetype& pos, QString& out)
{
    if (pos >= s.size() || s[pos] != u'"') return false;
    out.clear();
    for (++pos; pos < s.size(); ++pos) {
        const QChar c = s[pos];
        if (c == u'"') {
            ++pos;
            return true;
        }
        if (c == u'\\') {
            if (++pos >= s.size() || (s[pos] != u'\\' && s[pos] != u'"')) return false;
        }
        out += s[pos];
    }
    return false;
}

bool readHexBytes(const QString& text, QByteArray& out)
{
    out.clear();
    const QString t = text.trimmed();
    if (t.isEmpty()) return true;
    for (const QString& raw : t.split(u',')) {
        const QString token = raw.trimmed();
        if (token.size() != 2 || !isHexDigit(token[0]) || !isHexDigit(token[1])) return false;
        out.append(char(token.toUInt(nullptr, 16)));
    }
    return true;
}

bool looksLikeHexContinuation(const QString& line)
{
    bool any = false;
    for (QChar c : line) {
        if (isHexDigit(c)) any = true;
        else if (c != u',' && c != u'\\' && !c.isSpace()) return false;
    }
    return any;
}

bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A quoted text at p ("..." with \\ and \" escaped); p ends after it.
bool readAsciiQuoted(const char*& p, const char* stop, QString& out)
{
    if (p == stop || *p != '"') return false;
    const char* from = ++p;
    bool escaped = false;
    for (; p != stop && *p != '"'; ++p) {
        if (*p != '\\') continue;
        if (++p == stop || (*p != '\\' && *p != '"')) return false;
        escaped = true;
    }
    if (p == stop) return false;
    if (!escaped) {
        out = QString::fromLatin1(from, p - from);
    } else {
        QByteArray text;
        for (const char* q = from; q != p; ++q) {
            if (*q == '\\') ++q;
            text += *q;
        }
        out = QString::fromLatin1(text);
    }
    ++p;
    return true;
}

enum class Ascii { Read, Bad, Other };

// written: cleared unless the line is just what writing the value gives.
Ascii readAsciiValue(const char* p, const char* stop, RegValue& v, bool& written)
{
    if (*p == '@') ++p;
    else if (!readAsciiQuoted(p, stop, v.name) || !IsValidValueName(v.name)) return Ascii::Bad;
    if (v.name.isEmpty() && p[-1] == '"') written = false; // "" is written as @
    const char* const afterName = p;
    while (p != stop && isAsciiSpace(*p)) ++p;
    if (p == stop || *p != '=') return Ascii::Bad;
    ++p;
    const char* const afterEquals = p;
    while (p != stop && isAsciiSpace(*p)) ++p;
    if (p != afterEquals || afterEquals != afterName + 1) written = false;
    if (p != stop && *p == '"') {
        QString text;
        if (!readAsciiQuoted(p, stop, text)) return Ascii::Bad;
        while (p != stop && isAsciiSpace(*p)) ++p;
        if (p != stop) return Ascii::Bad;
        v.type = REG_SZ;
        v.data = EncodeString(text);
        return Ascii::Read;
    }
    if (stop - p >= 6 && QByteArrayView(p, 6).compare("dword:", Qt::CaseInsensitive) == 0) {
        if (QByteArrayView(p, 6) != "dword:") written = false;
        p += 6;
        if (p != stop && isAsciiSpace(*p)) written = false;
        while (p != stop && isAsciiSpace(*p)) ++p;
        if (stop - p != 8) return Ascii::Bad;
        quint32 n = 0;
        for (; p != stop; ++p) {
            const char c = *p;
            const int digit = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f'             ? c - 'a' + 10
                : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                                   : -1;
            if (digit < 0) return Ascii::Bad;
            if (c >= 'A' && c <= 'F') written = false;
            n = n << 4 | quint32(digit);
        }
        v.type = REG_DWORD;
        v.data.resize(4);
        qToLittleEndian<quint32>(n, v.data.data());
        return Ascii::Read;
    }
    return Ascii::Other; // hex values, which may go on over the next lines
}

// Eight bytes at a time, the bytes of a line are looked at as the loops that
// follow them would: a value's line is some 70 characters.
constexpr quint64 kOnes = 0x0101010101010101ull;
constexpr quint64 kHighs = 0x8080808080808080ull;

quint64 load8(const char* p)
{
    quint64 w;
    std::memcpy(&w, p, 8);
    return w;
}

// Whether no byte is NUL or above 0x7F (a byte of a multi-byte character).
bool isAsciiText(const char* p, const char* stop)
{
    for (; stop - p >= 8; p += 8) {
        const quint64 w = load8(p);
        if (((w - kOnes) | w) & kHighs) break;
    }
    for (; p != stop; ++p)
        if (*p <= 0) return false;
    return true;
}

// The first '"' or '\\' at or after p, or the first byte that is no ASCII
// character (a NUL, or a byte of a multi-byte character), or stop.
const char* findQuoteOrBackslash(const char* p, const char* stop)
{
    for (; stop - p >= 8; p += 8) {
        const quint64 w = load8(p);
        const quint64 q = w ^ (kOnes * '"');
        const quint64 b = w ^ (kOnes * '\\');
        if ((((q - kOnes) & ~q) | ((b - kOnes) & ~b) | ((w - kOnes) | w)) & kHighs) break;
    }
    while (p != stop && *p > 0 && *p != '"' && *p != '\\') ++p;
    return p;
}

bool readWrittenValue(const char* begin, const char* stop, RegValue& v)
{
    bool written = true;
    return readAsciiValue(begin, stop, v, written) == Ascii::Read;
}

// FNV-1a over a name's characters, folded as names compare.
constexpr quint64 kHashStart = 14695981039346656037ull;
constexpr quint64 kHashFactor = 1099511628211ull;

// Bytes 0x41-0x5A (A-Z) of a word of ASCII characters, as 0x80 each.
quint64 upperCase(quint64 w)
{
    return (w + kOnes * (0x80 - 'A')) & ~(w + kOnes * (0x80 - 'Z' - 1)) & kHighs;
}

// Whether a word of ASCII characters holds a control character (below 0x20, or 0x7F).
bool hasControl(quint64 w)
{
    return ((~(w + kOnes * (0x80 - 0x20))) | (w + kOnes)) & kHighs;
}

// The hash of a name of ASCII characters without escapes, its letters folded
// to lower case; false when it holds a control character.
bool hashPlainName(const char* p, const char* end, quint64& hash)
{
    quint64 h = kHashStart ^ quint64(end - p);
    const auto mix = [&h](quint64 w) {
        w |= upperCase(w) >> 2; // 'A' + 0x20 == 'a'
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    };
    for (; end - p >= 8; p += 8) {
        const quint64 w = load8(p);
        if (hasControl(w)) return false;
        mix(w);
    }
    if (p != end) {
        quint64 w = kOnes * 'a'; // the rest of the word, taken for plain letters
        std::memcpy(&w, p, size_t(end - p));
        if (hasControl(w)) return false;
        mix(w);
    }
    hash = h;
    return true;
}

// Whether a line is a value just as Serialise writes it (ASCII characters
// only, no spaces around it) and as readAsciiValue reads it whole: a plain
// name (or @) and a plain quoted string or a DWORD in lower-case hex.
// hash: its name, for telling a name met twice.
bool isWrittenValueLine(const char* p, const char* stop, quint64& hash)
{
    hash = kHashStart;
    if (*p == '@') {
        ++p;
    } else if (*p != '"') {
        return false;
    } else if (const char* end = findQuoteOrBackslash(p + 1, stop); end != stop && *end == '"') {
        // A name without escapes, nearly every one: hashed eight characters
        // at a time. A name never has escapes in one line and none in
        // another, so the two ways of hashing never meet.
        if (end == p + 1 || end - (p + 1) > kMaxValueName || !hashPlainName(p + 1, end, hash)) return false;
        p = end + 1;
    } else {
        qsizetype length = 0;
        for (++p;; ++p) {
            if (p == stop) return false;
            char c = *p;
            if (c == '"') break;
            if (c == '\\') {
                if (++p == stop || (*p != '\\' && *p != '"')) return false;
                c = *p;
            } else if (c < 0x20 || c == 0x7f) {
                return false; // not a plain name: readAsciiValue finds it bad
            }
            if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
            hash = (hash ^ uchar(c)) * kHashFactor;
            ++length;
        }
        ++p;
        if (length == 0 || length > kMaxValueName) return false; // "" is written as @
    }
    if (p == stop || *p != '=' || ++p == stop) return false;
    if (*p == '"') {
        for (p = findQuoteOrBackslash(p + 1, stop); p != stop && *p == '\\'; p = findQuoteOrBackslash(p + 1, stop))
            if (++p == stop || (*p != '\\' && *p != '"')) return false;
        return p != stop && *p == '"' && p + 1 == stop;
    }
    if (stop - p != 14 || std::memcmp(p, "dword:", 6) != 0) return false;
    for (p += 6; p != stop; ++p)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'))) return false;
    return true;
}

// The names of one key's values as hashes, without a string for each: two
// names of one hash are taken for the same name (the key's values are then
// read, which tells for sure).
class NameHashes
{
public:
    void clear() { m_hashes.clear(); }
    // Room for as many names as there can be: only the pages that the names
    // fill are ever touched, and the list is never copied as it grows.
    void reserve(qsizetype count) { m_hashes.reserve(size_t(count)); }
    void add(quint64 hash)
    {
        // Spread over all bits: the sort below groups by the top ones.
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdull;
        hash ^= hash >> 33;
        m_hashes.push_back(hash);
    }
    bool allDifferent() { return allDifferent(m_hashes.data(), m_hashes.data() + m_hashes.size(), 56); }

private:
    // Grouped in place by eight bits at a time from the top (the hashes
    // spread evenly), then each small group sorted: no new memory, which
    // costs more than the moves, and each pass writes to only 256 places at
    // a time, which stay in the cache.
    static bool allDifferent(quint64* first, quint64* last, int shift)
    {
        if (last - first <= 64 || shift < 0) {
            std::sort(first, last);
            return std::adjacent_find(first, last) == last;
        }
        std::array<size_t, 257> starts{};
        for (const quint64* p = first; p != last; ++p) ++starts[((*p >> shift) & 255) + 1];
        for (size_t i = 1; i <= 256; ++i) starts[i] += starts[i - 1];
        // Each hash takes the place of one not yet in its own group.
        std::array<size_t, 256> next;
        std::copy(starts.begin(), starts.end() - 1, next.begin());
        for (size_t group = 0; group < 256; ++group) {
            while (next[group] < starts[group + 1]) {
                quint64 hash = first[next[group]];
                for (size_t to = (hash >> shift) & 255; to != group; to = (hash >> shift) & 255)
                    std::swap(hash, first[next[to]++]);
                first[next[group]++] = hash;
            }
        }
        for (size_t i = 0; i < 256; ++i)
            if (!allDifferent(first + starts[i], first + starts[i + 1], shift - 8)) return false;
        return true;
    }

    // A key of hundreds of thousands of values: megabytes of new memory.
    std::vector<quint64, THugePageAllocator<quint64>> m_hashes;
};

// Reads bytes [from, end) of a source a block at a time into one small buffer
// and hands each whole line (without its newline) to line(begin, stop) until
// it returns false. Returns where the lines it accepted end: the start of the
// line it refused, of a line longer than the buffer, of a last line without a
// newline, or of the first line that could not be read.
template <class Line>
qint64 readLines(const TextSource& source, qint64 from, qint64 end, Line&& line)
{
    constexpr qint64 kBlock = 64 << 10;
    QByteArray buffer(kBlock, Qt::Uninitialized);
    qint64 at = from; // the first line not yet handed over
    qint64 held = 0;  // its bytes and those after it in the buffer
    while (held < kBlock) {
        const qint64 n = source.ReadAt(at + held, buffer.data() + held, std::min(kBlock - held, end - (at + held)));
        if (n <= 0) break;
        held += n;
        const char* p = buffer.constData();
        const char* const stop = p + held;
        for (const char* newline; (newline = static_cast<const char*>(std::memchr(p, '\n', size_t(stop - p))));) {
            if (!line(p, newline)) return at;
            at += newline + 1 - p;
            p = newline + 1;
        }
        held = stop - p;
        std::memmove(buffer.data(), p, size_t(held));
    }
    return at;
}

// Whether the names of value lines (as keepUnreadValues keeps them) are all
// different: read through the source from offset on while it gives them, the
// rest from memory (none: unknown). Looked through the source, the text can be
// written as it is, copied from its file, without ever being touched in memory.
std::optional<bool> namesDifferent(const TextSource* source, qint64 offset, qsizetype size, const char* memory)
{
    NameHashes names;
    // A value line is at least 5 bytes: @="" and its newline.
    names.reserve(size / 5 + 1);
    bool written = true;
    const auto add = [&](const char* begin, const char* stop) {
        quint64 hash;
        if (begin == stop) return true; // the blank line that ends the key
        written = isWrittenValueLine(begin, stop, hash);
        if (written) names.add(hash);
        return written;
    };
    qsizetype done = source && offset >= 0 ? qsizetype(readLines(*source, offset, offset + size, add) - offset) : 0;
    if (written && done < size) {
        if (!memory) return std::nullopt;
        for (const char* p = memory + done; done < size; p = memory + done) {
            const void* newline = std::memchr(p, '\n', size_t(size - done));
            const char* const stop = newline ? static_cast<const char*>(newline) : memory + size;
            if (!add(p, stop)) break;
            done = stop - memory + 1;
        }
    }
    return written && names.allDifferent();
}

} // namespace

void RegNode::checkUnreadNames() const
{
    if (std::exchange(m_namesChecked, true) || !m_unread) return;
    std::optional<bool> different;
    if (m_namesChecking.valid()) different = m_namesChecking.get();
    const QByteArrayView lines = m_text.bytes.sliced(m_text.bytes.indexOf('\n') + 1);
    if (!different)
        different = namesDifferent(m_source.get(), m_source ? m_source->OffsetOf(lines) : -1, lines.size(),
                                   lines.data());
    m_namesChecking = {};
    if (!*different) readUnreadValuesNow();
}

namespace {

// Walks the lines one after another without an index of them, so a file of
// millions of short lines costs no memory beyond its own bytes.
class Parser
{
public:
    // keepText: the bytes are the file itself, whose keys in the written form
    // keep their text for the next save (see Block below).
    // keep: what holds the bytes, for the parts of them kept.
    // source: where the same bytes can be read from (see TextSource).
    Parser(const QByteArray& bytes, bool ansi, bool keepText, std::shared_ptr<const void> keep = {},
           std::shared_ptr<const TextSource> source = {})
        : m_bytes(bytes), m_ansi(ansi), m_keepText(keepText), m_keep(std::move(keep)), m_source(std::move(source)),
          m_sourceBase(m_source ? m_source->OffsetOf(bytes) : -1) {}

    ParseResult run()
    {
        for (m_start = 0, m_number = 0; m_start < m_bytes.size(); m_start = m_next, ++m_number) {
            const qsizetype end = lineEnd(m_start);
            m_next = end + 1;
            if (m_number > 0 && readAsciiLine(m_start, end)) continue;
            QString line;
            if (!lineText(m_start, end, line)) {
                spoil();
                continue;
            }
            if (m_number == 0) {
                const QString header = line.trimmed();
                if (header != QLatin1String(kSignature) && header != QLatin1String(kOldSignature))
                    problem(m_number, RegistryTexts::NotHeader);
                continue;
            }
            const QString t = line.trimmed();
            if (t.startsWith(u'[')) {
                readHeader(t, t.size() == end - m_start);
                continue;
            }
            spoil();
            if (t.isEmpty() || t.startsWith(u';')) continue;
            if (t.startsWith(u'"') || t.startsWith(u'@')) readValue(t);
            else problem(m_number, RegistryTexts::UnrecognisedLine);
        }
        endBlock(m_bytes.size());
        return std::move(m_result);
    }

private:
    enum class Key { None, Good, Bad };

    // A key whose lines are just what writing it gives (its header, its
    // values as plain ASCII lines, one blank line) keeps them as its written
    // text: saving a large file again then costs no more than copying the keys
    // that did not change. Anything else in between, and the key writes its
    // text anew when saved.
    struct Block
    {
        RegNode* node = nullptr;
        qsizetype start = 0;
        bool ok = false;
        bool ended = false; // its blank line was read
    };

    void endBlock(qsizetype end)
    {
        if (m_unread && !(m_block.ok && m_block.ended)) readUnreadLines(end);
        if (m_block.node && m_block.ok && m_block.ended) {
            // A part of the file's bytes, shared with them.
            TextPiece text(m_bytes, m_block.start, end - m_block.start, m_keep);
            if (std::exchange(m_unread, false)) m_block.node->keepUnreadValues(std::move(text), m_source);
            else m_block.node->keepWrittenText(std::move(text));
        }
        m_block = {};
    }

    // The key's text is no longer just what writing it gives.
    void spoil()
    {
        readUnreadLines(m_start);
        m_block.ok = false;
    }

    // Reads the value lines passed over so far (up to the line at end) into
    // the key, as they would have been read one by one: something in the rest
    // of the block needs them read in their place, before its own values, or
    // a name may be there twice.
    void readUnreadLines(qsizetype end)
    {
        if (!std::exchange(m_unread, false)) return;
        const char* p = m_bytes.constData() + lineEnd(m_block.start) + 1;
        const char* const stop = m_bytes.constData() + std::min(end, m_bytes.size());
        m_block.node->reserveValues(m_unreadCount);
        while (p < stop) {
            const char* const newline = static_cast<const char*>(std::memchr(p, '\n', size_t(stop - p)));
            const char* const lineStop = newline ? newline : stop;
            RegValue v;
            if (lineStop != p && readWrittenValue(p, lineStop, v)) {
                if (m_block.node->value(v.name)) m_block.ok = false;
                m_block.node->setValue(v);
            }
            p = lineStop + 1;
        }
    }

    qsizetype lineEnd(qsizetype start) const
    {
        const char* const from = m_bytes.constData() + start;
        const void* end = std::memchr(from, '\n', size_t(m_bytes.size() - start));
        return end ? static_cast<const char*>(end) - m_bytes.constData() : m_bytes.size();
    }

    void problem(qsizetype number, const TPlatformTextRow& what)
    {
        if (m_result.problems.size() < kKeptProblems)
            m_result.problems.append(QStringLiteral("line %1: %2").arg(number + 1).arg(QLatin1String(what.english)));
        ++m_result.problemCount;
    }

    // The text of one physical line, or false (with a problem) when it is no text.
    bool lineText(qsizetype start, qsizetype end, QString& out)
    {
        QByteArrayView raw(m_bytes.constData() + start, end - start);
        if (raw.endsWith('\r')) raw.chop(1);
        if (m_number == 0 && raw.startsWith("\xEF\xBB\xBF")) raw = raw.sliced(3);
        if (raw.size() > kMaxLine) {
            problem(m_number, RegistryTexts::LineTooLong);
            return false;
        }
        out = QString::fromUtf8(raw);
        // Invalid UTF-8 decodes to replacement characters and so does not encode
        // back to the same bytes; a NUL never belongs in a text line.
        if (raw.contains('\0') || out.toUtf8() != raw) {
            problem(m_number, RegistryTexts::NotText);
            return false;
        }
        return true;
    }

    // ---- ASCII lines, read from their bytes ----
    // A file can hold hundreds of thousands of value lines, nearly all of them
    // plain ASCII. Those are read here without turning each line and each part
    // of it into a string of its own; the result is what the general reading
    // below gives for the same line. Returns false for a line it leaves to that.

    bool readAsciiLine(qsizetype start, qsizetype end)
    {
        const char* begin = m_bytes.constData() + start;
        const char* stop = m_bytes.constData() + end;
        if (stop - begin > kMaxLine) return false;
        if (m_unread && !m_block.ended && begin != stop && (*begin == '"' || *begin == '@')) {
            // Only checked and passed over while the key's lines are just
            // what writing it gives; the key reads them when first asked.
            quint64 hash;
            if (isWrittenValueLine(begin, stop, hash)) {
                ++m_unreadCount;
                return true;
            }
        }
        if (!isAsciiText(begin, stop)) return false; // a NUL, or a byte of a multi-byte character
        const char* const rawBegin = begin;
        const char* const rawStop = stop;
        while (begin != stop && isAsciiSpace(*begin)) ++begin;
        while (stop != begin && isAsciiSpace(stop[-1])) --stop;
        const bool exact = begin == rawBegin && stop == rawStop;
        if (begin == stop) {
            // The one blank line that ends a key.
            if (!exact || m_block.ended) spoil();
            m_block.ended = true;
            return true;
        }
        if (*begin == ';') {
            spoil();
            return true;
        }
        if (*begin != '"' && *begin != '@') return false;
        if (m_unread) {
            readUnreadLines(m_start);
            m_current->reserveValues(valueLinesAhead());
        }
        RegValue v;
        bool written = exact;
        switch (readAsciiValue(begin, stop, v, written)) {
        case Ascii::Other: return false;
        case Ascii::Bad: spoil(); problem(m_number, RegistryTexts::BadValue); return true;
        case Ascii::Read: break;
        }
        if (m_block.ok && (!written || m_block.ended || m_current->value(v.name))) spoil();
        if (m_key == Key::None) problem(m_number, RegistryTexts::ValueOutsideKey);
        else if (m_key == Key::Good) m_current->setValue(v);
        return true;
    }

    // ---- any line ----

    // exact: the line is the header alone, without spaces or a carriage return.
    void readHeader(const QString& t, bool exact)
    {
        endBlock(m_start);
        m_key = Key::Bad;
        m_current = nullptr;
        if (!t.endsWith(u']') || t.size() < 2) return problem(m_number, RegistryTexts::BadKeyHeader);
        const QString inner = t.mid(1, t.size() - 2);
        if (inner.startsWith(u'-')) return problem(m_number, RegistryTexts::KeyDeletion);
        QStringList parts = inner.split(u'\\');
        if (!SameName(parts.takeFirst(), QLatin1String(kRootName)))
            return problem(m_number, RegistryTexts::KeyOutsideRoot);
        for (const QString& part : parts)
            if (!IsValidKeyName(part)) return problem(m_number, RegistryTexts::BadKeyName);
        const bool isNew = !parts.isEmpty() && !m_result.root.find(parts);
        m_current = &m_result.root.ensure(parts);
        m_key = Key::Good;
        if (m_keepText && exact && isNew && t.startsWith(u'[' + QLatin1String(kRootName) + u'\\')
            && writtenPath(parts) == inner) {
            m_block.node = m_current;
            m_block.start = m_start;
            m_block.ok = true;
            m_unread = true;
            m_unreadCount = 0;
            skipWrittenValues();
            return;
        }
        m_current->reserveValues(valueLinesAhead());
    }

    // Passes over the value lines after the header that readAsciiLine would
    // pass over unread, up to the first other line, looking at them through
    // the source: a key of tens of megabytes is then checked at the cost of
    // reading it, its bytes in memory untouched until its values are read.
    void skipWrittenValues()
    {
        if (m_sourceBase < 0 || m_next >= m_bytes.size()) return;
        qsizetype lines = 0;
        const qint64 from = m_sourceBase + m_next;
        const auto pass = [&](const char* begin, const char* stop) {
            quint64 hash;
            if (begin == stop || stop - begin > kMaxLine || !isWrittenValueLine(begin, stop, hash)) return false;
            ++lines;
            return true;
        };
        const qint64 to = readLines(*m_source, from, m_sourceBase + m_bytes.size(), pass);
        m_unreadCount += lines;
        m_number += lines;
        m_next += qsizetype(to - from);
    }

    // The path as writing spells it: each key as it was first named.
    QString writtenPath(const QStringList& parts) const
    {
        QString path = QLatin1String(kRootName);
        const RegNode* node = &m_result.root;
        for (const QString& part : parts) {
            node = node->child(part);
            path += u'\\' + node->name();
        }
        return path;
    }

    // The lines starting with a quote or "@" up to the next key header: room
    // for the values of a key is made at once, not grown value by value. A
    // damaged file may have very many such lines that are no values, so only
    // so much room is made ahead.
    qsizetype valueLinesAhead() const
    {
        constexpr qsizetype kMaxAhead = 1 << 18;
        const char* p = m_bytes.constData() + std::min(m_next, m_bytes.size());
        const char* const end = m_bytes.constData() + m_bytes.size();
        qsizetype count = 0;
        while (p != end && *p != '[' && count < kMaxAhead) {
            if (*p == '"' || *p == '@') ++count;
            const void* newline = std::memchr(p, '\n', size_t(end - p));
            p = newline ? static_cast<const char*>(newline) + 1 : end;
        }
        return count;
    }

    void readValue(const QString& t)
    {
        const qsizetype first = m_number;
        RegValue v;
        if (!readValueLine(t, v)) return problem(first, RegistryTexts::BadValue);
        if (m_key == Key::None) return problem(first, RegistryTexts::ValueOutsideKey);
        if (m_key == Key::Good) m_current->setValue(v);
    }

    bool readValueLine(const QString& t, RegValue& v)
    {
        qsizetype pos = 0;
        if (t[0] == u'@') ++pos;
        else if (!readQuoted(t, pos, v.name) || !IsValidValueName(v.name)) return false;
        while (pos < t.size() && t[pos].isSpace()) ++pos;
        if (pos >= t.size() || t[pos] != u'=') return false;
        ++pos;
        while (pos < t.size() && t[pos].isSpace()) ++pos;
        const QString data = t.mid(pos);

        if (data.startsWith(u'"')) {
            qsizetype p = 0;
            QString text;
            if (!readQuoted(data, p, text) || !data.mid(p).trimmed().isEmpty()) return false;
            v.type = REG_SZ;
            v.data = EncodeString(text);
            return true;
        }
        if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            const QString digits = data.mid(6).trimmed();
            if (digits.size() != 8 || !std::all_of(digits.begin(), digits.end(), isHexDigit)) return false;
            v.type = REG_DWORD;
            v.data.resize(4);
            qToLittleEndian<quint32>(digits.toUInt(nullptr, 16), v.data.data());
            return true;
        }
        QString rest;
        if (data.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
            v.type = REG_BINARY;
            rest = data.mid(4);
        } else if (data.startsWith(QLatin1String("hex("), Qt::CaseInsensitive)) {
            const qsizetype close = data.indexOf(QLatin1String("):"));
            const QString code = data.mid(4, close - 4);
            bool ok = false;
            v.type = code.toUInt(&ok, 16);
            if (close < 0 || code.isEmpty() || code.size() > 8 || !ok) return false;
            rest = data.mid(close + 2);
        } else {
            return false;
        }
        if (!joinContinuations(rest) || !readHexBytes(rest, v.data)) return false;
        // The older format keeps the string types in the ANSI code page.
        if (m_ansi && (v.type == REG_SZ || v.type == REG_EXPAND_SZ || v.type == REG_MULTI_SZ))
            v.data = EncodeString(DecodeAnsi(v.data)).chopped(2);
        return true;
    }

    // Long hex values continue on the next lines after a trailing "\".
    bool joinContinuations(QString& rest)
    {
        while (rest.trimmed().endsWith(u'\\')) {
            rest = rest.trimmed();
            rest.chop(1);
            if (m_next >= m_bytes.size()) return false;
            const qsizetype end = lineEnd(m_next);
            const QByteArrayView raw(m_bytes.constData() + m_next, end - m_next);
            const QString next = QString::fromUtf8(raw);
            if (next.toUtf8() != raw || !looksLikeHexContinuation(next)) return false;
            if (rest.size() + next.size() > kMaxLine) return false;
            m_next = end + 1;
            ++m_number;
            rest += next.trimmed();
        }
        return true;
    }

    const QByteArray& m_bytes;
    const bool m_ansi;
    const bool m_keepText;
    const std::shared_ptr<const void> m_keep;
    const std::shared_ptr<const TextSource> m_source;
    const qint64 m_sourceBase; // where the bytes start in the source; -1: none
    Block m_block;
    // The block's value lines are passed over unread (see readAsciiLine).
    bool m_unread = false;
    qsizetype m_unreadCount = 0; // of the values passed over
    qsizetype m_start = 0;  // of the line being read
    qsizetype m_next = 0;   // start of the line after it (and after its continuations)
    qsizetype m_number = 0; // of the line being read, from 0
    Key m_key = Key::None;
    RegNode* m_current = nullptr;
    ParseResult m_result;
};

} // namespace

void ParseResult::addProblem(const QString& description)
{
    if (problems.size() < kKeptProblems) problems.append(description);
    ++problemCount;
}

// Windows-1252, the ANSI code page the older format is written in; the five
// bytes it leaves unassigned map to the control characters of the same number,
// as Windows maps them.
QString DecodeAnsi(QByteArrayView bytes)
{
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = uchar(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
    }
    return text;
}

namespace {

// UTF-16LE text as UTF-8. An unpaired surrogate becomes a byte that is never
// UTF-8 (0xFF), so its line reads as damaged instead of changing silently.
QByteArray utf16ToUtf8(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size() / 2 * 3 / 2 + 16);
    const qsizetype units = bytes.size() / 2;
    const auto unit = [&](qsizetype i) { return qFromLittleEndian<quint16>(bytes.data() + 2 * i); };
    for (qsizetype i = 0; i < units; ++i) {
        char32_t c = unit(i);
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        if (QChar::isSurrogate(c)) {
            if (!QChar::isHighSurrogate(c) || i + 1 >= units || !QChar::isLowSurrogate(unit(i + 1))) {
                out += char(0xFF);
                continue;
            }
            c = QChar::surrogateToUcs4(char16_t(c), char16_t(unit(++i)));
        }
        if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
        }
        if (c >= 0x80) out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// Whether the first line, spaces aside, is the older format's header.
bool hasOldSignature(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\n');
    return QByteArrayView(bytes).first(end < 0 ? bytes.size() : end).trimmed() == QByteArrayView(kOldSignature);
}

} // namespace

ParseResult Parse(const QByteArray& bytes, const std::shared_ptr<const void>& keep,
                  const std::shared_ptr<const TextSource>& source)
{
    // Other editors write the file in UTF-16LE with a byte-order mark, or in
    // the older format in the ANSI code page; both are read as the UTF-8 text
    // they stand for, line for line.
    ParseResult result;
    if (bytes.startsWith("\xFF\xFE")) {
        const QByteArray text = utf16ToUtf8(QByteArrayView(bytes).sliced(2));
        result = Parser(text, false, false).run();
        if (bytes.size() % 2 != 0) result.addProblem(QString::fromUtf8(RegistryTexts::HalfCharacter.english));
    } else if (hasOldSignature(bytes)) {
        const QByteArray text = DecodeAnsi(bytes).toUtf8();
        result = Parser(text, true, false).run();
    } else {
        result = Parser(bytes, false, true, keep, source).run();
    }
    if (bytes.isEmpty()) result.addProblem(QString::fromUtf8(RegistryTexts::EmptyFile.english));
    return result;
}

// ---- writing ----------------------------------------------------------------

namespace {

QString quoted(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == u'\\' || c == u'"') out += u'\\';
        out += c;
    }
    return out + u'"';
}

// Bytes as regedit writes them: "01,02,..." wrapped before 80 columns.
void appendHex(QString& line, const QByteArray& data)
{
    static const char digits[] = "0123456789abcdef";
    qsizetype column = line.size() - line.lastIndexOf(u'\n') - 1;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto b = uchar(data[i]);
        line += QLatin1Char(digits[b >> 4]);
        line += QLatin1Char(digits[b & 15]);
        column += 2;
        if (i + 1 == data.size()) break;
        line += u',';
        if (++column > 76) {
            line += QLatin1String("\\\n  ");
            column = 2;
        }
    }
}

// quoted(s) appended in place: a file can hold hundreds of thousands of names,
// and most need no escapes.
void appendQuoted(QString& out, const QString& s)
{
    if (s.contains(u'\\') || s.contains(u'"')) {
        out += quoted(s);
        return;
    }
    out += u'"';
    out += s;
    out += u'"';
}

void appendValue(QString& out, const RegValue& v)
{
    if (v.name.isEmpty()) out += u'@';
    else appendQuoted(out, v.name);
    out += u'=';
    if (v.type == REG_SZ) {
        const QString text = DecodeString(v.data);
        if (IsPlainString(text) && EncodeString(text) == v.data) {
            appendQuoted(out, text);
            out += u'\n';
            return;
        }
    }
    if (v.type == REG_DWORD && v.data.size() == 4) {
        static const char digits[] = "0123456789abcdef";
        const quint32 n = qFromLittleEndian<quint32>(v.data.constData());
        char16_t line[15] = {u'd', u'w', u'o', u'r', u'd', u':'};
        for (int i = 0; i < 8; ++i) line[6 + i] = char16_t(digits[(n >> (28 - 4 * i)) & 15]);
        line[14] = u'\n';
        out.append(reinterpret_cast<const QChar*>(line), 15);
        return;
    }
    out += v.type == REG_BINARY ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(v.type, 0, 16);
    appendHex(out, v.data);
    out += u'\n';
}

// A printable ASCII character, which stands in a quoted text as it is (with
// a backslash before \\ and ").
bool isPlainAscii(char16_t c) { return c >= 0x20 && c < 0x7f; }

// The length of a quoted ASCII text, or -1 when it is not all printable ASCII.
// unit(i) gives its characters.
template <class Unit>
qsizetype asciiQuotedLength(qsizetype count, Unit unit)
{
    qsizetype length = count + 2;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = unit(i);
        if (!isPlainAscii(c)) return -1;
        length += c == u'\\' || c == u'"';
    }
    return length;
}

template <class Unit>
char* putAsciiQuoted(char* p, qsizetype count, Unit unit)
{
    *p++ = '"';
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = unit(i);
        if (c == u'\\' || c == u'"') *p++ = '\\';
        *p++ = char(c);
    }
    *p++ = '"';
    return p;
}

// appendValue's line in UTF-8, written straight into out for the values nearly
// every file consists of (an ASCII name with a DWORD or an ASCII string): a
// file of hundreds of thousands of values is written anew in a few tens of
// milliseconds. The same bytes as appendValue, which writes all others.
void appendValueUtf8(QByteArray& out, const RegValue& v)
{
    const QChar* name = v.name.constData();
    const auto nameUnit = [name](qsizetype i) { return char16_t(name[i].unicode()); };
    const char* data = v.data.constData();
    const auto dataUnit = [data](qsizetype i) { return char16_t(qFromLittleEndian<quint16>(data + 2 * i)); };
    const qsizetype nameLength = v.name.isEmpty() ? 1 : asciiQuotedLength(v.name.size(), nameUnit);
    const qsizetype units = v.data.size() / 2 - 1; // without the terminating NUL
    qsizetype dataLength = -1;
    if (v.type == REG_DWORD && v.data.size() == 4) dataLength = 14;
    else if (v.type == REG_SZ && v.data.size() % 2 == 0 && units >= 0 && dataUnit(units) == 0)
        dataLength = asciiQuotedLength(units, dataUnit);
    if (nameLength < 0 || dataLength < 0) {
        QString line;
        appendValue(line, v);
        out += line.toUtf8();
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + nameLength + 1 + dataLength + 1);
    char* p = out.data() + at;
    if (v.name.isEmpty()) *p++ = '@';
    else p = putAsciiQuoted(p, v.name.size(), nameUnit);
    *p++ = '=';
    if (v.type == REG_SZ) {
        p = putAsciiQuoted(p, units, dataUnit);
    } else {
        static const char digits[] = "0123456789abcdef";
        const quint32 n = qFromLittleEndian<quint32>(data);
        std::memcpy(p, "dword:", 6);
        p += 6;
        for (int i = 0; i < 8; ++i) *p++ = digits[(n >> (28 - 4 * i)) & 15];
    }
    *p = '\n';
}

} // namespace

FileText SerialisePieces(const RegNode& root)
{
    FileText out;
    out.append(QByteArray(kSignature) + "\n\n");
    const auto appendBlock = [&out](const RegNode& node, const QString& path) {
        node.checkUnreadNames();
        if (node.m_text.isEmpty()) {
            QByteArray text = '[' + path.toUtf8() + "]\n";
            qsizetype estimate = text.size() + 1;
            for (const RegValue& v : node.values()) estimate += v.name.size() + v.data.size() / 2 + 8;
            text.reserve(estimate);
            for (const RegValue& v : node.values()) appendValueUtf8(text, v);
            text += '\n';
            node.m_text = TextPiece(std::move(text));
        }
        out.append(node.m_text);
    };
    const auto appendKey = [&](const auto& self, const RegNode& node, const QString& path) -> void {
        appendBlock(node, path);
        for (const RegNode& c : node.children()) self(self, c, path + u'\\' + c.name());
    };
    // Every key gets its header, so a key without values is kept too; the root
    // always exists and only needs one when it holds values.
    if (!root.values().isEmpty()) appendBlock(root, QLatin1String(kRootName));
    for (const RegNode& c : root.children()) appendKey(appendKey, c, QLatin1String(kRootName) + u'\\' + c.name());
    return out;
}

QByteArray Serialise(const RegNode& root)
{
    return SerialisePieces(root).joined();
}

void FileText::append(const TextPiece& piece)
{
    if (piece.isEmpty()) return;
    m_pieces.append(piece);
    m_size += piece.bytes.size();
    m_ends.append(m_size);
}

bool FileText::operator==(const FileText& other) const
{
    if (other.m_size != m_size) return false;
    qsizetype offset = 0;
    for (const TextPiece& piece : other.m_pieces) {
        if (!matches(offset, piece.bytes)) return false;
        offset += piece.bytes.size();
    }
    return true;
}

QByteArray FileText::joined() const
{
    if (m_pieces.size() == 1) return TextPiece(m_pieces.front()).take();
    QByteArray out;
    out.reserve(m_size);
    for (const TextPiece& piece : m_pieces) out += piece.bytes;
    return out;
}

bool FileText::matches(qsizetype offset, QByteArrayView bytes) const
{
    if (offset < 0 || offset + bytes.size() > m_size) return false;
    // The first piece that ends after offset, then on through the pieces.
    qsizetype i = std::upper_bound(m_ends.cbegin(), m_ends.cend(), offset) - m_ends.cbegin();
    while (!bytes.isEmpty()) {
        const QByteArrayView piece = m_pieces[i].bytes;
        const qsizetype start = m_ends[i] - piece.size();
        const qsizetype n = std::min(bytes.size(), m_ends[i] - offset);
        // A key's text that was not written anew is the very bytes the file
        // was read from: nothing to compare.
        const char* const here = piece.data() + (offset - start);
        if (here != bytes.data() && std::memcmp(here, bytes.data(), size_t(n)) != 0) return false;
        bytes = bytes.sliced(n);
        offset += n;
        ++i;
    }
    return true;
}

} // namespace RegFile
