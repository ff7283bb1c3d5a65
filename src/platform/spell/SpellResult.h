#pragma once
// The outcome of a spelling-service operation that can fail: loading a
// dictionary, reading or writing one of the service's files.
#include "platform/core/PlatformText.h"

#include <QString>

struct [[nodiscard]] SpellResult
{
    bool ok = true;
    QString message; // why it failed, for the user; empty on success

    static SpellResult Success() { return {}; }
    static SpellResult Failure(const QString& why) { return {false, why}; }
    // A row of the language files with its values, worded in the chosen language.
    static SpellResult Failure(const TPlatformTextRow& row, QList<TPlatformMessage> values = {})
    {
        return {false, TPlatformMessage(row, std::move(values)).Text()};
    }
    explicit operator bool() const { return ok; }
};
