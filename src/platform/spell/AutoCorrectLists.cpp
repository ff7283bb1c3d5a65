#include "platform/spell/AutoCorrectLists.h"

#include "platform/spell/DictionaryFiles.h"
#include "platform/spell/SpellTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kRoot = QStringLiteral("block-list:block-list");
const QString kBlock = QStringLiteral("block-list:block");
const QString kAbbreviated = QStringLiteral("block-list:abbreviated-name");
const QString kName = QStringLiteral("block-list:name");
const QString kNamespace = QStringLiteral("http://openoffice.org/2001/block-list");

constexpr qint64 MaxListFileSize = 16ll << 20;

struct Block
{
    QString name;
    QString replacement;
    bool hasReplacement = false;
};

SpellResult readBlocks(const QString& path, QList<Block>& blocks)
{
    const QFileInfo info(path);
    if (!info.exists()) return SpellResult::Failure(SpellTexts::FileMissing, {path});
    if (!info.isFile()) return SpellResult::Failure(SpellTexts::NotAFile, {path});
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SpellResult::Failure(SpellTexts::FileUnreadable,
                                    {path, TPlatformMessage::SystemErrorText(file.errorString())});
    const QByteArray bytes = DictionaryFiles::ReadAtMost(file, MaxListFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return SpellResult::Failure(SpellTexts::FileUnreadable,
                                    {path, TPlatformMessage::SystemErrorText(file.errorString())});
    if (bytes.size() > MaxListFileSize)
        return SpellResult::Failure(SpellTexts::ListTooLarge, {path});

    QXmlStreamReader xml(bytes);
    // Names are matched as written, prefix included; a file that forgets to
    // declare the prefix is still readable.
    xml.setNamespaceProcessing(false);
    bool rootSeen = false;
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1) {
                if (xml.qualifiedName() != kRoot) break;
                rootSeen = true;
            } else if (depth == 2 && xml.qualifiedName() == kBlock) {
                const QXmlStreamAttributes attributes = xml.attributes();
                Block block;
                for (const QXmlStreamAttribute& a : attributes) {
                    if (a.qualifiedName() == kAbbreviated) block.name = a.value().toString();
                    else if (a.qualifiedName() == kName) {
                        block.replacement = a.value().toString();
                        block.hasReplacement = true;
                    }
                }
                blocks.append(block);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (xml.hasError())
        return SpellResult::Failure(SpellTexts::ListDamaged,
                                    {path, xml.errorString(), QString::number(xml.lineNumber())});
    if (!rootSeen)
        return SpellResult::Failure(SpellTexts::NotAList, {path});
    return SpellResult::Success();
}

SpellResult writeBlocks(const QString& path, const QList<Block>& blocks)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        QXmlStreamWriter xml(&file);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(kRoot);
        xml.writeAttribute(QStringLiteral("xmlns:block-list"), kNamespace);
        for (const Block& b : blocks) {
            xml.writeEmptyElement(kBlock);
            xml.writeAttribute(kAbbreviated, b.name);
            if (b.hasReplacement) xml.writeAttribute(kName, b.replacement);
        }
        xml.writeEndElement();
        xml.writeEndDocument();
        // A failed flush must stop the commit: QSaveFile would put the cut-off file in place.
        if (!xml.hasError() && file.flush() && file.commit()) return SpellResult::Success();
    }
    // The reason before the cancel, which puts its own in its place.
    const QString why = file.errorString();
    file.cancelWriting();
    return SpellResult::Failure(SpellTexts::ListUnwritable, {path, TPlatformMessage::SystemErrorText(why)});
}

} // namespace

bool IsStorableAutoCorrectText(const QString& text)
{
    if (!text.isValidUtf16()) return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) return false;
        if (u == 0xFFFE || u == 0xFFFF) return false;
    }
    return true;
}

bool TAutoCorrectReplacementList::Add(const QString& text, const QString& replacement)
{
    if (text.isEmpty() || !IsStorableAutoCorrectText(text) || !IsStorableAutoCorrectText(replacement)) return false;
    for (TAutoCorrectReplacement& item : m_items) {
        if (item.Text == text) {
            item.Replacement = replacement;
            return true;
        }
    }
    m_items.append({text, replacement});
    return true;
}

bool TAutoCorrectReplacementList::Remove(const QString& text)
{
    return m_items.removeIf([&](const TAutoCorrectReplacement& i) { return i.Text == text; }) > 0;
}

bool TAutoCorrectReplacementList::Find(const QString& text, QString* replacement) const
{
    for (const TAutoCorrectReplacement& item : m_items) {
        if (item.Text == text) {
            if (replacement) *replacement = item.Replacement;
            return true;
        }
    }
    return false;
}

SpellResult TAutoCorrectReplacementList::LoadFromFile(const QString& path)
{
    QList<Block> blocks;
    if (SpellResult r = readBlocks(path, blocks); !r) return r;
    TAutoCorrectReplacementList loaded;
    for (const Block& b : std::as_const(blocks))
        if (b.hasReplacement) loaded.Add(b.name, b.replacement);
    m_items = std::move(loaded.m_items);
    return SpellResult::Success();
}

SpellResult TAutoCorrectReplacementList::SaveToFile(const QString& path) const
{
    QList<Block> blocks;
    for (const TAutoCorrectReplacement& item : m_items) blocks.append({item.Text, item.Replacement, true});
    return writeBlocks(path, blocks);
}

bool TAutoCorrectWordList::Add(const QString& word)
{
    if (word.isEmpty() || !IsStorableAutoCorrectText(word) || m_words.contains(word)) return false;
    m_words.append(word);
    return true;
}

bool TAutoCorrectWordList::Remove(const QString& word) { return m_words.removeAll(word) > 0; }

SpellResult TAutoCorrectWordList::LoadFromFile(const QString& path)
{
    QList<Block> blocks;
    if (SpellResult r = readBlocks(path, blocks); !r) return r;
    TAutoCorrectWordList loaded;
    for (const Block& b : std::as_const(blocks)) loaded.Add(b.name);
    m_words = std::move(loaded.m_words);
    return SpellResult::Success();
}

SpellResult TAutoCorrectWordList::SaveToFile(const QString& path) const
{
    QList<Block> blocks;
    for (const QString& w : m_words) blocks.append({w, QString(), false});
    return writeBlocks(path, blocks);
}
