// Any bytes as codec text must decode without fault, and the codec must give
// back whatever it encoded.
#include "storage/codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

static void Check(bool ok)
{
    if (!ok)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     static_cast<qsizetype>(size));

    // As codec text, valid or not.
    const QByteArray decoded = DecodeAnsi(input);
    const qsizetype groups = input.size() / 4;
    Check(decoded.size() >= groups && decoded.size() <= 3 * groups);
    const QString wide = DecodeWide(input);
    Check(wide.size() == decoded.size() / 2);
    // Re-encoding what any text decodes to gives canonical text, which is stable.
    const QByteArray canonical = EncodeAnsi(decoded);
    Check(DecodeAnsi(canonical) == decoded);
    Check(EncodeAnsi(DecodeAnsi(canonical)) == canonical);

    // As bytes and as UTF-16 code units (lone surrogates included).
    Check(DecodeAnsi(EncodeAnsi(input)) == input);
    QString units(input.size() / 2, Qt::Uninitialized);
    std::memcpy(units.data(), input.constData(), static_cast<size_t>(units.size()) * 2);
    Check(DecodeWide(EncodeWide(units)) == units);
    return 0;
}
