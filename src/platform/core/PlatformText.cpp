/*
 * Keeps a message as an unformatted node and builds its string only when Text() is called, so one
 * message can read differently after the language changes. The constructors and static makers fill
 * a node once, and copies then share it read-only. Text() recurses through joined parts, asks the
 * installed source for a row's wording and puts the values in. Only the source is global state,
 * guarded by a mutex.
 */
#include "platform/core/PlatformText.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <mutex>

namespace {

std::mutex g_sourceMutex;
std::function<QString(const TPlatformTextRow&)> g_source;

QString textOf(const TPlatformTextRow& row)
{
    std::function<QString(const TPlatformTextRow&)> source;
    {
        // The lock covers only the copy. The source runs after it is released, so it may take its
        // time or call SetPlatformTextSource without deadlock.
        std::lock_guard lock(g_sourceMutex);
        source = g_source;
    }
    return source ? source(row) : QString::fromUtf8(row.english);
}

// Fills each "%s" in turn with the next value, literally.
QString fill(const QString& text, const QList<TPlatformMessage>& values)
{
    QString result;
    qsizetype from = 0;
    for (const TPlatformMessage& value : values) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0) break;
        result += text.mid(from, at - from);
        result += value.Text();
        // Searching resumes behind the marker in the original text, so a "%s" inside a value is
        // never filled. In "system error %s" the marker is at 13 and the search goes on from 15.
        // Surplus values are dropped; surplus markers stay visible.
        from = at + 2;
    }
    return result + text.mid(from);
}

} // namespace

// A null `row.english` marks a node without a row, so `row` must stay zeroed for made and joined
// texts.
struct TPlatformMessage::Node
{
    QString made;                   // a made text, or
    TPlatformTextRow row{};         // a row
    QByteArray key;                 // the C library's English text of `error`
    QList<TPlatformMessage> values; // and its values
    int error = 0;                  // a system error outside the translated ones
    bool joined = false;            // the values joined by `made`
};

TPlatformMessage::TPlatformMessage(const QString& text)
{
    auto node = std::make_shared<Node>();
    node->made = text;
    m_node = std::move(node);
}

TPlatformMessage::TPlatformMessage(const TPlatformTextRow& row, QList<TPlatformMessage> values)
{
    auto node = std::make_shared<Node>();
    node->row = row;
    node->values = std::move(values);
    m_node = std::move(node);
}

TPlatformMessage TPlatformMessage::SystemError(int error)
{
    TPlatformMessage message;
    auto node = std::make_shared<Node>();
    const auto known = std::find_if(SystemErrorTexts.begin(), SystemErrorTexts.end(),
                                    [error](const TSystemErrorText& text) { return text.error == error; });
    if (known != SystemErrorTexts.end()) {
        node->row = known->row;
    } else {
        node->key = EnglishSystemError(error).toUtf8();
        node->row = SystemErrorNumberText;
        node->error = error;
    }
    message.m_node = std::move(node);
    return message;
}

TPlatformMessage TPlatformMessage::Joined(QList<TPlatformMessage> parts, const QString& separator)
{
    TPlatformMessage message;
    auto node = std::make_shared<Node>();
    node->made = separator;
    node->values = std::move(parts);
    // Without this flag Text() would return the separator alone, since `made` holds it here.
    node->joined = true;
    message.m_node = std::move(node);
    return message;
}

TPlatformMessage TPlatformMessage::SystemErrorText(const QString& text, int error)
{
    TPlatformMessage message = SystemErrorText(text);
    // A null `row.english` means the text matched no system error. A recognised text wins over
    // `error`.
    if (message.m_node && !message.m_node->row.english && error > 0) return SystemError(error);
    return message;
}

TPlatformMessage TPlatformMessage::SystemErrorText(const QString& text)
{
    // The C library's text in the process's locale (what Qt's errorString
    // holds) or in English.
    for (int error = 1; error < 135; ++error) {
        char buffer[256];
        // The returned pointer need not be `buffer`, so only `local` is read.
        const char* local = strerror_r(error, buffer, sizeof buffer);
        if (text == QString::fromLocal8Bit(local) || text == EnglishSystemError(error)) return SystemError(error);
    }
    return TPlatformMessage(text);
}

QString TPlatformMessage::Text() const
{
    if (!m_node) return QString();
    const Node& node = *m_node;
    if (node.joined) {
        QStringList parts;
        for (const TPlatformMessage& part : node.values) parts << part.Text();
        return parts.join(node.made);
    }
    if (!node.row.english) return node.made;
    const QString text = textOf(node.row);
    if (node.error == 0) return fill(text, node.values);
    // An error the language files do not hold: in English the C library's own
    // text says most; another language says its number.
    if (text == QString::fromUtf8(node.row.english)) return QString::fromUtf8(node.key);
    // For an unlisted error 110, a translated "%s" becomes "110".
    return fill(text, {QString::number(node.error)});
}

void SetPlatformTextSource(std::function<QString(const TPlatformTextRow&)> source)
{
    std::lock_guard lock(g_sourceMutex);
    g_source = std::move(source);
}

QString EnglishSystemError(int error)
{
    // Created once, on the first call, and kept for the life of the process.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return QString::fromUtf8(strerror_l(error, c));
}
