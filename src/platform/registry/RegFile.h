#pragma once
/* The settings tree in memory and its text form, the .reg syntax:

     Windows Registry Editor Version 5.00

     [HKEY_CURRENT_USER\Software\Velmora\Morvanta]
     "Name"="text with \\ and \" escaped"
     "Count"=dword:0000001f
     "Data"=hex:01,02,\
       03
     "Multi line"=hex(1):41,00,0a,00,42,00,00,00

   Values are kept as the registry keeps them: a type code and raw bytes (strings
   as UTF-16LE with a terminating NUL), so a value of a type this program never
   writes survives a rewrite unchanged. */
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace RegFile {

enum : quint32 { REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4, REG_MULTI_SZ = 7 };

inline constexpr char kSignature[] = "Windows Registry Editor Version 5.00";
// The older format: the same syntax, text in the ANSI code page (Windows-1252),
// and the string types' hex data one byte a character.
inline constexpr char kOldSignature[] = "REGEDIT4";
inline constexpr char kRootName[] = "HKEY_CURRENT_USER";
// The registry's own limits on names, and ours on one value: the largest values
// this program writes are a few kilobytes, and the cap keeps every line we write
// well below the longest line we accept when reading.
inline constexpr int kMaxKeyName = 255;
inline constexpr int kMaxValueName = 16383;
inline constexpr qsizetype kMaxValueData = 1 << 20;
inline constexpr qsizetype kMaxLine = 8 << 20;
inline constexpr qsizetype kMaxFile = 64 << 20;

struct RegValue
{
    QString name;
    quint32 type = REG_BINARY;
    QByteArray data;
};

} // namespace RegFile

// Moved as bytes when a list of them grows: a key may hold very many.
Q_DECLARE_TYPEINFO(RegFile::RegValue, Q_RELOCATABLE_TYPE);

namespace RegFile {

class RegNode;
class FileText;

// Where a large text's bytes can also be read from by copying them: a file
// mapped in memory costs a page fault for each page first read through the
// mapping, far more than reading the same bytes from the file into a small
// buffer used again and again. A text only looked through once (checked,
// scanned for names) is read so; its bytes in memory stay untouched.
class TextSource
{
public:
    virtual ~TextSource() = default;
    // Where bytes lie in the source, or -1 when they are not all in it.
    virtual qint64 OffsetOf(QByteArrayView bytes) const = 0;
    // Reads up to size bytes from offset; the count read (0 at the end), or
    // -1 when they cannot be read.
    virtual qint64 ReadAt(qint64 offset, char* into, qint64 size) const = 0;
};

// Bytes within a byte array that they keep alive by sharing it (a byte array
// is never changed while shared): a key read from a file keeps its text as a
// part of the file's bytes, not as a copy of them.
struct TextPiece
{
    QByteArray owner;
    QByteArrayView bytes; // within owner
    // What holds owner's bytes when owner does not (a mapped file's).
    std::shared_ptr<const void> keep;

    TextPiece() = default;
    explicit TextPiece(QByteArray whole) : owner(std::move(whole)), bytes(owner) {}
    TextPiece(const QByteArray& whole, qsizetype from, qsizetype size, std::shared_ptr<const void> keeper = {})
        : owner(whole), bytes(QByteArrayView(owner).sliced(from, size)), keep(std::move(keeper)) {}
    TextPiece(const TextPiece&) = default;
    TextPiece& operator=(const TextPiece&) = default;
    // A piece moved from is left empty, not viewing bytes it no longer holds.
    TextPiece(TextPiece&& other) noexcept
        : owner(std::move(other.owner)), bytes(std::exchange(other.bytes, {})), keep(std::move(other.keep)) {}
    TextPiece& operator=(TextPiece&& other) noexcept
    {
        owner = std::move(other.owner);
        bytes = std::exchange(other.bytes, {});
        keep = std::move(other.keep);
        return *this;
    }
    bool isEmpty() const { return bytes.isEmpty(); }
    // The bytes as an array of their own, taken from this piece (which is left
    // empty) without a copy when they are the whole of the owner.
    QByteArray take();
};
FileText SerialisePieces(const RegNode& root);

// Names compare without case, as the Windows registry does, and keep the
// spelling they were first written with.
bool SameName(const QString& a, const QString& b);

// A name as a hash key that compares and hashes as SameName compares, without
// a case-folded copy of the name: a key may hold hundreds of thousands of them.
struct NameKey
{
    QString name;
};
bool operator==(const NameKey& a, const NameKey& b) noexcept;
size_t qHash(const NameKey& key, size_t seed = 0) noexcept;

// One key. Values and subkeys are found by name through a hash of their
// case-folded names, so a key with very many values costs no more per lookup than
// a small one; the lists keep the stored order for enumeration and writing.
class RegNode
{
public:
    RegNode() = default;
    explicit RegNode(const QString& name) : m_name(name) {}

    const QString& name() const { return m_name; }
    const QList<RegValue>& values() const;                              // in stored order
    const std::vector<RegNode>& children() const { return m_children; } // in stored order

    const RegNode* child(const QString& childName) const;
    RegNode* child(const QString& childName);
    RegNode& ensureChild(const QString& childName);
    bool removeChild(const QString& childName);

    const RegNode* find(const QStringList& path) const;
    RegNode* find(const QStringList& path);
    RegNode& ensure(const QStringList& path);

    const RegValue* value(const QString& valueName) const;
    // Replaces a value in its place (keeping the first spelling of its name) or
    // appends a new one; returns false when nothing changed.
    bool setValue(const RegValue& v);
    bool removeValue(const QString& valueName);
    // Returns false when there were none.
    bool clearValues();
    // Makes room for count more values.
    void reserveValues(qsizetype count);
    // For the reader: the key's header and values as the file holds them,
    // exactly as Serialise would write them, so a save need not write them anew.
    void keepWrittenText(TextPiece text) { m_text = std::move(text); }
    // For the reader: the key's written text as keepWrittenText takes it, whose
    // value lines are all plain ASCII names with a plain string or a DWORD,
    // exactly as Serialise writes them. They are read only when the values are
    // first asked for: a key of hundreds of thousands of values that nobody
    // reads costs little more than its bytes. A name may still be there twice
    // (reading the values, or writing the key, finds out); source: where the
    // text can be looked through without touching its bytes in memory.
    void keepUnreadValues(TextPiece text, std::shared_ptr<const TextSource> source = {});

private:
    friend FileText SerialisePieces(const RegNode& root);
    static NameKey Key(const QString& name) { return {name}; }
    // Returns false when a name was there twice: the later value then took
    // the earlier one's place, as reading the lines one by one does.
    static bool ReadWrittenValues(QByteArrayView lines, QList<RegValue>& values,
                                  QHash<NameKey, qsizetype>& index);
    // For writing an unread key's text as it is: whether its names are all
    // different (else its values are read, and the text is written anew).
    void checkUnreadNames() const;
    // Every use of the values goes through this first.
    void readUnreadValues() const
    {
        if (m_unread) readUnreadValuesNow();
    }
    void readUnreadValuesNow() const;

    QString m_name;
    // Filled from m_text on first use when m_unread.
    mutable QList<RegValue> m_values;
    mutable QHash<NameKey, qsizetype> m_valueIndex; // name -> position in m_values
    mutable bool m_unread = false;
    // m_text's names were found all different (or it is not unread text).
    mutable bool m_namesChecked = true;
    mutable std::shared_ptr<const TextSource> m_source; // of unread text
    // Looking through a large unread text's names, begun when it was kept:
    // whether they are all different, none when that could not be told.
    mutable std::shared_future<std::optional<bool>> m_namesChecking;
    std::vector<RegNode> m_children;
    QHash<NameKey, size_t> m_childIndex;    // name -> position in m_children
    // This key's header and values as Serialise last wrote them (empty: to be
    // written anew). Saving a tree again then costs only for the keys whose
    // values changed, however many values the others hold.
    mutable TextPiece m_text;
};

// Strings in the registry's form: UTF-16LE with a terminating NUL.
QByteArray EncodeString(const QString& s);
QString DecodeString(const QByteArray& data);

// True when s can be written between plain quotes: no control characters and no
// unpaired surrogates (those go as hex(1) instead).
bool IsPlainString(const QString& s);
bool IsValidKeyName(const QString& name);
bool IsValidValueName(const QString& name); // "" is the key's default value

// A badly damaged file can have millions of bad lines; only so many are described.
inline constexpr int kKeptProblems = 10;

struct ParseResult
{
    RegNode root;               // HKEY_CURRENT_USER
    qsizetype problemCount = 0; // lines that were not used
    QStringList problems;       // "line 12: ..." for the first kKeptProblems of them

    void addProblem(const QString& description);
};

// Windows-1252 bytes as text.
QString DecodeAnsi(QByteArrayView bytes);

// Reads as much as is valid; see the policy in RegFile.cpp. Besides UTF-8 (with
// or without a byte-order mark) reads UTF-16LE with a byte-order mark and the
// older format; written back, every file is UTF-8 in the current format.
// keep: what holds the bytes when `bytes` does not own them; the parts of them
// the tree keeps hold it too. source: where the same bytes can be read from,
// for the long runs of lines that need only a look (see TextSource).
ParseResult Parse(const QByteArray& bytes, const std::shared_ptr<const void>& keep = {},
                  const std::shared_ptr<const TextSource>& source = {});

// A file's text as the pieces it was put together from: the signature and each
// key's written text, sharing their bytes with the keys. A save writes them one
// after another and keeps them as the file's content, so a large key's text is
// never copied into one string with the rest.
class FileText
{
public:
    FileText() = default;
    explicit FileText(const QByteArray& whole, const std::shared_ptr<const void>& keep = {})
    {
        append(TextPiece(whole, 0, whole.size(), keep));
    }
    void append(const TextPiece& piece);
    void append(const QByteArray& piece) { append(TextPiece(piece)); }
    const QList<TextPiece>& pieces() const { return m_pieces; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    void clear() { *this = {}; }
    QByteArray joined() const;
    // Whether the text holds bytes at offset.
    bool matches(qsizetype offset, QByteArrayView bytes) const;
    bool operator==(QByteArrayView bytes) const { return bytes.size() == m_size && matches(0, bytes); }
    bool operator==(const FileText& other) const;

private:
    QList<TextPiece> m_pieces;
    QList<qsizetype> m_ends; // where each piece ends in the text
    qsizetype m_size = 0;
};

QByteArray Serialise(const RegNode& root);

} // namespace RegFile
