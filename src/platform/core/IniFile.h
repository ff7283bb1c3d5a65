#pragma once
// A read-only reader of INI files (the language files): "[Section]" lines,
// then "Key=Value" lines. Section and key names compare without case (Unicode
// case folding); values keep their spelling. The whole file is read once, at
// construction.
//
// Encoding: a byte-order mark selects UTF-16 LE, UTF-16 BE or UTF-8; without
// one the file is read as UTF-8 when its bytes are valid UTF-8, else in an
// 8-bit code page (per reader, else the static default, "windows-1252" unless
// changed).
//
// A missing file is simply empty (every read gives the default). A file that
// cannot be read, is not a regular file (a folder, FIFO or device, also
// behind a link: never waited on), is larger than MaxFileSize or is damaged
// (odd length in UTF-16, invalid UTF-8, NUL bytes, unknown code page) sets
// IsValid() to false with an ErrorText(); whatever could be read is still
// available, except for an oversized or unreadable file, which is treated as
// empty.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TIniFile
{
public:
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
    // Values longer than this are cut, as the system's profile reader does.
    static constexpr qsizetype MaxValueLength = 2047;

    // codePage: the 8-bit code page for files without a byte-order mark whose
    // bytes are not valid UTF-8; empty means DefaultCodePage().
    explicit TIniFile(const QString& fileName, const QByteArray& codePage = QByteArray());
    // Reads the text from memory instead of a file.
    static TIniFile FromBytes(const QByteArray& bytes, const QByteArray& codePage = QByteArray());

    static QByteArray DefaultCodePage();
    static void SetDefaultCodePage(const QByteArray& codePage);

    QString FileName() const { return m_fileName; }
    bool IsValid() const { return m_error.isEmpty(); }
    QString ErrorText() const { return m_error; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    bool SectionExists(const QString& section) const; // the section's header appears in the file
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const; // key names in file order
    QStringList ReadSections() const;                      // section names in file order

private:
    TIniFile() = default;

    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
        QHash<QString, qsizetype> index; // folded key name -> entry
    };

    void load(const QByteArray& bytes, const QByteArray& codePage);
    QString decode(const QByteArray& bytes, const QByteArray& codePage);
    void parse(const QString& text);
    void addError(const QString& message);
    const Section* findSection(const QString& name) const;

    QString m_fileName;
    QString m_error;
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex; // folded section name -> section
};
