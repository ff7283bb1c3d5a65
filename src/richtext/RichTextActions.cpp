#include "richtext/RichTextActions.h"

#include "app/settings/Registry_functions.h"
#include "app/settings/SpellCheck_settings.h"
#include "app/frame/StandardException.h"
#include "platform/ui/MessageBox.h"

TRichTextActionsDM* RichTextActionsDM = nullptr;

TRichTextActionsDM::TRichTextActionsDM(QObject* parent) : QObject(parent), m_global(RichTextActionsDM, this)
{
    setObjectName(QStringLiteral("RichTextActionsDM"));
    DataModuleCreate();
}

TRichTextActionsDM::~TRichTextActionsDM()
{
    // The savers read this module's checker: once it is gone they have nothing to save.
    RegisterSettingsSaver(TSettingsSaver::Dictionaries, nullptr);
    RegisterSettingsSaver(TSettingsSaver::SpellingOptions, nullptr);
}

void TRichTextActionsDM::DataModuleCreate()
{
    AutomaticSpellChecking = LoadAutoSpellCheck(dxSpellChecker1);
    try {
        const QStringList failures = LoadDictionaries(dxSpellChecker1);
        // A dictionary that cannot be loaded is left out of the list; say which and why.
        if (!failures.isEmpty()) ShowMessage(failures.join(QStringLiteral("\n")), QString(), TMsgIcon::Warning);
    } catch (const std::exception& e) {
        ShowException(e);
    }
    LoadSpellingOptions(dxSpellChecker1);
    try {
        LoadSearchSettings(SearchSettings);
    } catch (const std::exception& e) {
        ShowException(e);
    }
    RegisterSettingsSaver(TSettingsSaver::Dictionaries, [this] { SaveDictionaries(dxSpellChecker1); });
    RegisterSettingsSaver(TSettingsSaver::SpellingOptions, [this] { SaveSpellingOptions(dxSpellChecker1); });
}
