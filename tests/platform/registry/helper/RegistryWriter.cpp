// A second process for the registry tests: changes the settings file the way
// another running copy of the program would.
//   registry_writer write-many <key> <prefix> <count>  DWORDs <prefix>0.. = 0..
//   registry_writer set-string <key> <name> <text>
//   registry_writer delete-key <key>
//   registry_writer save-forever <key> <name>    <name> = 1, 2, ... each saved, until killed
#include "platform/registry/Registry.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    const QString mode = QString::fromUtf8(argv[1]);
    const QString key = QString::fromUtf8(argv[2]);
    try {
        if (mode == QLatin1String("write-many") && argc == 5) {
            const QString prefix = QString::fromUtf8(argv[3]);
            const int count = QString::fromUtf8(argv[4]).toInt();
            for (int i = 0; i < count; ++i) {
                TRegistry reg; // one object per value, as the settings routines do
                if (!reg.OpenKey(key, true)) return 1;
                reg.WriteInteger(prefix + QString::number(i), i);
            }
            return 0;
        }
        if (mode == QLatin1String("set-string") && argc == 5) {
            TRegistry reg;
            if (!reg.OpenKey(key, true)) return 1;
            reg.WriteString(QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]));
            return 0;
        }
        if (mode == QLatin1String("save-forever") && argc == 4) {
            TRegistry reg;
            if (!reg.OpenKey(key, true)) return 1;
            for (qint64 i = 1;; ++i) reg.WriteString(QString::fromUtf8(argv[3]), QString::number(i));
        }
        if (mode == QLatin1String("delete-key") && argc == 3) {
            TRegistry reg;
            return reg.DeleteKey(key) ? 0 : 1;
        }
    } catch (const ERegistryException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 2;
}
