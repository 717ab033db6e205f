// Any bytes as an INI file: parsing is total, the text written back reads
// the same, and a written value never adds a section or a key.
#include "storage/inifile.h"

#include <cstdio>
#include <cstdlib>

#define Check(condition) CheckAt(condition, __LINE__)

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_ini.cpp:%d: check failed\n", line);
        std::abort();
    }
}

// Every section and key with the value it reads.
QList<QPair<QString, QList<QPair<QString, QString>>>> Reads(const TIniDocument &doc)
{
    QList<QPair<QString, QList<QPair<QString, QString>>>> all;
    for (const QString &section : doc.Sections()) {
        QList<QPair<QString, QString>> keys;
        for (const QString &key : doc.SectionKeys(section)) {
            QString value;
            Check(doc.Find(section, key, &value));
            Check(value.size() <= 2047);
            keys.append({key, value});
        }
        Check(doc.SectionExists(section) == !keys.isEmpty());
        all.append({section, keys});
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TIniDocument doc = TIniDocument::Parse(bytes);
    const auto reads = Reads(doc);

    const QByteArray text = doc.Serialize();
    const TIniDocument again = TIniDocument::Parse(text);
    Check(Reads(again) == reads);
    Check(again.Serialize() == text);

    // The same bytes as a value: the section keeps its keys, plus the one
    // written, and the text written back reads as the document in memory.
    const QString value = QString::fromUtf8(bytes);
    QString section = QStringLiteral("Client1");
    if (!reads.isEmpty() && !reads.front().first.contains(u'\r') && !reads.front().first.contains(QChar(0)))
        section = reads.front().first;
    const QString key = QStringLiteral("LocalIpList");
    doc.WriteString(section, key, value);
    const auto written = Reads(TIniDocument::Parse(doc.Serialize()));
    Check(written == Reads(doc));
    auto expected = reads;
    qsizetype target = 0;
    while (target < expected.size() && expected[target].first.compare(section, Qt::CaseInsensitive) != 0)
        ++target;
    if (target == expected.size())
        expected.append({section, {}});
    Check(written.size() == expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        Check(written[i].first == expected[i].first);
        QStringList before, after;
        for (const auto &pair : expected[i].second)
            before.append(pair.first);
        for (const auto &pair : written[i].second)
            after.append(pair.first);
        if (i == target && !before.contains(key, Qt::CaseInsensitive))
            before.append(key);
        Check(after == before);
    }

    // The same bytes as names, then an erase: memory and text still agree.
    doc.WriteString(value, value, value);
    doc.EraseSection(section);
    Check(Reads(TIniDocument::Parse(doc.Serialize())) == Reads(doc));
    return 0;
}
