#pragma once
// Shared pieces of the option tests: a fixture with temporary settings, a
// catcher for message boxes and settings-store reports, registry helpers, and
// the catalogue of the plain option values (one row per registry value that
// one field holds as it is stored).
#include "app/settings/Registry_functions.h"
#include "options/OptionValues.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryError.h"
#include "platform/ui/MessageBox.h"
#include "support/TestEnv.h"

#include <QVariant>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace optionstest {

class OptionsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetRegistryErrorReporter([this](const QString& m) { storeReports << m; });
        OptionHooks() = {};
    }
    void TearDown() override
    {
        SetRegistryErrorReporter({});
        OptionHooks() = {};
    }

    testsupport::ScopedTestHome home;
    MessageAnswerer boxes;     // no real box ever opens
    QStringList storeReports;  // what the settings store reported
};

inline void putInt(const QString& sub, const QString& name, int value)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(ProductSubKey(sub), true));
    reg.WriteInteger(name, value);
}

inline void putText(const QString& sub, const QString& name, const QString& value)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(ProductSubKey(sub), true));
    reg.WriteString(name, value);
}

inline void putFloat(const QString& sub, const QString& name, double value)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(ProductSubKey(sub), true));
    reg.WriteFloat(name, value);
}

inline std::optional<int> getInt(const QString& sub, const QString& name)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(ProductSubKey(sub)) || reg.GetDataType(name) != rdInteger) return std::nullopt;
    return reg.ReadInteger(name);
}

inline std::optional<QString> getText(const QString& sub, const QString& name)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(ProductSubKey(sub)) || reg.GetDataType(name) != rdString) return std::nullopt;
    return reg.ReadString(name);
}

inline std::optional<double> getFloat(const QString& sub, const QString& name)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(ProductSubKey(sub)) || reg.GetDataType(name) != rdBinary) return std::nullopt;
    return reg.ReadFloat(name);
}

inline QStringList valueNames(const QString& sub)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(ProductSubKey(sub))) return {};
    return reg.GetValueNames();
}

inline void wipeSettings()
{
    TRegistry reg;
    reg.DeleteKey(ProductKey);
}

enum class Kind { YesNo, Number, Colour, ListIndex, Text };

struct CatalogueRow
{
    QString key; // OptionsSubKey or CalendarOptionsSubKey
    QString name;
    Kind kind;
    QVariant firstRun; // also what a missing value loads as (texts: empty)
    QVariant sample;   // a valid stored value other than firstRun
    std::function<QVariant(const TOptionValues&)> held;
    std::vector<std::pair<int, int>> outOfRange; // stored -> held (and written back)
};

// Every value of Options and Options\Calendar that one field holds as stored.
// Values with their own rules (fonts, work days, choices, the changer, the
// monitor, the folder picture, UpdateChecked) have tests of their own.
const std::vector<CatalogueRow>& Catalogue();

// The value names in the order SaveOptions writes them.
const QStringList& SavedOptionsNames();
const QStringList& SavedCalendarNames();

// Writes a row's value with the row's registry type.
void putRow(const CatalogueRow& row, const QVariant& value);
// The row's stored value, empty when missing or of another type.
QVariant getRow(const CatalogueRow& row);

} // namespace optionstest
