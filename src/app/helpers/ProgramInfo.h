#pragma once
// The program's constants and the maker's addresses the information windows
// show and open. The addresses are ours to choose; the version file's address
// is a setting read by the update check.
#include <QString>

inline constexpr int ProgramVersionNumber = 2100;
inline const QString ProgramVersionText = QStringLiteral("v2.1");
inline const QString ProgramName = QStringLiteral("Morvanta");
inline const QString MakerName = QStringLiteral("Velmora");
inline const QString MakerHomePage = QStringLiteral("https://morvanta.example");
inline const QString SupportEmail = QStringLiteral("support@morvanta.example");
