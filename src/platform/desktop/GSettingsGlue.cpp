// GIO only: no Qt header may be included here (GLib's `signals` member names
// clash with Qt's keywords).
#include "platform/desktop/GSettingsGlue.h"

#include <gio/gio.h>

namespace gsettingsglue {
namespace {

// Owns one reference of a GObject-style pointer.
template <typename T, void (*Free)(T*)>
struct Owned
{
    T* p = nullptr;
    Owned() = default;
    explicit Owned(T* ptr) : p(ptr) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned()
    {
        if (p)
            Free(p);
    }
};

void UnrefObject(GSettings* s) { g_object_unref(s); }
using SettingsPtr = Owned<GSettings, UnrefObject>;
using SchemaPtr = Owned<GSettingsSchema, g_settings_schema_unref>;
using SourcePtr = Owned<GSettingsSchemaSource, g_settings_schema_source_unref>;
using KeyPtr = Owned<GSettingsSchemaKey, g_settings_schema_key_unref>;
using VariantPtr = Owned<GVariant, g_variant_unref>;
void FreeChars(gchar* s) { g_free(s); }
using CharsPtr = Owned<gchar, FreeChars>;

// The schema, or null with the reason in `error`.
GSettingsSchema* LookupSchema(const std::string& schemaId, const std::string& schemaDir, std::string* error)
{
    GSettingsSchemaSource* source = nullptr;
    SourcePtr own;
    if (schemaDir.empty()) {
        source = g_settings_schema_source_get_default(); // borrowed; null without any schemas
    } else {
        GError* gerror = nullptr;
        own.p = g_settings_schema_source_new_from_directory(schemaDir.c_str(), nullptr, TRUE, &gerror);
        if (!own.p) {
            if (error)
                *error = "Cannot read the settings schemas in \"" + schemaDir + "\": " +
                         (gerror ? gerror->message : "unknown error");
            if (gerror)
                g_error_free(gerror);
            return nullptr;
        }
        source = own.p;
    }
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, schemaId.c_str(), TRUE) : nullptr;
    if (!schema && error)
        *error = "The settings schema \"" + schemaId + "\" is not installed.";
    return schema;
}

bool CheckKey(GSettingsSchema* schema, const std::string& schemaId, const std::string& key, std::string* error)
{
    if (g_settings_schema_has_key(schema, key.c_str()))
        return true;
    *error = "The settings schema \"" + schemaId + "\" has no key \"" + key + "\".";
    return false;
}

} // namespace

bool SchemaInstalled(const std::string& schemaId, const std::string& schemaDir)
{
    SchemaPtr schema(LookupSchema(schemaId, schemaDir, nullptr));
    return schema.p != nullptr;
}

bool HasKey(const std::string& schemaId, const std::string& schemaDir, const std::string& key)
{
    SchemaPtr schema(LookupSchema(schemaId, schemaDir, nullptr));
    return schema.p && g_settings_schema_has_key(schema.p, key.c_str());
}

Status GetStrings(const std::string& schemaId, const std::string& schemaDir,
                  const std::vector<std::string>& keys, std::vector<std::string>& values)
{
    values.clear();
    Status status;
    SchemaPtr schema(LookupSchema(schemaId, schemaDir, &status.error));
    if (!schema.p)
        return {false, status.error};
    for (const std::string& key : keys)
        if (!CheckKey(schema.p, schemaId, key, &status.error))
            return {false, status.error};
    SettingsPtr settings(g_settings_new_full(schema.p, nullptr, nullptr));
    for (const std::string& key : keys) {
        VariantPtr value(g_settings_get_value(settings.p, key.c_str()));
        if (!g_variant_is_of_type(value.p, G_VARIANT_TYPE_STRING))
            return {false, "The settings key \"" + key + "\" of \"" + schemaId + "\" is not a text."};
        values.emplace_back(g_variant_get_string(value.p, nullptr));
    }
    return status;
}

Status SetStrings(const std::string& schemaId, const std::string& schemaDir,
                  const std::vector<std::pair<std::string, std::string>>& values)
{
    Status status;
    SchemaPtr schema(LookupSchema(schemaId, schemaDir, &status.error));
    if (!schema.p)
        return {false, status.error};
    // Check everything first so that nothing is half written.
    for (const auto& [key, text] : values) {
        if (!CheckKey(schema.p, schemaId, key, &status.error))
            return {false, status.error};
        if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr))
            return {false, "The value for \"" + key + "\" is not valid UTF-8."};
        KeyPtr schemaKey(g_settings_schema_get_key(schema.p, key.c_str()));
        if (!g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey.p), G_VARIANT_TYPE_STRING))
            return {false, "The settings key \"" + key + "\" of \"" + schemaId + "\" is not a text."};
        VariantPtr probe(g_variant_ref_sink(g_variant_new_string(text.c_str())));
        if (!g_settings_schema_key_range_check(schemaKey.p, probe.p))
            return {false, "\"" + text + "\" is not a valid value for \"" + key + "\" of \"" + schemaId + "\"."};
    }
    SettingsPtr settings(g_settings_new_full(schema.p, nullptr, nullptr));
    // One change for all keys: the desktop redraws once, with all of them.
    g_settings_delay(settings.p);
    for (const auto& [key, text] : values)
        if (!g_settings_set_string(settings.p, key.c_str(), text.c_str()))
            return {false, "The settings key \"" + key + "\" of \"" + schemaId + "\" is not writable."};
    g_settings_apply(settings.p);
    g_settings_sync();
    return status;
}

struct KeyWatch::Impl
{
    GSettings* settings = nullptr;
    gulong handler = 0;
    std::function<void()> changed;

    static void OnChanged(GSettings*, const gchar*, gpointer data) { static_cast<Impl*>(data)->changed(); }
};

KeyWatch::KeyWatch(const std::string& schemaId, const std::string& schemaDir, const std::string& key,
                   std::function<void()> changed)
    : m_impl(std::make_unique<Impl>())
{
    SchemaPtr schema(LookupSchema(schemaId, schemaDir, nullptr));
    if (!schema.p || !g_settings_schema_has_key(schema.p, key.c_str())) return;
    m_impl->changed = std::move(changed);
    m_impl->settings = g_settings_new_full(schema.p, nullptr, nullptr);
    const std::string signal = "changed::" + key;
    m_impl->handler = g_signal_connect(m_impl->settings, signal.c_str(), G_CALLBACK(Impl::OnChanged), m_impl.get());
    // A key is watched only once it has been read through this object.
    VariantPtr value(g_settings_get_value(m_impl->settings, key.c_str()));
}

KeyWatch::~KeyWatch()
{
    if (!m_impl->settings) return;
    g_signal_handler_disconnect(m_impl->settings, m_impl->handler);
    g_object_unref(m_impl->settings);
}

std::string FileNameToUri(const std::string& fileName)
{
    CharsPtr uri(g_filename_to_uri(fileName.c_str(), nullptr, nullptr));
    return uri.p ? std::string(uri.p) : std::string();
}

std::string UriToFileName(const std::string& uri)
{
    gchar* host = nullptr;
    CharsPtr name(g_filename_from_uri(uri.c_str(), &host, nullptr));
    CharsPtr ownHost(host);
    // A file on another host is not a file here.
    const bool local = !host || !*host || g_ascii_strcasecmp(host, "localhost") == 0;
    return name.p && local ? std::string(name.p) : std::string();
}

} // namespace gsettingsglue
