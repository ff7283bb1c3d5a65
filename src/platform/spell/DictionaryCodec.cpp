/*
 * Turns a dictionary's declared encoding name into a pair of Qt converters and runs words through
 * them in both directions. The constructor resolves the name with ConverterName; if that yields
 * nothing, m_valid stays false and Encode and Decode refuse every call. Encode proves its own
 * output by passing it to Decode, so both methods change the decoder's state.
 */
#include "platform/spell/DictionaryCodec.h"

#include <QRegularExpression>

namespace {

// Each call gets a complete text, so a multi-byte sequence cut off at its end must count as an
// error, not wait for the next call.
constexpr auto kStateless = QStringConverter::Flag::Stateless;

bool isUtf8Name(const QString& name)
{
    return name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString DictionaryCodec::ConverterName(const QString& declaredName)
{
    QString name = declaredName.trimmed();
    if (name.isEmpty()) name = QStringLiteral("ISO8859-1");
    if (isUtf8Name(name)) return QStringLiteral("UTF-8");

    // Hunspell's spellings differ from the converters' in a few names.
    static const QRegularExpression iso(QStringLiteral("^ISO[-_]?8859[-_]?(\\d+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cp(QStringLiteral("^(?:microsoft-)?cp[-_]?(125\\d)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    // For example "ISO8859-1" becomes "ISO-8859-1" and "microsoft-cp1251" becomes "windows-1251".
    // A name that matches no rule goes on unchanged to the converter test.
    if (const auto m = iso.match(name); m.hasMatch())
        name = QStringLiteral("ISO-8859-") + m.captured(1);
    else if (const auto m2 = cp.match(name); m2.hasMatch())
        name = QStringLiteral("windows-") + m2.captured(1);
    else if (name.compare(QLatin1String("TIS620-2533"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("TIS-620");

    const QByteArray latin = name.toLatin1();
    // Both directions must exist, because Encode also needs the decoder for its round trip.
    if (!QStringEncoder(latin.constData()).isValid() || !QStringDecoder(latin.constData()).isValid())
        return QString();
    return name;
}

DictionaryCodec::DictionaryCodec(const QString& declaredName)
    : m_declared(declaredName.trimmed().isEmpty() ? QStringLiteral("ISO8859-1") : declaredName.trimmed())
{
    const QString converter = ConverterName(m_declared);
    if (converter.isEmpty()) return;
    m_utf8 = converter == QLatin1String("UTF-8");
    if (m_utf8) {
        m_encoder = QStringEncoder(QStringConverter::Utf8, kStateless);
        m_decoder = QStringDecoder(QStringConverter::Utf8, kStateless);
    } else {
        const QByteArray latin = converter.toLatin1();
        m_encoder = QStringEncoder(latin.constData(), kStateless);
        m_decoder = QStringDecoder(latin.constData(), kStateless);
    }
    m_valid = m_encoder.isValid() && m_decoder.isValid();
}

bool DictionaryCodec::Encode(const QString& text, QByteArray& out)
{
    if (!m_valid) return false;
    // Clears the error of an earlier word, which hasError would otherwise report for this one.
    m_encoder.resetState();
    out = m_encoder.encode(text);
    if (m_encoder.hasError()) return false;
    // Some converters put a substitute in silently; only an exact round trip
    // proves the word is representable.
    QString back;
    return Decode(out, back) && back == text;
}

bool DictionaryCodec::Decode(QByteArrayView bytes, QString& out)
{
    if (!m_valid) return false;
    m_decoder.resetState();
    out = m_decoder.decode(bytes);
    return !m_decoder.hasError();
}
