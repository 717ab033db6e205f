// Any bytes are a report: decoding gives a record and never reads past the data.
#include "clients/clienttable.h"
#include "clients/reportdecoder.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TClientTable table;
    const QString sender = QStringLiteral("10.0.0.1");
    // A copy of exactly the data, so that the sanitizer sees any read past it.
    std::unique_ptr<char[]> bytes(new char[size ? size : 1]);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(data[i]);

    const TClient c = DecodeReport(bytes.get(), qsizetype(size), sender, 42005.5);
    if (c.PaketSize != int(size) || c.Name.size() > qsizetype(size / 2) || c.ClientIp != sender
        || c.Alive != AliveOnline)
        std::abort();

    HandleReport(&table, 1, QByteArray(bytes.get(), qsizetype(size)), sender, 42005.5);
    if (!table.FindClient(c.Name, c.Group))
        std::abort();
    if (table.Count() > 256)
        table.ClearClients();
    return 0;
}
