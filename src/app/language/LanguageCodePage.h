#pragma once
// The 8-bit code page of language files that are not Unicode. A language file
// with a byte-order mark, or without one but made of valid UTF-8, is read as
// Unicode; older files were saved in the Windows code page of their language,
// which the reader takes to be the one the user's locale would use on Windows
// (Russian locales: windows-1251, Polish: windows-1250 ...; windows-1252 for
// the others and for the C locale).
#include <QByteArray>
#include <QLocale>

QByteArray LanguageFileCodePage(const QLocale& locale = QLocale());
