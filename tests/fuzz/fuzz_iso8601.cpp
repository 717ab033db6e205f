// Any text read as a time stamp gives a defined result, and a present time
// stamp is written so that reading it back writes the same text.
#include "clients/iso8601.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

static void Check(bool ok)
{
    if (!ok)
        std::abort();
}

static void Exercise(const QString &text)
{
    const TDateTimeZ t = ParseIso8601(text);
    const QString written = FormatIso8601(t);
    Check(t.Exists || written.isEmpty());
    // Zones read from text are at most 99 hours and 99 minutes.
    Check(t.TimeZone >= -6039 && t.TimeZone <= 6039);
    if (t.Exists) {
        TCalendarFields f;
        Check(TryDecodeDateTime(t.DateTime, &f) == !written.isEmpty());
        if (!written.isEmpty() && t.TimeZone > -6000 && t.TimeZone < 6000) {
            const TDateTimeZ back = ParseIso8601(written);
            Check(back.Exists && back.TimeZone == t.TimeZone);
            Check(FormatIso8601(back) == written);
        }
    }
    (void)ToLocalTime(t);
    (void)DisplayText(t, true);
    (void)DateTimeText(t.DateTime);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A fixed clock keeps runs repeatable.
    TClock::SetFixed(1592217296789, 120);
    const char *bytes = reinterpret_cast<const char *>(data);
    const qsizetype length = static_cast<qsizetype>(size);
    Exercise(QString::fromLatin1(bytes, length));
    // Reading the 8-bit text straight from the report gives the same result.
    const TDateTimeZ viaText = ParseIso8601(QString::fromLatin1(bytes, length));
    const TDateTimeZ direct = ParseIso8601(QByteArrayView(bytes, length), NowLocal(), LocalZoneOffset());
    Check(viaText.Exists == direct.Exists && viaText.TimeZone == direct.TimeZone &&
          (viaText.DateTime == direct.DateTime || (viaText.DateTime != viaText.DateTime && direct.DateTime != direct.DateTime)));
    Exercise(QString::fromUtf8(bytes, length));
    return 0;
}
