// Any clients.ini loads without harm, and what the store writes back loads again.
#include "clients/clienttable.h"
#include "storage/clientstore.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clients.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    TClientTable table;
    TClientStore store(path, &table);
    store.LoadClients();
    const int loaded = table.Count();
    if (loaded > 0) {
        // Rewrite the first client in place, as its next report would.
        store.SaveClient(*table.At(0));
        store.FlushNow();
        TClientTable again;
        TClientStore reread(path, &again);
        reread.LoadClients();
        if (again.Count() < 1 || !again.FindClient(table.At(0)->Name, table.At(0)->Group))
            std::abort();
    }
    QFile::remove(path);
    return 0;
}
