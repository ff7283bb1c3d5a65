#pragma once
// Converts words between QString and a Hunspell dictionary's own encoding, the
// "SET" of its affix file: Hunspell compares the bytes of that encoding, so
// every word handed to it, and every suggestion it returns, passes through here.
#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

class DictionaryCodec
{
public:
    // declaredName as the affix file spells it ("UTF-8", "KOI8-R", "ISO8859-1",
    // "microsoft-cp1251"); empty means ISO8859-1, Hunspell's default.
    explicit DictionaryCodec(const QString& declaredName);
    DictionaryCodec(const DictionaryCodec&) = delete;
    DictionaryCodec& operator=(const DictionaryCodec&) = delete;

    bool IsValid() const { return m_valid; }
    const QString& DeclaredName() const { return m_declared; }
    bool IsUtf8() const { return m_utf8; }

    // False when the text cannot be written in this encoding exactly (a
    // Cyrillic word for a Latin-1 dictionary): such a word is not in it.
    [[nodiscard]] bool Encode(const QString& text, QByteArray& out);
    // False when the bytes are not valid in this encoding.
    [[nodiscard]] bool Decode(QByteArrayView bytes, QString& out);

    // The converter name for a Hunspell encoding name, or an empty string when
    // this platform has no converter for it.
    static QString ConverterName(const QString& declaredName);

private:
    QString m_declared;
    bool m_valid = false;
    bool m_utf8 = false;
    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
};
