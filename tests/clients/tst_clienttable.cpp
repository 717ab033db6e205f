/*
 * Tests TClientTable, an ordered list of client records found by exact name and group. Each test
 * builds records with Make and adds them with or without a save. It then checks row order, the
 * returned pointers, lookups after removal and how updates replace stored records. A hook set with
 * SetSaveHook gets the caller's record on saved adds and on updates, after the matching signal.
 * Duplicate name/group pairs are allowed, and they resolve to the earliest row.
 */
#include "clients/clienttable.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Builds an online record whose memory figures default to -1, meaning absent, so keys and derived
// percentages can be tested apart.
TClient Make(const QString &name, const QString &group, int64_t physAvail = -1, int64_t physTotal = -1)
{
    TClient c;
    c.Name = name;
    c.Group = group;
    c.Alive = AliveOnline;
    c.Memory.PhysicalAvail = physAvail;
    c.Memory.PhysicalTotal = physTotal;
    return c;
}

// Decodes from UTF-8 so that non-ASCII literals such as the umlaut rows keep their characters.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TestClientTable : public QObject
{
    Q_OBJECT

private slots:
    void findIsExact_data();
    void findIsExact();
    void addKeepsOrderAndDerives();
    void updateOverwritesEveryField();
    void updateUnknownChangesNothing();
    void updateWithStoredRecordItself();
    void saveHookGetsCallersRecord();
    void removeShiftsIndexAndKeepsLookUps();
    void removeFirstDuplicatePassesToNext();
    void removeUnknownIsFalse();
    void clearEmptiesTable();
    void signalsPairForAListModel();
    void indexOfFindsDuplicates();
};

void TestClientTable::findIsExact_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("found");

    // Matching is exact on both keys: letter case, a leading or trailing blank and another group
    // each miss, and the non-ASCII rows show there is no case folding.
    QTest::newRow("same") << S("pc-01") << S("office") << true;
    QTest::newRow("name case") << S("PC-01") << S("office") << false;
    QTest::newRow("group case") << S("pc-01") << S("Office") << false;
    QTest::newRow("name trailing blank") << S("pc-01 ") << S("office") << false;
    QTest::newRow("group leading blank") << S("pc-01") << S(" office") << false;
    QTest::newRow("other group") << S("pc-01") << S("default") << false;
    // An empty name is a valid key and must be found.
    QTest::newRow("empty name in default") << S("") << S("default") << true;
    QTest::newRow("non-ASCII exact") << S("Ärger") << S("büro") << true;
    QTest::newRow("non-ASCII other case") << S("ärger") << S("büro") << false;
}

void TestClientTable::findIsExact()
{
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(bool, found);

    TClientTable table;
    table.AddClient(Make(S("pc-01"), S("office")), false);
    table.AddClient(Make(S(""), S("default")), false);
    table.AddClient(Make(S("Ärger"), S("büro")), false);

    TClient *record = table.FindClient(name, group);
    QCOMPARE(record != nullptr, found);
    QCOMPARE(table.FindClientRow(name, group) >= 0, found);
    if (found) {
        QCOMPARE(record->Name, name);
        QCOMPARE(record->Group, group);
        // The row that FindClientRow reports must hold the same stored object that FindClient
        // returns.
        QCOMPARE(table.At(table.FindClientRow(name, group)), record);
    }
}

void TestClientTable::addKeepsOrderAndDerives()
{
    TClientTable table;
    TClient c = Make(S("b"), S("g"), 7, 8);
    c.Memory.PhysicalVal = 99; // ignored: derived
    // The pointers from AddClient must stay valid while later records are appended, as the At
    // checks below require.
    TClient *first = table.AddClient(c, false);
    TClient *second = table.AddClient(Make(S("a"), S("g")), false);
    TClient *third = table.AddClient(Make(S("b"), S("h")), false);

    QCOMPARE(table.Count(), 3);
    QCOMPARE(table.At(0), first);
    QCOMPARE(table.At(1), second);
    QCOMPARE(table.At(2), third);
    // The stored copy gets its percentage recomputed: 1 used of 8 gives 12, not the 99 passed in.
    QCOMPARE(int(first->Memory.PhysicalVal), 12);
    // The same name in another group is a separate key with its own row.
    QCOMPARE(table.FindClientRow(S("b"), S("h")), 2);
    QCOMPARE(table.FindClient(S("a"), S("g")), second);
}

void TestClientTable::updateOverwritesEveryField()
{
    TClientTable table;
    TClient old = Make(S("pc"), S("g"), 100, 400);
    old.LocalIpList = S("10.0.0.1");
    old.Disks[0] = {QLatin1Char('C'), 100, 10, -1};
    old.Disks[1] = {QLatin1Char('D'), 100, 10, -1};
    TClient *stored = table.AddClient(old, false);

    // A later report without memory figures and with one disk.
    TClient next = Make(S("pc"), S("g"));
    // UpdateClient replaces the record rather than merging into it. So absent memory figures
    // become -1, the IP list empties, and disk slot 1 goes back to a null letter and size -1. Disk
    // E has 25 free of 50, which gives 50.
    next.Disks[0] = {QLatin1Char('E'), 50, 25, -1};
    // The existing storage is returned and overwritten in place, and the count stays 1.
    QCOMPARE(table.UpdateClient(next), stored);

    QCOMPARE(stored->Memory.PhysicalAvail, -1);
    QCOMPARE(stored->Memory.PhysicalTotal, -1);
    QCOMPARE(int(stored->Memory.PhysicalVal), -1);
    QVERIFY(stored->LocalIpList.isEmpty());
    QCOMPARE(stored->Disks[0].Letter, QLatin1Char('E'));
    QCOMPARE(int(stored->Disks[0].Val), 50);
    QVERIFY(stored->Disks[1].Letter.isNull());
    QCOMPARE(stored->Disks[1].Size, -1);
    QCOMPARE(table.Count(), 1);
}

void TestClientTable::updateUnknownChangesNothing()
{
    TClientTable table;
    int saves = 0;
    table.SetSaveHook([&saves](const TClient &) { ++saves; });
    table.AddClient(Make(S("pc"), S("g"), 1, 2), false);
    QSignalSpy updated(&table, &TClientTable::ClientUpdated);

    // The group "G" differs from "g" only by case, so nothing matches: null comes back with no
    // signal, no save, and the stored figures untouched.
    QCOMPARE(table.UpdateClient(Make(S("pc"), S("G"))), nullptr);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(saves, 0);
    QCOMPARE(table.At(0)->Memory.PhysicalTotal, 2);
}

void TestClientTable::updateWithStoredRecordItself()
{
    TClientTable table;
    TClient c = Make(S("pc"), S("g"), 7, 8);
    c.Disks[0] = {QLatin1Char('C'), 8, 5, -1};
    c.ProcessorAvr = 33;
    TClient *stored = table.AddClient(c, false);

    stored->Alive = AliveWarning; // as the liveness sweep does
    stored->Memory.PhysicalVal = 0;
    stored->Disks[0].Val = 0;
    // The stored record itself can be passed as the new data. Its fields survive, and the zeroed
    // percentages are recomputed: 7 free of 8 gives 12, and the disk's 5 free of 8 gives 38.
    QCOMPARE(table.UpdateClient(*stored), stored);
    QCOMPARE(stored->Alive, AliveWarning);
    QCOMPARE(stored->Memory.PhysicalAvail, 7);
    QCOMPARE(stored->ProcessorAvr, 33);
    QCOMPARE(int(stored->Memory.PhysicalVal), 12);
    QCOMPARE(int(stored->Disks[0].Val), 38);
}

void TestClientTable::saveHookGetsCallersRecord()
{
    TClientTable table;
    QList<TClient> saved;
    table.SetSaveHook([&saved](const TClient &c) { saved.append(c); });

    table.AddClient(Make(S("loaded"), S("g")), false); // as the store loads: no save
    QCOMPARE(saved.size(), 0);

    TClient fresh = Make(S("new"), S("g"), 1, 2);
    // The stored copy will recompute 1 free of 2 to 50, so this 77 shows which record the hook
    // received.
    fresh.Memory.PhysicalVal = 77;
    table.AddClient(fresh, true);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.last().Name, S("new"));
    QCOMPARE(int(saved.last().Memory.PhysicalVal), 77); // the caller's copy, not the stored one

    // Updates always reach the hook, carrying the new figures.
    table.UpdateClient(Make(S("loaded"), S("g"), 3, 4));
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved.last().Memory.PhysicalTotal, 4);
}

void TestClientTable::removeShiftsIndexAndKeepsLookUps()
{
    TClientTable table;
    for (int i = 0; i < 6; ++i)
        table.AddClient(Make(QString::number(i), S("g")), false);

    // Removing rows from the middle and the front shifts later rows down, and FindClientRow must
    // report the shifted row for every record left.
    QVERIFY(table.RemoveClient(S("2"), S("g")));
    QVERIFY(table.RemoveClient(S("0"), S("g")));
    QCOMPARE(table.Count(), 4);
    const QStringList expected = {S("1"), S("3"), S("4"), S("5")};
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(table.At(i)->Name, expected[i]);
        QCOMPARE(table.FindClientRow(expected[i], S("g")), i);
    }
    QCOMPARE(table.FindClient(S("2"), S("g")), nullptr);
    QCOMPARE(table.FindClient(S("0"), S("g")), nullptr);

    table.AddClient(Make(S("2"), S("g")), false); // re-added at the end
    // After the four survivors, the re-added key lands on row 4.
    QCOMPARE(table.FindClientRow(S("2"), S("g")), 4);
}

void TestClientTable::removeFirstDuplicatePassesToNext()
{
    // Two records with one pair, as a hand-edited store can restore them.
    TClientTable table;
    table.AddClient(Make(S("x"), S("g")), false);
    TClient *first = table.AddClient(Make(S("dup"), S("g"), 1, 10), false);
    table.AddClient(Make(S("y"), S("g")), false);
    TClient *second = table.AddClient(Make(S("dup"), S("g"), 2, 10), false);

    // Lookup and update both pick the duplicate on row 1, and the copy on row 3 keeps its free
    // figure of 2.
    QCOMPARE(table.FindClient(S("dup"), S("g")), first);
    TClient update = Make(S("dup"), S("g"), 5, 10);
    QCOMPARE(table.UpdateClient(update), first); // always the first in table order
    QCOMPARE(second->Memory.PhysicalAvail, 2);

    // Removal also takes the first duplicate. The rows become x, y, dup, so the survivor moves
    // from row 3 to 2 and y from row 2 to 1.
    QVERIFY(table.RemoveClient(S("dup"), S("g")));
    QCOMPARE(table.FindClient(S("dup"), S("g")), second);
    QCOMPARE(table.FindClientRow(S("dup"), S("g")), 2);
    QCOMPARE(table.FindClientRow(S("y"), S("g")), 1);

    QVERIFY(table.RemoveClient(S("dup"), S("g")));
    QCOMPARE(table.FindClient(S("dup"), S("g")), nullptr);
    // Once no such record is left, removal reports false and the count stays 2.
    QVERIFY(!table.RemoveClient(S("dup"), S("g")));
    QCOMPARE(table.Count(), 2);
}

void TestClientTable::removeUnknownIsFalse()
{
    TClientTable table;
    QVERIFY(!table.RemoveClient(S("pc"), S("g")));
    table.AddClient(Make(S("pc"), S("g")), false);
    QSignalSpy removed(&table, &TClientTable::ClientRemoved);
    // The same name in another group is no match, so no ClientRemoved fires and the record stays.
    QVERIFY(!table.RemoveClient(S("pc"), S("default")));
    QCOMPARE(removed.count(), 0);
    QCOMPARE(table.Count(), 1);
}

void TestClientTable::clearEmptiesTable()
{
    TClientTable table;
    table.AddClient(Make(S("a"), S("g")), false);
    table.AddClient(Make(S("b"), S("g")), false);
    QSignalSpy cleared(&table, &TClientTable::ClientsCleared);
    // Clearing emits a single ClientsCleared for the whole table, not one per row.
    table.ClearClients();
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(table.Count(), 0);
    QCOMPARE(table.FindClient(S("a"), S("g")), nullptr);
    QCOMPARE(table.FindClientRow(S("b"), S("g")), -1);
    // After a clear, rows start again at 0.
    table.AddClient(Make(S("b"), S("g")), false);
    QCOMPARE(table.FindClientRow(S("b"), S("g")), 0);
}

// A list model begins an insertion before the table grows and ends it after;
// the same for removal. Each observer sees the table in the state it expects.
void TestClientTable::signalsPairForAListModel()
{
    // Each observer logs the count at the moment its signal fires, so the expected list fixes both
    // the order of events and the table's state at each one.
    TClientTable table;
    QStringList log;
    connect(&table, &TClientTable::ClientAboutToBeAdded, this,
            [&](int i) { log << QStringLiteral("about+%1 n=%2").arg(i).arg(table.Count()); });
    connect(&table, &TClientTable::ClientAdded, this,
            [&](int i) { log << QStringLiteral("added %1 %2 n=%3").arg(i).arg(table.At(i)->Name).arg(table.Count()); });
    connect(&table, &TClientTable::ClientUpdated, this,
            [&](int i) { log << QStringLiteral("updated %1 %2").arg(i).arg(table.At(i)->Memory.PhysicalTotal); });
    connect(&table, &TClientTable::ClientAboutToBeRemoved, this,
            [&](int i) { log << QStringLiteral("about-%1 %2 n=%3").arg(i).arg(table.At(i)->Name).arg(table.Count()); });
    connect(&table, &TClientTable::ClientRemoved, this,
            [&](int i) { log << QStringLiteral("removed %1 n=%2").arg(i).arg(table.Count()); });
    connect(&table, &TClientTable::ClientsAboutToBeCleared, this,
            [&] { log << QStringLiteral("about-clear n=%1").arg(table.Count()); });
    connect(&table, &TClientTable::ClientsCleared, this,
            [&] { log << QStringLiteral("cleared n=%1").arg(table.Count()); });
    table.SetSaveHook([&](const TClient &c) { log << QStringLiteral("save %1").arg(c.Name); });

    // For an add, the about-to signal carries the new row while the count is still the old one.
    // The added signal comes after the record is stored. A saved add calls the hook only after
    // that.
    table.AddClient(Make(S("a"), S("g")), true);
    table.AddClient(Make(S("b"), S("g")), false);
    // The update signal comes after the new total of 9 is stored, and the hook runs after the
    // signal.
    table.UpdateClient(Make(S("b"), S("g"), 1, 9));
    // Removal is announced while row 0 can still be read with n=2, and it is reported after the
    // count drops.
    table.RemoveClient(S("a"), S("g"));
    table.ClearClients();

    const QStringList expected = {
        S("about+0 n=0"), S("added 0 a n=1"), S("save a"),
        S("about+1 n=1"), S("added 1 b n=2"),
        S("updated 1 9"), S("save b"),
        S("about-0 a n=2"), S("removed 0 n=1"),
        S("about-clear n=1"), S("cleared n=0"),
    };
    // A saved add logs the hook after the added signal, and an unsaved add logs no save at all.
    QCOMPARE(log, expected);
}

void TestClientTable::indexOfFindsDuplicates()
{
    TClientTable table;
    TClient *a = table.AddClient(Make(S("d"), S("g")), false);
    TClient *b = table.AddClient(Make(S("d"), S("g")), false);
    TClient other = Make(S("d"), S("g"));
    // IndexOf compares addresses, not keys. Two records with equal keys get rows 0 and 1, while an
    // equal copy outside the table and null both give -1.
    QCOMPARE(table.IndexOf(a), 0);
    QCOMPARE(table.IndexOf(b), 1);
    QCOMPARE(table.IndexOf(&other), -1);
    QCOMPARE(table.IndexOf(nullptr), -1);
}

QTEST_GUILESS_MAIN(TestClientTable)
#include "tst_clienttable.moc"
