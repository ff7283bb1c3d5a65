#include "app/language/LocalizeWindows.h"

#include <utility>

namespace {

WindowRegistry& localizeWindows()
{
    static WindowRegistry registry;
    return registry;
}

} // namespace

LocalizeRegistration::LocalizeRegistration(TLocalizeSlot slot, std::function<void()> localize)
    : Registration(localizeWindows(), static_cast<int>(slot), std::move(localize))
{
}

void LocalizeOpenWindows() { localizeWindows().Run(); }
