#pragma once
// A registry access object, used the way the settings routines use one: create
// it, open one key, read or write, let it go.
//
//   TRegistry reg;
//   reg.RootKey = HKEY_CURRENT_USER;
//   if (reg.OpenKey("\\Software\\Velmora\\Morvanta\\Options", true))
//       if (reg.ValueExists("ShowTips")) showTips = reg.ReadBool("ShowTips");
//
// A key starting with "\" is absolute, any other is relative to the open key;
// with no key open the root is current. Names compare without case. Reads of a
// missing value or of another type throw ERegistryException (check ValueExists
// first), as does a write that cannot be saved or a write through a key opened
// read-only.
#include "platform/registry/RegistryError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class RegistryHive;

// Only the current user's settings exist on this platform.
enum HKEY : quint32 { HKEY_CURRENT_USER = 0x80000001u };

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry
{
public:
    TRegistry();
    // Works on the given hive instead of the process's own (tests use a second
    // hive to read the file the way another process would).
    explicit TRegistry(RegistryHive& hive);

    HKEY RootKey = HKEY_CURRENT_USER;

    // Opens a key; with canCreate a missing key is created with every missing
    // parent (false when that cannot be saved; the reason is reported).
    bool OpenKey(const QString& key, bool canCreate);
    // Opens an existing key; this object then refuses to change anything.
    bool OpenKeyReadOnly(const QString& key);
    bool KeyExists(const QString& key);
    void CloseKey();
    // The open key's path below the root, spelled as stored, without a leading "\".
    QString CurrentPath() const;

    bool ValueExists(const QString& name);
    QStringList GetValueNames(); // in stored order
    QStringList GetKeyNames();   // in stored order
    bool HasSubKeys();
    TRegDataType GetDataType(const QString& name); // rdUnknown when missing

    qint32 ReadInteger(const QString& name);       // REG_DWORD
    bool ReadBool(const QString& name);            // REG_DWORD, non-zero is true
    QString ReadString(const QString& name);       // REG_SZ (or REG_EXPAND_SZ)
    QByteArray ReadBinaryData(const QString& name); // REG_BINARY
    double ReadFloat(const QString& name);         // REG_BINARY of 8 bytes
    // The value when it is stored with that type; none when it is missing or
    // of another type (damage from an outside edit), so the caller keeps its
    // own value instead of failing.
    std::optional<qint32> TryReadInteger(const QString& name);
    std::optional<bool> TryReadBool(const QString& name);
    std::optional<QString> TryReadString(const QString& name);

    void WriteInteger(const QString& name, qint32 value);
    void WriteBool(const QString& name, bool value); // DWORD 1 or 0
    void WriteString(const QString& name, const QString& value);
    void WriteBinaryData(const QString& name, const QByteArray& value);
    void WriteFloat(const QString& name, double value); // little-endian IEEE double

    bool DeleteValue(const QString& name);
    bool DeleteKey(const QString& key); // with all its subkeys
    void DeleteAllValues();             // of the open key; its subkeys stay

private:
    bool Resolve(const QString& key, QStringList& path) const;
    QByteArray ReadData(const QString& name, quint32 type, qsizetype size = -1);
    void WriteData(const QString& name, quint32 type, const QByteArray& data);
    void CheckWritable(const QString& what) const;

    RegistryHive& m_hive;
    QStringList m_path;
    bool m_readOnly = false;
};

// Groups the writes of this thread into one save of the settings file: from its
// start to its end the file stays locked against other writers, the writes
// change only the settings in memory (reads see them), and the file is saved
// once at the end. A batch opened inside another joins it; the outermost one
// saves. When no batch can be opened (the file cannot be read or locked) the
// writes go one by one, each throwing as it would without a batch.
//
//   {
//       TRegistryBatch batch;
//       ... writes through any number of TRegistry objects ...
//       batch.Commit(); // throws ERegistryException when the save fails
//   }
//
// Left without Commit (an exception passing through), the batch still saves
// what was written; a failure is then reported, not thrown. A failed save
// leaves the file and the settings in memory as they were before the batch.
class TRegistryBatch
{
public:
    TRegistryBatch();
    explicit TRegistryBatch(RegistryHive& hive);
    ~TRegistryBatch();
    TRegistryBatch(const TRegistryBatch&) = delete;
    TRegistryBatch& operator=(const TRegistryBatch&) = delete;

    // Ends the batch; the outermost saves and throws ERegistryException when it
    // cannot, as a failing write does. Nothing more to do for the destructor.
    void Commit();

private:
    RegistryHive& m_hive;
    bool m_open;
};
