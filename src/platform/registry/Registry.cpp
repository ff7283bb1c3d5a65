/*
 * Gives typed access to a settings tree that a RegistryHive holds and several objects may share.
 * An access object stores a path of names and never a node, so each operation finds its key again
 * inside a Read or Write callback, and a key that has gone meanwhile reads as having no values or
 * subkeys. Typed reads end in ReadData and typed writes in WriteData, which keep the type, size
 * and read-only rules in one place. The batch class brackets such writes with the hive's
 * BeginBatch and EndBatch.
 */
#include "platform/registry/Registry.h"

#include "platform/registry/RegFile.h"
#include "platform/registry/RegistryHive.h"

#include <QtEndian>
#include <cstring>
#include <utility>

using RegFile::RegNode;
using RegFile::RegValue;

TRegistry::TRegistry() : m_hive(RegistryHive::Instance()) {}

TRegistry::TRegistry(RegistryHive& hive) : m_hive(hive) {}

// Turns a key string into the list of names below the root and writes path only on success. With
// Software open, "Velmora\" gives Software, Velmora; "\Velmora" gives just Velmora; "" gives the
// open key itself and "\" the root.
bool TRegistry::Resolve(const QString& key, QStringList& path) const
{
    if (RootKey != HKEY_CURRENT_USER) return false;
    const bool absolute = key.startsWith(u'\\');
    QStringList parts = key.mid(absolute ? 1 : 0).split(u'\\');
    // Splitting an empty string still yields one empty part, so last() has something to look at.
    if (parts.last().isEmpty()) parts.removeLast(); // "" and a trailing "\"
    for (const QString& part : parts)
        if (!RegFile::IsValidKeyName(part)) return false;
    path = absolute ? parts : m_path + parts;
    return true;
}

// On failure the object stays as it was, with its earlier key still open, because m_path and
// m_readOnly are set only at the end.
bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    QStringList path;
    if (!Resolve(key, path)) return false;
    bool found = false;
    m_hive.Read([&](const RegNode& root) {
        found = root.find(path) != nullptr;
    });
    // The lookup runs first so that opening an existing key never asks the hive for a write.
    if (!found && !canCreate) return false;
    if (!found) {
        try {
            m_hive.Write([&](RegNode& root) {
                root.ensure(path);
                return true;
            });
        } catch (const ERegistryException& e) {
            // Problems with the settings file were already told by the store; only the other
            // errors are passed on here, so that none is shown twice.
            if (!e.Reported()) ReportRegistryError(e.Message());
            return false;
        }
    }
    // Take the stored spelling of each name.
    m_hive.Read([&](const RegNode& root) {
        const RegNode* node = &root;
        for (QString& part : path) {
            // Leaves the callback only, not OpenKey: if a name is no longer there, it and those
            // after it keep the caller's spelling, which still finds them since names compare
            // without case.
            if (!(node = node->child(part))) return;
            part = node->name();
        }
    });
    m_path = path;
    m_readOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    if (!OpenKey(key, false)) return false;
    // Set after OpenKey, which clears the flag whenever it succeeds.
    m_readOnly = true;
    return true;
}

bool TRegistry::KeyExists(const QString& key)
{
    QStringList path;
    if (!Resolve(key, path)) return false;
    bool found = false;
    m_hive.Read([&](const RegNode& root) { found = root.find(path) != nullptr; });
    return found;
}

void TRegistry::CloseKey()
{
    m_path.clear();
    m_readOnly = false;
}

QString TRegistry::CurrentPath() const
{
    return m_path.join(u'\\');
}

bool TRegistry::ValueExists(const QString& name)
{
    bool found = false;
    m_hive.Read([&](const RegNode& root) {
        const RegNode* node = root.find(m_path);
        found = node && node->value(name);
    });
    return found;
}

QStringList TRegistry::GetValueNames()
{
    QStringList names;
    m_hive.Read([&](const RegNode& root) {
        if (const RegNode* node = root.find(m_path))
            for (const RegValue& v : node->values()) names.append(v.name);
    });
    return names;
}

QStringList TRegistry::GetKeyNames()
{
    QStringList names;
    m_hive.Read([&](const RegNode& root) {
        if (const RegNode* node = root.find(m_path))
            for (const RegNode& c : node->children()) names.append(c.name());
    });
    return names;
}

bool TRegistry::HasSubKeys()
{
    return !GetKeyNames().isEmpty();
}

// A stored type without a case here, such as REG_MULTI_SZ, gives rdUnknown just as a missing value
// does; ValueExists tells the two apart.
TRegDataType TRegistry::GetDataType(const QString& name)
{
    quint32 type = 0;
    bool found = false;
    m_hive.Read([&](const RegNode& root) {
        const RegNode* node = root.find(m_path);
        if (const RegValue* v = node ? node->value(name) : nullptr) {
            found = true;
            type = v->type;
        }
    });
    if (!found) return rdUnknown;
    switch (type) {
    case RegFile::REG_SZ: return rdString;
    case RegFile::REG_EXPAND_SZ: return rdExpandString;
    case RegFile::REG_DWORD: return rdInteger;
    case RegFile::REG_BINARY: return rdBinary;
    default: return rdUnknown;
    }
}

// The value's bytes when it has the type (and size) asked for; throws otherwise.
QByteArray TRegistry::ReadData(const QString& name, quint32 type, qsizetype size)
{
    bool found = false;
    quint32 actualType = 0;
    QByteArray data;
    m_hive.Read([&](const RegNode& root) {
        const RegNode* node = root.find(m_path);
        if (const RegValue* v = node ? node->value(name) : nullptr) {
            found = true;
            actualType = v->type;
            // Copied out because the node may be used only within the callback; the checks and
            // throws follow once the read is over.
            data = v->data;
        }
    });
    if (!found) throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
    const bool typeMatches = actualType == type
        || (type == RegFile::REG_SZ && actualType == RegFile::REG_EXPAND_SZ);
    // A negative size accepts any length. The fixed-size readers pass theirs, since they decode
    // straight from the pointer and would otherwise read past shorter data.
    if (!typeMatches || (size >= 0 && data.size() != size))
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return data;
}

qint32 TRegistry::ReadInteger(const QString& name)
{
    return qFromLittleEndian<qint32>(ReadData(name, RegFile::REG_DWORD, 4).constData());
}

bool TRegistry::ReadBool(const QString& name)
{
    return ReadInteger(name) != 0;
}

QString TRegistry::ReadString(const QString& name)
{
    return RegFile::DecodeString(ReadData(name, RegFile::REG_SZ));
}

std::optional<qint32> TRegistry::TryReadInteger(const QString& name)
{
    // A missing value gives rdUnknown, so this one test covers both absence and another type
    // before ReadInteger could throw for them.
    if (GetDataType(name) != rdInteger) return std::nullopt;
    return ReadInteger(name);
}

std::optional<bool> TRegistry::TryReadBool(const QString& name)
{
    if (GetDataType(name) != rdInteger) return std::nullopt;
    return ReadBool(name);
}

std::optional<QString> TRegistry::TryReadString(const QString& name)
{
    const TRegDataType type = GetDataType(name);
    if (type != rdString && type != rdExpandString) return std::nullopt;
    return ReadString(name);
}

QByteArray TRegistry::ReadBinaryData(const QString& name)
{
    return ReadData(name, RegFile::REG_BINARY);
}

double TRegistry::ReadFloat(const QString& name)
{
    // The eight bytes are put in host order as an integer first, then copied bit for bit into the
    // double; a cast would convert the number instead.
    const quint64 bits = qFromLittleEndian<quint64>(ReadData(name, RegFile::REG_BINARY, 8).constData());
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void TRegistry::CheckWritable(const QString& what) const
{
    if (m_readOnly)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1': the key is open read-only").arg(what));
}

void TRegistry::WriteData(const QString& name, quint32 type, const QByteArray& data)
{
    // Both checks come before the hive is touched, so a refused write changes nothing.
    CheckWritable(name);
    if (!RegFile::IsValidValueName(name) || data.size() > RegFile::kMaxValueData)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
    m_hive.Write([&](RegNode& root) {
        // ensure creates the key again if it was deleted after being opened. The result of
        // setValue tells the hive whether anything changed, false when the same value was already
        // stored.
        return root.ensure(m_path).setValue(RegValue{name, type, data});
    });
}

void TRegistry::WriteInteger(const QString& name, qint32 value)
{
    // Stored low byte first on any machine: 31 becomes 1f 00 00 00.
    QByteArray data(4, '\0');
    qToLittleEndian<qint32>(value, data.data());
    WriteData(name, RegFile::REG_DWORD, data);
}

void TRegistry::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    WriteData(name, RegFile::REG_SZ, RegFile::EncodeString(value));
}

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& value)
{
    WriteData(name, RegFile::REG_BINARY, value);
}

void TRegistry::WriteFloat(const QString& name, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray data(8, '\0');
    // For example, 1.0 has the bits 3ff0000000000000 and is stored as 00 00 00 00 00 00 f0 3f.
    qToLittleEndian<quint64>(bits, data.data());
    WriteData(name, RegFile::REG_BINARY, data);
}

bool TRegistry::DeleteValue(const QString& name)
{
    CheckWritable(name);
    bool removed = false;
    m_hive.Write([&](RegNode& root) {
        RegNode* node = root.find(m_path);
        // The one result serves twice: it tells the hive whether the tree changed and the caller
        // whether the value existed.
        return removed = node && node->removeValue(name);
    });
    return removed;
}

bool TRegistry::DeleteKey(const QString& key)
{
    // The flag covers the whole object, so even an absolute key outside the open one is refused.
    CheckWritable(key);
    QStringList path;
    // An empty path is the root, which has no parent to be removed from.
    if (!Resolve(key, path) || path.isEmpty()) return false;
    const QString name = path.takeLast();
    bool removed = false;
    m_hive.Write([&](RegNode& root) {
        RegNode* parent = root.find(path);
        return removed = parent && parent->removeChild(name);
    });
    return removed;
}

void TRegistry::DeleteAllValues()
{
    CheckWritable(CurrentPath());
    m_hive.Write([&](RegNode& root) {
        RegNode* node = root.find(m_path);
        // Uses find and not ensure, so clearing a key that is gone does not create it.
        return node && node->clearValues();
    });
}

TRegistryBatch::TRegistryBatch() : TRegistryBatch(RegistryHive::Instance()) {}

// m_open keeps whether a batch really began; when it did not, Commit and the destructor do nothing
// and each write is saved by itself.
TRegistryBatch::TRegistryBatch(RegistryHive& hive) : m_hive(hive), m_open(hive.BeginBatch()) {}

TRegistryBatch::~TRegistryBatch()
{
    if (!m_open) return;
    try {
        m_hive.EndBatch(false);
    } catch (...) {
        // Only a failure outside the settings file (memory) gets here; a
        // destructor must not throw, and the tree is as the file has it.
    }
}

void TRegistryBatch::Commit()
{
    // Cleared before EndBatch, which may throw: the destructor that then runs must not end the
    // same batch a second time. A repeated Commit returns here too.
    if (!std::exchange(m_open, false)) return;
    m_hive.EndBatch(true);
}
