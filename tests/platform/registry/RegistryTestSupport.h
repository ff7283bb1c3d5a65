#pragma once
// Shared fixture of the registry tests: a fresh settings folder per test and a
// reporter that records what the registry reports.
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryHive.h"
#include "support/TestEnv.h"

#include <QStringList>
#include <gtest/gtest.h>

inline const QString kProductKey = QStringLiteral("\\Software\\Velmora\\Morvanta");
inline const QString kOptionsKey = kProductKey + QStringLiteral("\\Options");

class RegistryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetRegistryErrorReporter([this](const QString& message) { reports.append(message); });
    }
    void TearDown() override { SetRegistryErrorReporter({}); }

    QString hivePath() const { return home.configDir() + QStringLiteral("/Velmora/registry.reg"); }

    // Reports that contain text.
    int reportsWith(const QString& text) const { return int(reports.filter(text).size()); }

    testsupport::ScopedTestHome home;
    QStringList reports;
};

// Reads the settings file from disk with a hive of its own, the way another
// process sees it.
class FreshReader
{
public:
    FreshReader() : reg(hive) {}
    RegistryHive hive;
    TRegistry reg;
};
