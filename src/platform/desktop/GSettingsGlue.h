#pragma once
// The GIO side of the GSettings wallpaper backend. GLib's headers and Qt's
// cannot meet in one translation unit, so this interface speaks plain
// std::string (UTF-8 texts, file names in the local 8-bit encoding) and
// GSettingsWallpaper.cpp turns it into the Qt-facing backend.
//
// A schema is looked up in `schemaDir` (a folder of compiled schemas) when it
// is not empty, else in the system's schemas; a missing schema is an error,
// never an abort. Values go to the default settings backend (dconf, or the
// memory backend when GSETTINGS_BACKEND=memory).
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gsettingsglue {

struct Status
{
    bool ok = true;
    std::string error; // English; empty when ok
};

bool SchemaInstalled(const std::string& schemaId, const std::string& schemaDir);
bool HasKey(const std::string& schemaId, const std::string& schemaDir, const std::string& key);

// Reads string (or enumerated) keys, in the order given.
Status GetStrings(const std::string& schemaId, const std::string& schemaDir,
                  const std::vector<std::string>& keys, std::vector<std::string>& values);

// Writes string (or enumerated) keys as one change and waits until the
// settings backend has them. Nothing is written when any key is missing or a
// value is outside an enumeration.
Status SetStrings(const std::string& schemaId, const std::string& schemaDir,
                  const std::vector<std::pair<std::string, std::string>>& values);

// Calls `changed` after each change of one key, as long as it lives. GLib
// delivers the change through the main context of the thread that made the
// watch; on the main thread that is GLib's default context, which Qt's event
// loop runs (its GLib event dispatcher), so the call comes from the event
// loop. A missing schema or key gives a watch that never calls.
class KeyWatch
{
public:
    KeyWatch(const std::string& schemaId, const std::string& schemaDir, const std::string& key,
             std::function<void()> changed);
    ~KeyWatch();
    KeyWatch(const KeyWatch&) = delete;
    KeyWatch& operator=(const KeyWatch&) = delete;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// An absolute file name as a file:// URI, percent-encoded as GLib encodes it;
// empty when it cannot be converted.
std::string FileNameToUri(const std::string& fileName);
// The file name of a file:// URI; empty for any other URI or a malformed one.
std::string UriToFileName(const std::string& uri);

} // namespace gsettingsglue
