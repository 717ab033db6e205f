#include "app/clientjson.h"

#include "clients/client.h"
#include "clients/iso8601.h"

namespace {

void Str(QByteArray &out, const QString &text)
{
    out += '"';
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF)) {
                // Control characters, and surrogates too so that a lone one
                // never makes the line invalid UTF-8.
                out += "\\u" + QByteArray::number(c, 16).rightJustified(4, '0');
            } else {
                out += QString(ch).toUtf8();
            }
        }
    }
    out += '"';
}

void Key(QByteArray &out, const char *key)
{
    if (!out.endsWith('{'))
        out += ',';
    out += '"';
    out += key;
    out += "\":";
}

void Num(QByteArray &out, const char *key, qint64 value)
{
    Key(out, key);
    out += QByteArray::number(value);
}

void Text(QByteArray &out, const char *key, const QString &value)
{
    Key(out, key);
    Str(out, value);
}

void Stamp(QByteArray &out, const char *key, const TDateTimeZ &t)
{
    Key(out, key);
    const QString text = FormatIso8601(t);
    if (text.isEmpty())
        out += "null";
    else
        Str(out, text);
}

} // namespace

QByteArray ClientJson(const TClient &c)
{
    const int16_t zone = LocalZoneOffset();
    QByteArray out = "{";
    Text(out, "Name", c.Name);
    Text(out, "Group", c.Group);
    Num(out, "Alive", c.Alive);
    Stamp(out, "LastSeen", {c.LastSeen, zone, true});
    Stamp(out, "FirstSeen", {c.FirstSeen, zone, true});
    Num(out, "PaketSize", c.PaketSize);
    Text(out, "ClientIp", c.ClientIp);
    Text(out, "LocalIpList", c.LocalIpList);
    Key(out, "Session");
    out += '{';
    Stamp(out, "LastLogout", c.Session.LastLogout);
    Stamp(out, "LastLogin", c.Session.LastLogin);
    Stamp(out, "CurrentTime", c.Session.CurrentTime);
    out += '}';
    Key(out, "Memory");
    out += '{';
    Num(out, "PhysicalAvail", c.Memory.PhysicalAvail);
    Num(out, "PhysicalTotal", c.Memory.PhysicalTotal);
    Num(out, "PhysicalVal", c.Memory.PhysicalVal);
    Num(out, "PagingAvail", c.Memory.PagingAvail);
    Num(out, "PagingTotal", c.Memory.PagingTotal);
    Num(out, "PagingVal", c.Memory.PagingVal);
    out += '}';
    Num(out, "ProcessorLst", c.ProcessorLst);
    Num(out, "ProcessorAvr", c.ProcessorAvr);
    Key(out, "Disks");
    out += '[';
    bool first = true;
    for (const TDisk &d : c.Disks) {
        if (d.Letter.isNull())
            break;
        if (!first)
            out += ',';
        first = false;
        out += '{';
        Text(out, "Letter", QString(d.Letter));
        Num(out, "Size", d.Size);
        Num(out, "Free", d.Free);
        Num(out, "Val", d.Val);
        out += '}';
    }
    out += "]}";
    return out;
}
