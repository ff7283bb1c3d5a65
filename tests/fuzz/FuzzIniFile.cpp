// The INI reader (language files): any bytes, in any of the code pages a
// reader may be given, are read without a crash, and every section and key it
// lists can be found again by name.
#include "FuzzCheck.h"
#include "platform/core/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the code page for text without a byte-order mark.
    static const char* const codePages[] = {"", "windows-1252", "windows-1251", "UTF-8", "no-such-code-page"};
    if (size == 0) return 0;
    const QByteArray codePage = codePages[data[0] % std::size(codePages)];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const TIniFile ini = TIniFile::FromBytes(bytes, codePage);
    const QString missing = QStringLiteral("\x01missing");
    for (const QString& section : ini.ReadSections()) {
        FUZZ_CHECK(ini.SectionExists(section));
        for (const QString& key : ini.ReadSection(section)) {
            FUZZ_CHECK(ini.ValueExists(section, key));
            const QString value = ini.ReadString(section, key, missing);
            FUZZ_CHECK(value != missing);
            FUZZ_CHECK(value.size() <= TIniFile::MaxValueLength);
        }
    }
    return 0;
}
