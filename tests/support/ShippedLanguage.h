#pragma once
// A shipped language file chosen for a while, as the Language menu chooses
// it; English (no language file) again at the end of the scope.
#include "app/language/LocalizationFunctions.h"
#include "platform/core/IniFile.h"
#include "support/TestEnv.h"

#include <memory>

namespace testsupport {

class ScopedShippedLanguage
{
public:
    explicit ScopedShippedLanguage(const QString& name)
    {
        SetLanguageFile(std::make_unique<TIniFile>(shareDir() + QStringLiteral("/Language/") + name +
                                                   QStringLiteral(".mrln")));
    }
    ~ScopedShippedLanguage() { SetLanguageFile(nullptr); }
    ScopedShippedLanguage(const ScopedShippedLanguage&) = delete;
    ScopedShippedLanguage& operator=(const ScopedShippedLanguage&) = delete;
};

} // namespace testsupport
