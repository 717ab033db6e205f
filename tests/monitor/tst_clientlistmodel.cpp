/*
 * Checks TClientListModel, a two-level tree over a TClientTable with one top-level row per group
 * and the client rows beneath it. It also checks TFlatGroupModel, a proxy that lays that tree out
 * as one list of group headers and client rows whose groups can be collapsed. Each test builds a
 * fresh table, model and proxy, with both models watched by QAbstractItemModelTester, so any
 * inconsistent change signal fails the test. The model follows the table's add, update, remove and
 * clear notifications. The tests check group order, locale-aware name sorting, row moves when a
 * caption changes, status icons, status balls, and exactly which signals each change emits.
 */
#include "clients/clienttable.h"
#include "monitor/clientlistmodel.h"
#include "monitor/flatgroupmodel.h"
#include "monitor/status.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

namespace {

// Only name, group and liveness are set. Every other field keeps its default, so a record made
// here carries no memory data.
TClient C(const QString &name, const QString &group, uint8_t alive = AliveOnline)
{
    TClient c;
    c.Name = name;
    c.Group = group;
    c.Alive = alive;
    return c;
}

} // namespace

class TestClientListModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TClientTable> FTable;
    // Tree model under test, fed by FTable once attached.
    std::unique_ptr<TClientListModel> FModel;
    // Flat proxy whose source is FModel.
    std::unique_ptr<TFlatGroupModel> FFlat;
    std::unique_ptr<QAbstractItemModelTester> FTester;
    std::unique_ptr<QAbstractItemModelTester> FFlatTester;
    // Read by the status function on every evaluation, so a test can change thresholds between
    // steps.
    TThresholds FThresholds;

    // Table, model and flat list, each model watched by a tester throughout.
    void Make(bool attach = true)
    {
        // The tester goes on before any row exists, so every later insert, move and change is
        // checked as it happens.
        FTable = std::make_unique<TClientTable>();
        FModel = std::make_unique<TClientListModel>();
        FTester = std::make_unique<QAbstractItemModelTester>(FModel.get(),
                                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
        FFlat = std::make_unique<TFlatGroupModel>();
        FFlat->setSourceModel(FModel.get());
        FFlatTester = std::make_unique<QAbstractItemModelTester>(FFlat.get(),
                                                                 QAbstractItemModelTester::FailureReportingMode::QtTest);
        if (attach)
            Attach();
    }
    void Attach()
    {
        // The lambda reads FThresholds at call time rather than copying it, which is why a
        // threshold change shows up only when a row is evaluated again.
        FModel->SetTable(FTable.get(), [this](const TClient *c) { return ClientStatus(c, FThresholds); });
    }

    QStringList Names(int group) const
    {
        QStringList names;
        // Group rows are top level and client rows are their children, so group g is the parent
        // for its names.
        const QModelIndex parent = FModel->index(group, 0);
        for (int r = 0; r < FModel->rowCount(parent); ++r)
            names << FModel->index(r, 0, parent).data().toString();
        return names;
    }
    QStringList Groups() const
    {
        QStringList groups;
        for (int g = 0; g < FModel->rowCount(); ++g)
            groups << FModel->index(g, 0).data().toString();
        return groups;
    }
    QStringList Flat() const
    {
        QStringList rows;
        for (int r = 0; r < FFlat->rowCount(); ++r) {
            const QModelIndex i = FFlat->index(r, 0);
            // Group headers are marked by IsGroupRole and written in brackets, which makes the
            // expected lists show where each group starts.
            rows << (i.data(TClientListModel::IsGroupRole).toBool() ? u"["_qs + i.data().toString() + u']'
                                                                    : i.data().toString());
        }
        return rows;
    }
    int Icon(const TClient *record) const
    {
        // IndexOf maps a table record to its row in the tree, and the icon is read through its
        // role.
        return FModel->IndexOf(record).data(TClientListModel::StatusIconRole).toInt();
    }
    int BallOf(const TClient *record) const
    {
        return FModel->IndexOf(record).data(TClientListModel::BallRole).toInt();
    }

private slots:
    void initTestCase()
    {
        // Sorting and date text depend on the default locale, so it is fixed here.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanup()
    {
        // Teardown runs in reverse order of construction, so each tester and the proxy go before
        // the model they watch, and the model goes before its table.
        FFlatTester.reset();
        FFlat.reset();
        FTester.reset();
        FModel.reset();
        FTable.reset();
        FThresholds = TThresholds();
    }

    void columnsAndHeaders()
    {
        Make();
        QCOMPARE(FModel->columnCount(), 3);
        QCOMPARE(FModel->headerData(0, Qt::Horizontal).toString(), u"Client name"_qs);
        QCOMPARE(FModel->headerData(1, Qt::Horizontal).toString(), u"First seen on-line"_qs);
        QCOMPARE(FModel->headerData(2, Qt::Horizontal).toString(), u"Last seen on-line"_qs);
        TClient c = C(u"pc"_qs, u"g"_qs);
        TryEncodeDateTime(TCalendarFields{2025, 3, 4, 5, 6, 7, 0}, &c.FirstSeen);
        TryEncodeDateTime(TCalendarFields{2025, 3, 5, 0, 0, 0, 0}, &c.LastSeen);
        const TClient *r = FTable->AddClient(c, false);
        const QModelIndex row = FModel->IndexOf(r);
        // Column 1 shows the time as DateTimeText gives it. Column 2 holds a time of midnight and
        // is compared with the locale's short date.
        QCOMPARE(row.siblingAtColumn(1).data().toString(), DateTimeText(c.FirstSeen));
        QCOMPARE(row.siblingAtColumn(2).data().toString(), QLocale().toString(QDate(2025, 3, 5), QLocale::ShortFormat));
        QCOMPARE(FModel->Record(row.siblingAtColumn(2)), r);
        QCOMPARE(row.data(TClientListModel::RecordRole).value<quintptr>(), quintptr(r));
        // Row 0 at the top level is a group header, which cannot be selected. Client rows can be
        // selected but not edited.
        QVERIFY(!(FModel->flags(FModel->index(0, 0)) & Qt::ItemIsSelectable)); // a group row
        QVERIFY(FModel->flags(row) & Qt::ItemIsSelectable);
        QVERIFY(!(FModel->flags(row) & Qt::ItemIsEditable));
    }

    void groupsInOrderOfCreationNeverRemoved()
    {
        Make();
        FTable->AddClient(C(u"b"_qs, u"office"_qs), true);
        FTable->AddClient(C(u"a"_qs, u"home"_qs), true);
        FTable->AddClient(C(u"c"_qs, u"office"_qs), true);
        FTable->AddClient(C(u"d"_qs, u"Office"_qs), false); // exact header text: a group of its own
        // Groups keep the order in which they were first seen, not alphabetical order, and names
        // differing only in case make separate groups.
        QCOMPARE(Groups(), QStringList({u"office"_qs, u"home"_qs, u"Office"_qs}));
        QCOMPARE(Names(0), QStringList({u"b"_qs, u"c"_qs}));
        QCOMPARE(FModel->ClientCount(), 4);

        QVERIFY(FTable->RemoveClient(u"a"_qs, u"home"_qs));
        // The group "home" stays after its only client is removed, now empty, and its row does not
        // move.
        QCOMPARE(Groups(), QStringList({u"office"_qs, u"home"_qs, u"Office"_qs}));
        QCOMPARE(Names(1), QStringList());
        FTable->AddClient(C(u"e"_qs, u"home"_qs), true);
        QCOMPARE(Names(1), QStringList({u"e"_qs}));
        QCOMPARE(FModel->GroupCount(), 3);

        // Clearing the table (as loading the store does) keeps the groups too.
        FTable->ClearClients();
        QCOMPARE(FModel->ClientCount(), 0);
        QCOMPARE(Groups(), QStringList({u"office"_qs, u"home"_qs, u"Office"_qs}));
        // With no clients the flat list holds only the three headers.
        QCOMPARE(Flat(), QStringList({u"[office]"_qs, u"[home]"_qs, u"[Office]"_qs}));
    }

    void sameNameInTwoGroups()
    {
        Make();
        const TClient *a = FTable->AddClient(C(u"pc1"_qs, u"a"_qs), true);
        const TClient *b = FTable->AddClient(C(u"pc1"_qs, u"b"_qs), true);
        QCOMPARE(FModel->ClientCount(), 2);
        QCOMPARE(FModel->IndexOf(a).parent().row(), 0);
        QCOMPARE(FModel->IndexOf(b).parent().row(), 1);
        QVERIFY(FModel->ListOrderLess(FModel->IndexOf(a), FModel->IndexOf(b))); // equal names: by arrival
        QVERIFY(FTable->RemoveClient(u"pc1"_qs, u"a"_qs));
        QCOMPARE(FModel->ClientCount(), 1);
        QCOMPARE(FModel->Record(FModel->IndexOf(b)), b);
        // Group "a" is empty but still listed, and "pc1" sits under "b".
        QCOMPARE(Flat(), QStringList({u"[a]"_qs, u"[b]"_qs, u"pc1"_qs}));
    }

    void sortedByNameLocaleAwareCaseSensitive()
    {
        Make();
        for (const char *name : {"delta", "Alpha", "pc9", "charlie", "\xc3\xa9" "cole", "bravo", "alpha", "pc10", "echo"})
            FTable->AddClient(C(QString::fromUtf8(name), u"g"_qs), true);
        // Case matters (small before capital) and accents sort with their letter.
        QCOMPARE(Names(0), QStringList({u"alpha"_qs, u"Alpha"_qs, u"bravo"_qs, u"charlie"_qs, u"delta"_qs,
                                        u"echo"_qs, QString::fromUtf8("\xc3\xa9" "cole"), u"pc10"_qs, u"pc9"_qs}));
        // The list's own order runs across groups.
        const TClient *zz = FTable->AddClient(C(u"aaa"_qs, u"other"_qs), true);
        const TClient *alpha = FModel->Record(FModel->index(0, 0, FModel->index(0, 0)));
        // "aaa" in the second group orders before "alpha" in the first. ListOrderLess compares
        // names first and does not order by group.
        QVERIFY(FModel->ListOrderLess(FModel->IndexOf(zz), FModel->IndexOf(alpha)));
    }

    void sortingSwitchedOffWhileLoading()
    {
        Make();
        FModel->SetSortingEnabled(false);
        for (const char *name : {"zulu", "yankee", "xray"})
            FTable->AddClient(C(QLatin1StringView(name), u"g"_qs, AliveTimedOut), false);
        // With sorting off, rows stay in the order they were added.
        QCOMPARE(Names(0), QStringList({u"zulu"_qs, u"yankee"_qs, u"xray"_qs}));
        const QPersistentModelIndex zulu = FModel->index(0, 1, FModel->index(0, 0));
        const QPersistentModelIndex flatZulu = FFlat->index(1, 0);
        QSignalSpy layout(FModel.get(), &QAbstractItemModel::layoutChanged);
        // Turning sorting on sorts once and emits one layoutChanged, and persistent indexes follow
        // their rows.
        FModel->SetSortingEnabled(true);
        QCOMPARE(layout.size(), 1);
        QCOMPARE(Names(0), QStringList({u"xray"_qs, u"yankee"_qs, u"zulu"_qs}));
        // zulu moves from row 0 to row 2 and keeps column 1.
        QCOMPARE(zulu.row(), 2);
        QCOMPARE(zulu.column(), 1);
        // In the flat list the header takes row 0, so zulu's row 2 under its group becomes flat
        // row 3.
        QCOMPARE(flatZulu.row(), 3);
        QCOMPARE(flatZulu.data().toString(), u"zulu"_qs);
        FModel->SetSortingEnabled(true); // already on: no second sort
        QCOMPARE(layout.size(), 1);
    }

    void attachToFilledTable()
    {
        Make(false);
        // Records go in from pc0999 down to pc0000 before the model is attached, so attaching must
        // build every row at once. Numbers divisible by 3 go to "three".
        for (int i = 999; i >= 0; --i)
            FTable->AddClient(C(u"pc%1"_qs.arg(i, 4, 10, QChar(u'0')), i % 3 ? u"odd"_qs : u"three"_qs, AliveTimedOut), false);
        Attach();
        QCOMPARE(FModel->ClientCount(), 1000);
        QCOMPARE(Groups(), QStringList({u"three"_qs, u"odd"_qs})); // pc0999 came first
        const QStringList odd = Names(1);
        // Of 0 to 999, 334 numbers are divisible by 3, which leaves 666 in "odd", sorted despite
        // the reversed adding order.
        QCOMPARE(odd.size(), 666);
        QVERIFY(std::is_sorted(odd.begin(), odd.end()));
        QCOMPARE(Icon(FTable->At(0)), int(TClientListModel::IconTimedOut));
        // 1000 client rows plus 2 group headers make 1002 flat rows.
        QCOMPARE(FFlat->rowCount(), 1002);
    }

    void captionChangeMovesTheRow()
    {
        Make();
        for (const char *name : {"b", "d", "f"})
            FTable->AddClient(C(QLatin1StringView(name), u"g"_qs), true);
        const QPersistentModelIndex f = FModel->IndexOf(FTable->At(2));
        QSignalSpy moved(FModel.get(), &QAbstractItemModel::rowsMoved);
        // A report changes no caption: nothing moves.
        FTable->UpdateClient(C(u"d"_qs, u"g"_qs));
        QCOMPARE(moved.size(), 0);
        // The record's caption changed (the table tells its observers).
        FTable->At(2)->Name = u"a"_qs;
        emit FTable->ClientUpdated(2);
        // Renaming "f" to "a" moves its row with one rowsMoved, not a reset.
        QCOMPARE(moved.size(), 1);
        QCOMPARE(Names(0), QStringList({u"a"_qs, u"b"_qs, u"d"_qs}));
        // The persistent index taken before the move follows the record to row 0.
        QCOMPARE(f.row(), 0);
        QCOMPARE(Flat(), QStringList({u"[g]"_qs, u"a"_qs, u"b"_qs, u"d"_qs}));
        // At() uses table order, not list order, so At(0) is still "b". Renamed "e", it moves to
        // the end.
        FTable->At(0)->Name = u"e"_qs;
        emit FTable->ClientUpdated(0);
        QCOMPARE(Names(0), QStringList({u"a"_qs, u"d"_qs, u"e"_qs}));
    }

    void statusIconFollowsAlive_data()
    {
        QTest::addColumn<int>("alive");
        QTest::addColumn<int>("icon");
        QTest::newRow("timed out") << 0 << int(TClientListModel::IconTimedOut);
        QTest::newRow("on-line") << 1 << int(TClientListModel::IconOnline);
        QTest::newRow("settled: none on add") << 2 << int(TClientListModel::IconNone);
        QTest::newRow("warning") << 3 << int(TClientListModel::IconWarning);
        QTest::newRow("unknown") << 9 << int(TClientListModel::IconNone);
    }
    void statusIconFollowsAlive()
    {
        QFETCH(int, alive);
        QFETCH(int, icon);
        Make();
        const TClient *r = FTable->AddClient(C(u"pc"_qs, u"g"_qs, uint8_t(alive)), true);
        QCOMPARE(Icon(r), icon);
        // StatusIcon on the record agrees with the value the role returns.
        QCOMPARE(FModel->StatusIcon(r), icon);
        // An update to settled keeps whatever icon the row had.
        FTable->UpdateClient(C(u"pc"_qs, u"g"_qs, AliveSettled));
        // An update to settled never overwrites the icon, whatever it was.
        QCOMPARE(Icon(r), icon);
        FTable->UpdateClient(C(u"pc"_qs, u"g"_qs, AliveWarning));
        QCOMPARE(Icon(r), int(TClientListModel::IconWarning));
    }

    void tickTurnsIconsByLiveness()
    {
        Make();
        TClient *online = FTable->AddClient(C(u"a"_qs, u"g"_qs, AliveOnline), true);
        TClient *settledByUpdate = FTable->AddClient(C(u"b"_qs, u"g"_qs, AliveWarning), true);
        const TClient *timedOut = FTable->AddClient(C(u"c"_qs, u"g"_qs, AliveTimedOut), true);
        // b's record is now settled while its row still shows the warning icon.
        FTable->UpdateClient(C(u"b"_qs, u"g"_qs, AliveSettled));
        QCOMPARE(Icon(settledByUpdate), int(TClientListModel::IconWarning));

        QSignalSpy changed(FModel.get(), &QAbstractItemModel::dataChanged);
        // A tick turns the warning row into the settled icon. The online row keeps its icon while
        // its record stays online, and the timed-out row keeps its icon.
        FModel->TickIcons();
        QCOMPARE(Icon(online), int(TClientListModel::IconOnline));
        QCOMPARE(Icon(settledByUpdate), int(TClientListModel::IconSettled));
        QCOMPARE(Icon(timedOut), int(TClientListModel::IconTimedOut));
        // The signal names only StatusIconRole, so views need not refresh any other data of the
        // row.
        QCOMPARE(changed.size(), 1); // only the row that changed
        QCOMPARE(changed[0][2].value<QList<int>>(), QList<int>{TClientListModel::StatusIconRole});
        online->Alive = AliveSettled; // what the hub's settle tick does
        FModel->TickIcons();
        QCOMPARE(Icon(online), int(TClientListModel::IconSettled));
        changed.clear();
        FModel->TickIcons(); // idle: nothing signalled
        QCOMPARE(changed.size(), 0);
    }

    void ballsFromClientStatus()
    {
        Make();
        TClient busy = C(u"busy"_qs, u"g"_qs);
        busy.Memory.PhysicalTotal = 100;
        busy.Memory.PhysicalAvail = 5; // 95 %
        const TClient *r = FTable->AddClient(busy, true);
        const TClient *bare = FTable->AddClient(C(u"bare"_qs, u"g"_qs), true);
        // With default thresholds nothing is checked, so both rows show -1.
        QCOMPARE(BallOf(r), -1); // nothing monitored
        QCOMPARE(BallOf(bare), -1);

        FThresholds.MemoryCheck = true;
        QCOMPARE(BallOf(r), -1); // a threshold change alone changes no ball
        QSignalSpy changed(FModel.get(), &QAbstractItemModel::dataChanged);
        // Refreshing evaluates every row with the new thresholds: 95 % memory in use gives high,
        // and the bare record without memory figures gives no data.
        FModel->RefreshStatusImages();
        QCOMPARE(BallOf(r), int(StatusHigh));
        QCOMPARE(BallOf(bare), int(StatusNoData));
        QCOMPARE(changed.size(), 1); // both rows of the group in one signal
        QCOMPARE(changed[0][0].value<QModelIndex>().row(), 0);
        QCOMPARE(changed[0][1].value<QModelIndex>().row(), 1);
        QCOMPARE(changed[0][2].value<QList<int>>(), QList<int>{TClientListModel::BallRole});
        // The ball is only evaluated again on the next report. With the high threshold raised to
        // 96, the same 95 % gives medium.
        FThresholds.MemoryHTrack = 96;
        FTable->UpdateClient(busy); // a report evaluates its row again
        QCOMPARE(BallOf(r), int(StatusMedium));
        QCOMPARE(BallOf(bare), int(StatusNoData));
    }

    void updatesSignalRowsNotResets()
    {
        Make();
        for (int i = 0; i < 50; ++i)
            FTable->AddClient(C(u"pc%1"_qs.arg(i), u"g%1"_qs.arg(i % 4)), true);
        QSignalSpy reset(FModel.get(), &QAbstractItemModel::modelReset);
        QSignalSpy layout(FModel.get(), &QAbstractItemModel::layoutChanged);
        QSignalSpy changed(FModel.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy clientChanged(FModel.get(), &TClientListModel::ClientChanged);
        // An update of one client changes only its own row, with no reset and no layout change.
        FTable->UpdateClient(C(u"pc17"_qs, u"g1"_qs));
        QCOMPARE(reset.size(), 0);
        QCOMPARE(layout.size(), 0);
        QCOMPARE(changed.size(), 1);
        const QModelIndex tl = changed[0][0].value<QModelIndex>();
        const QModelIndex br = changed[0][1].value<QModelIndex>();
        QCOMPARE(FModel->Record(tl), FTable->FindClient(u"pc17"_qs, u"g1"_qs));
        // The change spans one row from column 0 to column 2, covering every column of that
        // client.
        QCOMPARE(tl.row(), br.row());
        QCOMPARE(br.column(), 2);
        QCOMPARE(clientChanged.size(), 1);
    }

    void duplicatesFromTheStore()
    {
        Make();
        // A hand-edited store can hold a pair twice: two rows; removal takes the first record.
        const TClient *first = FTable->AddClient(C(u"pc"_qs, u"g"_qs, AliveTimedOut), false);
        const TClient *second = FTable->AddClient(C(u"pc"_qs, u"g"_qs, AliveTimedOut), false);
        QCOMPARE(FModel->ClientCount(), 2);
        // A duplicate pair gets two rows in arrival order instead of being merged.
        QCOMPARE(FModel->IndexOf(first).row(), 0);
        QCOMPARE(FModel->IndexOf(second).row(), 1);
        // Removal takes the first record, so the remaining row maps to the record now at table
        // index 0.
        QVERIFY(FTable->RemoveClient(u"pc"_qs, u"g"_qs));
        QCOMPARE(FModel->ClientCount(), 1);
        QCOMPARE(FModel->Record(FModel->index(0, 0, FModel->index(0, 0))), FTable->At(0));
    }

    void clientCountSignal()
    {
        Make();
        QSignalSpy count(FModel.get(), &TClientListModel::ClientCountChanged);
        FTable->AddClient(C(u"a"_qs, u"g"_qs), true);
        FTable->AddClient(C(u"b"_qs, u"g"_qs), true);
        FTable->UpdateClient(C(u"b"_qs, u"g"_qs));
        FTable->RemoveClient(u"a"_qs, u"g"_qs);
        // Two adds and one remove emit the count. The update does not, since the count stayed the
        // same.
        QCOMPARE(count.size(), 3);
        QCOMPARE(count.last().at(0).toInt(), 1);
        FTable->ClearClients();
        QCOMPARE(count.last().at(0).toInt(), 0);
    }

    void tableGoesAway()
    {
        Make();
        FTable->AddClient(C(u"a"_qs, u"g"_qs), true);
        FTable.reset(); // records released without a clear
        // When the table is destroyed, the model drops all client rows and its table pointer.
        QCOMPARE(FModel->ClientCount(), 0);
        QCOMPARE(FModel->Table(), nullptr);
        // The group row outlives the table, as it outlives clearing.
        QCOMPARE(FModel->GroupCount(), 1);
    }

    void flatListCollapsesGroups()
    {
        Make();
        FTable->AddClient(C(u"b"_qs, u"one"_qs), true);
        FTable->AddClient(C(u"a"_qs, u"one"_qs), true);
        FTable->AddClient(C(u"c"_qs, u"two"_qs), true);
        QCOMPARE(Flat(), QStringList({u"[one]"_qs, u"a"_qs, u"b"_qs, u"[two]"_qs, u"c"_qs}));
        // Collapsing group 0 hides its client rows but keeps its header.
        FFlat->SetCollapsed(0, true);
        QCOMPARE(Flat(), QStringList({u"[one]"_qs, u"[two]"_qs, u"c"_qs}));
        // Changes inside a collapsed group are not shown until it opens.
        FTable->AddClient(C(u"0"_qs, u"one"_qs), true);
        FTable->AddClient(C(u"d"_qs, u"two"_qs), true);
        QCOMPARE(Flat(), QStringList({u"[one]"_qs, u"[two]"_qs, u"c"_qs, u"d"_qs}));
        // A row inside a collapsed group has no flat index, so mapFromSource returns an invalid
        // one.
        QVERIFY(!FFlat->mapFromSource(FModel->IndexOf(FTable->At(0))).isValid());
        FFlat->SetCollapsed(0, false);
        QCOMPARE(Flat(), QStringList({u"[one]"_qs, u"0"_qs, u"a"_qs, u"b"_qs, u"[two]"_qs, u"c"_qs, u"d"_qs}));
        // A row's change reaches the flat list at its flat row.
        QSignalSpy changed(FFlat.get(), &QAbstractItemModel::dataChanged);
        FTable->UpdateClient(C(u"c"_qs, u"two"_qs));
        QCOMPARE(changed.size(), 1);
        // "c" is at flat row 5: header one, 0, a, b, then header two at row 4.
        QCOMPARE(changed[0][0].value<QModelIndex>().row(), 5);
        // Mapping both ways.
        const QModelIndex flatB = FFlat->index(3, 0);
        QCOMPARE(FModel->Record(FFlat->mapToSource(flatB)), FTable->FindClient(u"b"_qs, u"one"_qs));
        // Group row 1 in the tree is the "two" header at flat row 4.
        QCOMPARE(FFlat->mapFromSource(FModel->index(1, 0)).row(), 4);
    }
};

QTEST_GUILESS_MAIN(TestClientListModel)
#include "tst_clientlistmodel.moc"
