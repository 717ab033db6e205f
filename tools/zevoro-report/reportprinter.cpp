/*
 * Renders a built report as readable lines. It splits the report back on TAB and takes each
 * entry's first two bytes as the key. CN and GN values are decoded from little-endian UTF-16 by
 * Wide, the others are read as Latin-1, and Note adds a label. DF lines are matched by letter
 * against the figures to show mount points.
 */
#include "reportprinter.h"

using namespace Qt::StringLiterals;

namespace {

QString Wide(const QByteArray &value)
{
    QString text;
    // An odd trailing byte is ignored: the bytes 41 00 42 give "A".
    for (qsizetype i = 0; i + 1 < value.size(); i += 2)
        text.append(QChar(char16_t(uint8_t(value.at(i)) | (uint8_t(value.at(i + 1)) << 8))));
    return text;
}

QString Note(const QByteArray &key)
{
    if (key == "LI")
        return u"last login"_s;
    if (key == "LO")
        return u"last logout"_s;
    if (key == "CU")
        return u"clock"_s;
    if (key == "MP")
        return u"memory free,total MB"_s;
    if (key == "MF")
        return u"swap free,total MB"_s;
    if (key == "CP")
        return u"processor last,30 s average %"_s;
    if (key == "IP")
        return u"addresses"_s;
    return {};
}

} // namespace

QString DescribeReport(const QByteArray &report, const TReportFigures &figures)
{
    QString out = u"report of %1 bytes\n"_s.arg(report.size());
    for (const QByteArray &entry : report.split('\t')) {
        if (entry.size() < 2)
            continue;
        const QByteArray key = entry.left(2);
        // Skips "XX=" and drops the last byte, so "CP=12,40;" gives "12,40". An entry of 4 bytes
        // or fewer gives an empty value.
        const QByteArray value = entry.size() > 4 ? entry.mid(3, entry.size() - 4) : QByteArray();
        QString text;
        QString note = Note(key);
        if (key == "CN" || key == "GN") {
            text = Wide(value);
            note = key == "CN" ? u"computer"_s : u"group"_s;
        } else {
            text = QString::fromLatin1(value);
        }
        if (key == "DF" && !value.isEmpty()) {
            note = u"letter,free,size MB"_s;
            // Each disk with that letter appends its mount point, so two disks with the same
            // letter both show.
            for (const TReportDisk &d : figures.Disks) {
                if (d.Letter == value.at(0))
                    note += u"  "_s + d.MountPoint;
            }
        }
        out += u"%1  %2"_s.arg(QString::fromLatin1(key), text);
        if (!note.isEmpty())
            out += u"    (%1)"_s.arg(note);
        out += u'\n';
    }
    return out;
}
