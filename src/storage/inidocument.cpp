#include "storage/inifile.h"

#include <QHash>
#include <algorithm>
#include <QSet>
#include <QStringView>
#include <vector>

namespace {

// Values read back are cut here, as the classic profile functions cut them.
constexpr qsizetype CReadLimit = 2047;

// Section and key names are compared case-insensitively. This key hashes and
// compares by case folding, so a look-up needs no folded copy of the name.
struct TFoldKey
{
    QString Text;
};

char16_t AsciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c | 0x20) : c;
}

bool operator==(const TFoldKey &a, const TFoldKey &b) noexcept
{
    const qsizetype n = a.Text.size();
    if (n == b.Text.size()) {
        // Names are ASCII nearly always: compare them without the tables.
        const char16_t *p = reinterpret_cast<const char16_t *>(a.Text.constData());
        const char16_t *q = reinterpret_cast<const char16_t *>(b.Text.constData());
        qsizetype i = 0;
        while (i < n && p[i] < 0x80 && q[i] < 0x80 && AsciiLower(p[i]) == AsciiLower(q[i]))
            ++i;
        if (i == n)
            return true;
        if (p[i] < 0x80 && q[i] < 0x80)
            return false;
    }
    return a.Text.compare(b.Text, Qt::CaseInsensitive) == 0;
}

size_t qHash(const TFoldKey &key, size_t seed) noexcept
{
    quint64 h = 14695981039346656037ULL ^ seed;
    const QChar *p = key.Text.constData();
    const qsizetype n = key.Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i].unicode();
        if (c < 0x80) {
            c = AsciiLower(char16_t(c));
        } else {
            if (p[i].isHighSurrogate() && i + 1 < n && p[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(p[i], p[i + 1]);
                ++i;
            }
            c = QChar::toCaseFolded(c);
        }
        h = (h ^ c) * 1099511628211ULL;
    }
    return size_t(h ^ (h >> 32));
}

struct TLine
{
    QString Text;       // the raw line; for a plain "key=value" line only the value
    qint32 Spell = -1;  // key lines: id of the key as written; other lines: -1
    qint32 ValuePos = -1; // raw key lines: where the value starts in Text; -1 when Text is the value
};

// One section with its lines, from its header to the next header. Block 0
// holds the lines before the first section.
struct TBlock
{
    QString Name;
    std::vector<TLine> Lines;
    QHash<int, int> Keys; // folded key id -> line of its first occurrence
    int LastKey = 0;      // new keys go after this line (the header when there is no key)
    int NextSame = -1;    // the next block of the same name, a later duplicate
    bool Erased = false;
};

QString NameOf(const QString &name)
{
    if (name.isEmpty() || (!name.front().isSpace() && !name.back().isSpace()))
        return name;
    return name.trimmed();
}

} // namespace

QString IniSafeText(const QString &text)
{
    const auto bad = [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\0'; };
    if (std::none_of(text.cbegin(), text.cend(), bad))
        return text;
    QString out = text;
    for (QChar &c : out)
        if (bad(c))
            c = u' ';
    return out;
}


struct TIniDocument::TData
{
    std::vector<TBlock> Blocks{TBlock{}};
    QHash<TFoldKey, int> Sections; // name -> first live block of that name
    // Key names are interned: lines and per-section indexes hold small ids.
    std::vector<QString> Spellings;
    std::vector<int> SpellFold; // spelling id -> folded key id
    QHash<QString, int> SpellIds;
    QHash<TFoldKey, int> FoldIds;
    qsizetype TotalLines = 0;
    int ErasedBlocks = 0;
    bool Crlf = false;
    quint64 Revision = 0;

    int SpellId(const QString &key)
    {
        const auto it = SpellIds.constFind(key);
        if (it != SpellIds.cend())
            return *it;
        const int id = int(Spellings.size());
        Spellings.push_back(key);
        SpellIds.insert(key, id);
        const TFoldKey folded{key};
        auto fit = FoldIds.constFind(folded);
        if (fit == FoldIds.cend())
            fit = FoldIds.insert(folded, int(FoldIds.size()));
        SpellFold.push_back(*fit);
        return id;
    }

    const TBlock *FindBlock(const QString &section) const
    {
        const int b = Sections.value(TFoldKey{NameOf(section)}, -1);
        return b < 0 ? nullptr : &Blocks[size_t(b)];
    }

    const TLine *FindLine(const TBlock &block, const QString &key) const
    {
        const int fold = FoldIds.value(TFoldKey{key}, -1);
        const int line = fold < 0 ? -1 : block.Keys.value(fold, -1);
        return line < 0 ? nullptr : &block.Lines[size_t(line)];
    }

    int AppendBlock(const QString &name)
    {
        TBlock block;
        block.Name = name;
        if (TotalLines > 0)
            block.Lines.push_back(TLine{});
        block.Lines.push_back(TLine{u'[' + name + u']'});
        block.LastKey = int(block.Lines.size()) - 1;
        TotalLines += qsizetype(block.Lines.size());
        const int index = int(Blocks.size());
        Blocks.push_back(std::move(block));
        Sections.insert(TFoldKey{name}, index);
        return index;
    }

    // Drops erased blocks once they outnumber the live ones, so erasing and
    // re-adding sections costs amortised constant time.
    void CompactIfWorthIt()
    {
        if (ErasedBlocks < 256 || size_t(ErasedBlocks) * 2 < Blocks.size())
            return;
        std::vector<int> newIndex(Blocks.size(), -1);
        std::vector<TBlock> live;
        live.reserve(Blocks.size() - size_t(ErasedBlocks));
        for (size_t i = 0; i < Blocks.size(); ++i) {
            if (Blocks[i].Erased)
                continue;
            newIndex[i] = int(live.size());
            live.push_back(std::move(Blocks[i]));
        }
        Sections.clear();
        for (size_t i = 0; i < live.size(); ++i) {
            TBlock &block = live[i];
            if (block.NextSame >= 0)
                block.NextSame = newIndex[size_t(block.NextSame)];
            if (i > 0 && !Sections.contains(TFoldKey{block.Name}))
                Sections.insert(TFoldKey{block.Name}, int(i));
        }
        Blocks = std::move(live);
        ErasedBlocks = 0;
    }

    void ParseLine(QStringView raw, int &current, QHash<TFoldKey, int> &lastOfName)
    {
        const QStringView text = raw.trimmed();
        ++TotalLines;
        if (text.startsWith(u'[')) {
            const qsizetype close = text.indexOf(u']');
            if (close > 0) {
                TBlock block;
                block.Name = text.mid(1, close - 1).trimmed().toString();
                block.Lines.push_back(TLine{raw.toString()});
                const int index = int(Blocks.size());
                const TFoldKey name{block.Name};
                Blocks.push_back(std::move(block));
                auto last = lastOfName.find(name);
                if (last == lastOfName.end()) {
                    Sections.insert(name, index);
                    lastOfName.insert(name, index);
                } else {
                    Blocks[size_t(*last)].NextSame = index;
                    *last = index;
                }
                current = index;
                return;
            }
        } else if (current > 0 && !text.startsWith(u';')) {
            const qsizetype eq = text.indexOf(u'=');
            const QStringView key = eq > 0 ? text.left(eq).trimmed() : QStringView();
            if (!key.isEmpty()) {
                const QStringView value = text.mid(eq + 1).trimmed();
                const int spell = SpellId(key.toString());
                TBlock &block = Blocks[size_t(current)];
                const int line = int(block.Lines.size());
                if (raw.size() == key.size() + 1 + value.size())
                    block.Lines.push_back(TLine{value.toString(), spell, -1});
                else
                    block.Lines.push_back(TLine{raw.toString(), spell, qint32(value.data() - raw.data())});
                const int fold = SpellFold[size_t(spell)];
                if (!block.Keys.contains(fold)) // the first of duplicate keys wins
                    block.Keys.insert(fold, line);
                block.LastKey = line;
                return;
            }
        }
        Blocks[size_t(current)].Lines.push_back(TLine{raw.toString()});
    }
};

TIniDocument::TIniDocument() : D(std::make_unique<TData>()) {}
TIniDocument::~TIniDocument() = default;
TIniDocument::TIniDocument(const TIniDocument &other) : D(std::make_unique<TData>(*other.D)) {}
TIniDocument::TIniDocument(TIniDocument &&) noexcept = default;
TIniDocument &TIniDocument::operator=(TIniDocument &&) noexcept = default;

TIniDocument &TIniDocument::operator=(const TIniDocument &other)
{
    if (this != &other)
        D = std::make_unique<TData>(*other.D);
    return *this;
}

TIniDocument TIniDocument::Parse(const QByteArray &bytes)
{
    TIniDocument doc;
    TData &d = *doc.D;
    const QString text = QString::fromUtf8(bytes);
    const QStringView all(text);
    QHash<TFoldKey, int> lastOfName;
    int current = 0;
    bool eolSeen = false;
    qsizetype pos = 0;
    while (pos < all.size()) {
        const qsizetype lf = all.indexOf(u'\n', pos);
        const qsizetype end = lf < 0 ? all.size() : lf;
        qsizetype lineEnd = end;
        // Every CR at the end of a line goes: they are blanks to every rule,
        // and a line written back never ends in a CR that a later read would
        // take for part of the line end.
        while (lineEnd > pos && all[lineEnd - 1] == u'\r')
            --lineEnd;
        if (lf >= 0 && !eolSeen) {
            eolSeen = true;
            d.Crlf = lineEnd != end;
        }
        d.ParseLine(all.mid(pos, lineEnd - pos), current, lastOfName);
        pos = end + 1;
    }
    return doc;
}

QByteArray TIniDocument::Serialize() const
{
    const QLatin1StringView eol = D->Crlf ? QLatin1StringView("\r\n") : QLatin1StringView("\n");
    qsizetype total = 0;
    for (const TBlock &block : D->Blocks)
        for (const TLine &line : block.Lines)
            total += line.Text.size() + eol.size()
                     + (line.Spell >= 0 && line.ValuePos < 0 ? D->Spellings[size_t(line.Spell)].size() + 1 : 0);
    QString out;
    out.reserve(total);
    for (const TBlock &block : D->Blocks) {
        for (const TLine &line : block.Lines) {
            if (line.Spell >= 0 && line.ValuePos < 0) {
                out += D->Spellings[size_t(line.Spell)];
                out += u'=';
            }
            out += line.Text;
            out += eol;
        }
    }
    return out.toUtf8();
}

bool TIniDocument::Find(const QString &section, const QString &key, QString *value) const
{
    const TBlock *block = D->FindBlock(section);
    const TLine *line = block ? D->FindLine(*block, NameOf(key)) : nullptr;
    if (!line)
        return false;
    if (value) {
        QStringView v(line->Text);
        if (line->ValuePos >= 0)
            v = v.mid(line->ValuePos);
        v = v.trimmed();
        if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
            v = v.mid(1, v.size() - 2);
        if (v.size() > CReadLimit)
            v = v.left(v[CReadLimit - 1].isHighSurrogate() ? CReadLimit - 1 : CReadLimit);
        *value = v.size() == line->Text.size() ? line->Text : v.toString();
    }
    return true;
}

QString TIniDocument::ReadString(const QString &section, const QString &key, const QString &def) const
{
    QString value;
    return Find(section, key, &value) ? value : def;
}

void TIniDocument::WriteString(const QString &section, const QString &key, const QString &value)
{
    TData &d = *D;
    const QString name = NameOf(IniSafeText(section));
    const QString keyName = NameOf(IniSafeText(key));
    // A name the file could not give back would write a different key, a
    // comment or a section header: such writes are ignored.
    if (keyName.isEmpty() || keyName.contains(u'=') || keyName.startsWith(u';') || keyName.startsWith(u'[')
        || name.contains(u']'))
        return;
    const QString text = IniSafeText(value);
    int b = d.Sections.value(TFoldKey{name}, -1);
    if (b < 0)
        b = d.AppendBlock(name);
    TBlock &block = d.Blocks[size_t(b)];
    if (const TLine *found = d.FindLine(block, keyName)) {
        TLine &line = const_cast<TLine &>(*found);
        if (line.ValuePos < 0 && line.Text == text)
            return;
        line.Text = text;
        line.ValuePos = -1;
        ++d.Revision;
        return;
    }
    const int spell = d.SpellId(keyName);
    const int at = block.LastKey + 1;
    // Only non-key lines follow the last key, so no key index moves.
    block.Lines.insert(block.Lines.begin() + at, TLine{text, spell, -1});
    block.Keys.insert(d.SpellFold[size_t(spell)], at);
    block.LastKey = at;
    ++d.TotalLines;
    ++d.Revision;
}

void TIniDocument::EraseSection(const QString &section)
{
    TData &d = *D;
    const TFoldKey name{NameOf(section)};
    const auto it = d.Sections.find(name);
    if (it == d.Sections.end())
        return;
    TBlock &block = d.Blocks[size_t(*it)];
    if (block.NextSame >= 0)
        *it = block.NextSame;
    else
        d.Sections.erase(it);
    d.TotalLines -= qsizetype(block.Lines.size());
    block = TBlock{};
    block.Erased = true;
    ++d.ErasedBlocks;
    ++d.Revision;
    d.CompactIfWorthIt();
}

QStringList TIniDocument::SectionKeys(const QString &section) const
{
    QStringList keys;
    const TBlock *block = D->FindBlock(section);
    if (!block)
        return keys;
    keys.reserve(block->Keys.size());
    for (int i = 0; i < int(block->Lines.size()); ++i) {
        const TLine &line = block->Lines[size_t(i)];
        if (line.Spell >= 0 && block->Keys.value(D->SpellFold[size_t(line.Spell)]) == i)
            keys.append(D->Spellings[size_t(line.Spell)]);
    }
    return keys;
}

bool TIniDocument::SectionExists(const QString &section) const
{
    const TBlock *block = D->FindBlock(section);
    return block && !block->Keys.isEmpty();
}

QStringList TIniDocument::Sections() const
{
    QStringList names;
    QSet<TFoldKey> seen;
    for (size_t b = 1; b < D->Blocks.size(); ++b) {
        const TBlock &block = D->Blocks[b];
        if (block.Erased || seen.contains(TFoldKey{block.Name}))
            continue;
        seen.insert(TFoldKey{block.Name});
        names.append(block.Name);
    }
    return names;
}

bool TIniDocument::IsEmpty() const
{
    for (size_t b = 1; b < D->Blocks.size(); ++b)
        if (!D->Blocks[b].Keys.isEmpty())
            return false;
    return true;
}

quint64 TIniDocument::Revision() const
{
    return D->Revision;
}
