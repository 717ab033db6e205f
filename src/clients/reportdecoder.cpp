#include "clients/reportdecoder.h"

#include "clients/clienttable.h"
#include "clients/iso8601.h"

#include <limits>

namespace {

constexpr char Tab = '\t';

// Whole decimal number with optional sign after leading spaces; false on
// anything else, including a value outside [min, max].
bool ParseDecimal(QByteArrayView text, int64_t min, int64_t max, int64_t *value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == n)
        return false;
    // Accumulate as a negative number so that the 64-bit minimum fits.
    int64_t acc = 0;
    const int64_t lowest = negative ? min : -max;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        const int digit = c - '0';
        if (acc < lowest / 10)
            return false;
        acc *= 10;
        if (acc < lowest + digit)
            return false;
        acc -= digit;
    }
    *value = negative ? acc : -acc;
    return true;
}

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// Takes the comma-separated fields of a value one by one. A field before a
// comma loses its blanks and control characters at both ends; the last field
// is taken as it stands; fields after it are empty.
class TFieldReader
{
public:
    explicit TFieldReader(QByteArrayView value) : FRest(value) {}

    QByteArrayView Next()
    {
        if (FDone)
            return {};
        const qsizetype comma = FRest.indexOf(',');
        if (comma < 0) {
            FDone = true;
            return FRest;
        }
        QByteArrayView field = FRest.first(comma);
        FRest = FRest.sliced(comma + 1);
        while (!field.isEmpty() && IsBlank(field.front()))
            field = field.sliced(1);
        while (!field.isEmpty() && IsBlank(field.back()))
            field.chop(1);
        return field;
    }

private:
    QByteArrayView FRest;
    bool FDone = false;
};

// UTF-16 code units, low byte first; a last odd byte is dropped. Only the
// ASCII capitals become small letters.
QString DecodeWideName(QByteArrayView value)
{
    const qsizetype units = value.size() / 2;
    QString text(units, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < units; ++i) {
        char16_t u = char16_t(static_cast<unsigned char>(value[2 * i])
                              | (static_cast<unsigned char>(value[2 * i + 1]) << 8));
        if (u >= u'A' && u <= u'Z')
            u = char16_t(u + (u'a' - u'A'));
        out[i] = u;
    }
    return text;
}

QString Latin1(QByteArrayView value)
{
    return QString::fromLatin1(value);
}

bool KeyIs(QByteArrayView entry, char a, char b)
{
    return entry[0] == a && entry[1] == b;
}

} // namespace

int64_t ReportNumber64(QByteArrayView field)
{
    int64_t value;
    if (ParseDecimal(field, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), &value))
        return value;
    return -1;
}

int32_t ReportNumber32(QByteArrayView field)
{
    int64_t value;
    if (ParseDecimal(field, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &value))
        return int32_t(value);
    return -1;
}

TClient DecodeReport(const char *data, qsizetype size, const QString &fromIp, TDateTime now)
{
    TClient c;
    c.Group = QStringLiteral("default");
    c.Alive = AliveOnline;
    c.LastSeen = now;
    c.PaketSize = size > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                              : int32_t(size < 0 ? 0 : size);
    c.ClientIp = fromIp;

    QByteArrayView rest(data, size < 0 || !data ? 0 : size);
    int disks = 0;
    // An absent time stamp holds the clock reading: read once per report.
    bool clockRead = false;
    TDateTime stampNow = 0;
    int16_t stampZone = 0;
    const auto stamp = [&](QByteArrayView value) {
        if (!clockRead) {
            stampNow = NowLocal();
            stampZone = LocalZoneOffset();
            clockRead = true;
        }
        return ParseIso8601(value, stampNow, stampZone);
    };
    while (!rest.isEmpty()) {
        const qsizetype tab = rest.indexOf(Tab);
        QByteArrayView entry = tab < 0 ? rest : rest.first(tab);
        rest = tab < 0 ? QByteArrayView() : rest.sliced(tab + 1);
        if (entry.isEmpty())
            break; // an empty entry ends the report
        if (entry.size() < 2)
            continue; // no two-byte key
        // Bytes 3 and n are not examined; the value lies between them.
        const QByteArrayView value = entry.size() > 4 ? entry.sliced(3, entry.size() - 4) : QByteArrayView();

        if (KeyIs(entry, 'C', 'N')) {
            c.Name = DecodeWideName(value);
        } else if (KeyIs(entry, 'G', 'N')) {
            c.Group = DecodeWideName(value);
        } else if (KeyIs(entry, 'L', 'I')) {
            c.Session.LastLogin = stamp(value);
        } else if (KeyIs(entry, 'L', 'O')) {
            c.Session.LastLogout = stamp(value);
        } else if (KeyIs(entry, 'C', 'U')) {
            c.Session.CurrentTime = stamp(value);
        } else if (KeyIs(entry, 'M', 'P')) {
            TFieldReader fields(value);
            c.Memory.PhysicalAvail = ReportNumber64(fields.Next());
            c.Memory.PhysicalTotal = ReportNumber64(fields.Next());
        } else if (KeyIs(entry, 'M', 'F')) {
            TFieldReader fields(value);
            c.Memory.PagingAvail = ReportNumber64(fields.Next());
            c.Memory.PagingTotal = ReportNumber64(fields.Next());
        } else if (KeyIs(entry, 'C', 'P')) {
            TFieldReader fields(value);
            c.ProcessorLst = ReportNumber32(fields.Next());
            c.ProcessorAvr = ReportNumber32(fields.Next());
        } else if (KeyIs(entry, 'D', 'F')) {
            if (disks >= MaxDisks)
                continue;
            TFieldReader fields(value);
            const QByteArrayView letter = fields.Next();
            if (letter.isEmpty())
                continue; // fills no disk entry
            TDisk &disk = c.Disks[size_t(disks++)];
            disk.Letter = QChar(char16_t(static_cast<unsigned char>(letter.front()))); // Latin-1
            disk.Free = ReportNumber64(fields.Next());
            disk.Size = ReportNumber64(fields.Next());
        } else if (KeyIs(entry, 'I', 'P')) {
            c.LocalIpList = Latin1(value);
        }
    }
    DerivePercentages(c);
    return c;
}

TClient DecodeReport(const QByteArray &data, const QString &fromIp, TDateTime now)
{
    return DecodeReport(data.constData(), data.size(), fromIp, now);
}

void HandleReport(TClientTable *table, uint16_t Fun, const QByteArray &Data, const QString &fromIp,
                  TDateTime now, const TForwardHandOver &forward)
{
    if (fromIp.isEmpty())
        return; // a datagram without a sender is dropped whole
    if (forward)
        forward(Fun, Data);

    TClient client = DecodeReport(Data, fromIp, now);
    if (!table)
        return;
    // One look-up: the row found is the one updated.
    const int row = table->FindClientRow(client.Name, client.Group);
    if (row >= 0) {
        TClient *stored = table->At(row);
        if (stored->Alive == AliveTimedOut)
            stored->FirstSeen = now; // back after a time-out or a restart
        client.FirstSeen = stored->FirstSeen;
        table->UpdateClientAt(row, client);
    } else {
        client.FirstSeen = now;
        table->AddClient(client, true);
    }
}
