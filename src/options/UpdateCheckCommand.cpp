#include "options/UpdateCheckCommand.h"

#include "app/frame/ModalActive.h"
#include "app/helpers/ProgramInfo.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "app/settings/RegistryFunctions.h"
#include "options/OptionSettings.h"
#include "options/OptionsForm.h"
#include "options/UpdateCheckerForm.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"

#include <QTimer>
#include <QWidget>

TMyUpdater* Updater = nullptr;

QString VersionsUrl()
{
    TRegistry reg;
    if (reg.OpenKeyReadOnly(ProductSubKey(OptionsSubKey)))
        if (const std::optional<QString> url = reg.TryReadString(QStringLiteral("VersionsUrl")); url && !url->isEmpty())
            return *url;
    return DefaultVersionsUrl;
}

TUpdateCheckContext& UpdateCheckContext()
{
    static TUpdateCheckContext context{[]() -> TOptionValues* { return OptionsFrm ? &OptionsFrm->Values : nullptr; },
                                       {}};
    return context;
}

namespace {

TOptionValues* optionValues()
{
    const TUpdateCheckContext& context = UpdateCheckContext();
    return context.Values ? context.Values() : nullptr;
}

void freeUpdater(TMyUpdater* updater)
{
    if (Updater == updater) Updater = nullptr;
    updater->deleteLater();
}

} // namespace

void StartUpdateCheck(const TUpdateCheckHost& host, bool fromTimer)
{
    if (Updater || UpdateCheckerFrm) return;
    // A manual check replaces the pending automatic one.
    if (host.CheckUpdateTimer && host.CheckUpdateTimer->isActive()) host.CheckUpdateTimer->stop();
    // Owned by the main window, so a check still running at the end goes with it.
    auto* updater = new TMyUpdater(host.MainWindow);
    Updater = updater;
    QObject::connect(updater, &QObject::destroyed, [updater] {
        if (Updater == updater) Updater = nullptr;
    });
    updater->CurrentVersion = ProgramVersionNumber;
    updater->Url = VersionsUrl();
    updater->Silent = fromTimer;
    updater->Limits = UpdateCheckContext().Limits;
    QPointer<QWidget> mainWindow = host.MainWindow;
    updater->OnComplete = [mainWindow](TMyUpdater* u) { UpdateCheckCompleted(u, mainWindow); };
    if (const TOptionValues* v = optionValues()) {
        const QString address = v->ProxyAddress.trimmed();
        if (v->UseProxy && !address.isEmpty() && v->ProxyPort != 0) {
            updater->UseProxy = true;
            updater->ProxyServer = address;
            updater->ProxyPort = v->ProxyPort;
        }
    }
    updater->RunUpdateCheck();
}

void StartTimedUpdateCheck(const TUpdateCheckHost& host)
{
    if (ModalActive()) {
        // Not now: the timer ticks again one interval later.
        if (host.CheckUpdateTimer) host.CheckUpdateTimer->start();
        return;
    }
    if (host.CheckUpdateTimer) host.CheckUpdateTimer->stop();
    StartUpdateCheck(host, true);
}

void UpdateCheckCompleted(TMyUpdater* updater, QWidget* mainWindow)
{
    if (!updater || Updater != updater) return;
    TOptionValues* values = optionValues();
    if (!updater->Failed) {
        if (values) {
            values->UpdateChecked = Today();
            SaveUpdateChecked(*values);
        }
        if (updater->Silent && values && updater->Info.VersionNumber == values->NotRemindVersion) {
            freeUpdater(updater);
            return;
        }
    }
    if (!updater->Silent && updater->Failed) {
        PlainModal modal;
        // What failed first, then why: a bare network error ("Host ... not
        // found") would not say that the check for updates is what failed.
        QString text = LanguageFile() ? Translate(QStringLiteral("Update Checker"), QStringLiteral("Update Checker text4"),
                                                  QStringLiteral("Cannot load versions information."))
                                      : QStringLiteral("Cannot load versions information.");
        if (!updater->ErrorText.isEmpty()) text += QStringLiteral("\n\n") + updater->ErrorText;
        ShowMessage(text, ProgramName, TMsgIcon::Warning, mbOK);
    } else if (!(updater->Silent && !updater->NewerAvailable)) {
        auto* window = UpdateCheckerFrm ? UpdateCheckerFrm : new TUpdateCheckerFrm;
        CentreWindowOver(window, mainWindow);
        window->Fill(*updater);
        window->show();
        window->raise();
        window->activateWindow();
    }
    freeUpdater(updater);
}
