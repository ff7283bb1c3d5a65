#include "platform/registry/RegistryError.h"

#include <cstdio>

namespace {

RegistryErrorReporter& reporter()
{
    static RegistryErrorReporter instance;
    return instance;
}

} // namespace

void SetRegistryErrorReporter(RegistryErrorReporter reporter_)
{
    reporter() = std::move(reporter_);
}

void ReportRegistryError(const QString& message)
{
    if (reporter()) {
        reporter()(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}
