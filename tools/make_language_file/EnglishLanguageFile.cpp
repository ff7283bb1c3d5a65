#include "EnglishLanguageFile.h"

#include "platform/core/IniFile.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

bool blankAtEnds(const QString& text) { return !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back())); }

// A line break of the English text becomes the marker that Translate turns
// back into CR LF.
QString escapeLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("#n#r"));
    text.replace(u'\n', QStringLiteral("#n#r"));
    return text;
}

struct Section
{
    QString name;
    QStringList lines;
    QSet<QString> keys; // folded: the reader compares keys without case
};

} // namespace

QByteArray EnglishLanguageFile(std::span<const TProgramText> rows, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return QByteArray();
    };
    QList<Section> sections;
    for (const TProgramText& row : rows) {
        const QString sectionName = QString::fromUtf8(row.section);
        const QString key = QString::fromUtf8(row.key);
        const QString value = escapeLineBreaks(QString::fromUtf8(row.english));
        const QString where = QStringLiteral("[%1] %2").arg(sectionName, key);
        if (sectionName.isEmpty() || sectionName.contains(u']') || blankAtEnds(sectionName) ||
            sectionName.contains(u'\n') || sectionName.contains(u'\r'))
            return fail(QStringLiteral("The section name of %1 cannot be written.").arg(where));
        if (key.isEmpty() || key.contains(u'=') || key.startsWith(u'[') || key.startsWith(u';') || blankAtEnds(key) ||
            key.contains(u'\n') || key.contains(u'\r'))
            return fail(QStringLiteral("The key %1 cannot be written.").arg(where));
        if (blankAtEnds(value) || value.contains(u'\r') || value.size() > TIniFile::MaxValueLength)
            return fail(QStringLiteral("The English text of %1 cannot be written.").arg(where));

        auto found = std::find_if(sections.begin(), sections.end(), [&](const Section& s) {
            return s.name.compare(sectionName, Qt::CaseInsensitive) == 0;
        });
        if (found == sections.end()) {
            sections.append(Section{sectionName, {}, {}});
            found = sections.end() - 1;
        }
        const QString folded = key.toCaseFolded();
        if (found->keys.contains(folded)) return fail(QStringLiteral("The key %1 is given twice.").arg(where));
        found->keys.insert(folded);
        found->lines.append(key + u'=' + value);
    }

    QString text = QStringLiteral("; Morvanta interface texts in English, written from the program's own text table.\n"
                                  "; A translation keeps the sections and keys and replaces the texts after \"=\".\n"
                                  "; \"#n#r\" is a line break, \"%s\" a place the program fills in.\n");
    for (const Section& s : sections) {
        text += QStringLiteral("\n[") + s.name + QStringLiteral("]\n");
        for (const QString& line : s.lines) text += line + u'\n';
    }
    return text.toUtf8();
}
