#pragma once
// Shared pieces of the option tests: a fixture with temporary settings, a
// catcher for message boxes and settings-store reports, registry helpers, and
// what each kind of option catalogue row must load, hold and write back.
#include "app/settings/RegistryFunctions.h"
#include "options/OptionCatalogue.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryError.h"
#include "platform/ui/MessageBox.h"
#include "support/TestEnv.h"

#include <QVariant>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

// Option values in failure messages: their type and text.
inline void PrintTo(const QVariant& value, std::ostream* os)
{
    *os << value.typeName() << " " << value.toString().toStdString();
}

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

// --- The option catalogue, as the tests walk it ---

// How the registry keeps a row's value.
enum class StoredAs { Integer, Text, Moment };
StoredAs storedAs(const TOptionRow& row);
std::string label(const TOptionRow& row); // key, value name and field

// The rows that have a registry value.
std::vector<const TOptionRow*> storedRows();

// A row's registry value written with its own type (bool as 1 or 0), and read
// back; an invalid QVariant when missing or of another type.
void putValue(const TOptionRow& row, const QVariant& value);
QVariant getValue(const TOptionRow& row);
// A loaded value as the registry keeps it (yes/no as 1 or 0).
QVariant asStored(const QVariant& value);

// What a missing value loads as: the first-run value, except that texts read
// empty, fonts are a new font object and no work day is ticked.
QVariant missingValue(const TOptionRow& row);
// What the first run writes (with no skin picture in the program folder).
QVariant firstRunValue(const TOptionRow& row);
// A valid stored value other than the first-run value, and what it loads as.
std::pair<QVariant, QVariant> sampleValue(const TOptionRow& row);
// Stored values the row's control does not hold, and what they load as.
std::vector<std::pair<QVariant, QVariant>> outOfRangeValues(const TOptionRow& row);

// The value names in the order SaveOptions writes them.
const QStringList& SavedOptionsNames();
const QStringList& SavedCalendarNames();

} // namespace optionstest
