/*
 * Exercises the client list view and its details view with Qt Test. Each test builds a hub on a
 * fresh temporary data folder, adds clients to the hub's table, then checks the list's styles,
 * selection, status ticks, deletion, packet size box, background picture and details layout.
 * Message boxes go through a hook that records each request into a shared list and returns a
 * preset answer, so tests read what would have been shown without waiting for a user. init resets
 * the folder, the recorded boxes and the answer before each test. cleanup destroys details, view,
 * hub and folder in that order, so the view is gone before the hub it points at.
 */
#include "app/hub.h"
#include "clients/clienttable.h"
#include "desktop/taskmessage.h"
#include "monitor/clientlistmodel.h"
#include "monitor/clientlistview.h"
#include "monitor/clientviews.h"
#include "monitor/detailsview.h"
#include "monitor/flatgroupmodel.h"
#include "storage/builtintexts.h"
#include "storage/clientstore.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// One recorded message box: the texts, icon and buttons the hook was asked to show, kept so a test
// can compare them after the call.
struct TBox {
    QString Title, Main, Second;
    int Icon = 0, Buttons = 0;
};
// Every box requested since init cleared it, in order; tests check its size to prove exactly one
// box appeared.
QList<TBox> Boxes;
// The result the hook hands back to the caller; init resets it to Yes, and the deletion rows set
// No, Cancel or None to take the other branches.
int Answer = TaskResultYes;

// Replaces the real message box once initTestCase installs it: records the request and returns
// Answer at once, with no event loop of its own.
int Hooked(const QString &title, const QString &mainText, const QString &secondText, int icon, int buttons)
{
    Boxes.append(TBox{title, mainText, secondText, icon, buttons});
    return Answer;
}

// Builds a bare client with only name, group and alive state set; name and group are the pair
// FindClient, UpdateClient and RemoveClient use below to find a record.
TClient C(const QString &name, const QString &group, uint8_t alive = AliveOnline)
{
    TClient c;
    c.Name = name;
    c.Group = group;
    c.Alive = alive;
    return c;
}

// Returns the whole file, or an empty array when it cannot be opened, so a missing store compares
// as empty instead of failing the test.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Lets QSignalSpy keep, and QVariant::value return, the const TClient pointer that DetailsChanged
// carries; initTestCase also registers it at run time.
Q_DECLARE_METATYPE(const TClient *)

class TestClientListView : public QObject
{
    Q_OBJECT

    QTemporaryDir FConfig;
    // Recreated in init for each test, so every hub starts on an empty data folder.
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<THub> FHub;
    std::unique_ptr<TClientListView> FView;
    std::unique_ptr<TDetailsView> FDetails;

    // The data folder with a trailing slash, the form Initialise is given.
    QString Folder() const { return FDir->path() + u'/'; }

    // A hub on a fresh data folder and the list over it, the details view
    // following the list as the window wires them.
    TClientListView &Make()
    {
        // The hub is initialised before the view is built, so the view starts on a loaded table;
        // viewCreatedBeforeTheStoreIsLoaded covers the other order by calling MakeView directly.
        FHub = std::make_unique<THub>();
        FHub->Initialise(Folder(), false);
        return MakeView();
    }
    TClientListView &MakeView()
    {
        // Replacing FView destroys any earlier view; the view keeps the raw hub pointer, so the
        // hub must outlive it, which cleanup's order keeps.
        FView = std::make_unique<TClientListView>(FHub.get());
        FDetails = std::make_unique<TDetailsView>();
        // A null client means nothing is selected, so the details are cleared; the thresholds are
        // read at each emission, so a change to them shows on the next one.
        connect(FView.get(), &TClientListView::DetailsChanged, FDetails.get(), [this](const TClient *c) {
            if (c)
                FDetails->ShowClientDetails(c, FHub->Thresholds);
            else
                FDetails->ClearClientDetails();
        });
        FView->resize(500, 400);
        return *FView;
    }
    TClientTable *Table() const { return FHub->ClientList(); }
    // The clients the store file holds, as a restart would load them.
    QStringList StoredNames() const
    {
        // A separate table and store read the file afresh, so the result reflects what is on disk,
        // not what the hub holds in memory.
        TClientTable table;
        TClientStore store(FHub->ClientsFile(), &table);
        store.LoadClients();
        QStringList names;
        for (int i = 0; i < table.Count(); ++i)
            names << table.At(i)->Name;
        return names;
    }
    // Adds through the hub's live table, so the list model and details react as they would to a
    // real client; the returned pointer is the table's own record.
    TClient *Add(const QString &name, const QString &group, uint8_t alive = AliveOnline)
    {
        return Table()->AddClient(C(name, group, alive), true);
    }

    // Selects the rows of these records in the active view, one by one, as
    // Ctrl-clicks would.
    void Select(std::initializer_list<const TClient *> records,
                QItemSelectionModel::SelectionFlags how = QItemSelectionModel::Select)
    {
        QAbstractItemView *view = FView->ActiveView();
        for (const TClient *r : records) {
            QModelIndex i = FView->Model()->IndexOf(r);
            // Indexes from the tree model belong to the report; the flowing styles show the flat
            // model, so the index is mapped across first.
            if (view == FView->FlowView())
                i = FView->FlatModel()->mapFromSource(i);
            // setCurrentIndex with Select adds the row and moves the current index without
            // dropping earlier rows; Rows widens it to the whole row, and Deselect drops just this
            // one.
            view->selectionModel()->setCurrentIndex(i, how | QItemSelectionModel::Rows);
        }
    }
    void Deselect(const TClient *r)
    {
        Select({r}, QItemSelectionModel::Deselect);
    }
    QString DetailsName() const
    {
        // The details show the selected client by its seen times and address; name them by address.
        return FDetails->LineCount() ? FDetails->Lines().first().Caption : QString();
    }

private slots:
    void initTestCase()
    {
        // Points the configuration folder at a temporary one, so settings the views read or write
        // do not touch the user's own.
        qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
        // Fixes the locale so the captions and numbers compared below come out in US English on
        // any machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // From here on each task message goes to Hooked instead of a real box.
        SetTaskMessageHook(Hooked);
        qRegisterMetaType<const TClient *>();
    }
    void init()
    {
        // A new temporary folder per test; cleanup deleted the previous one.
        FDir = std::make_unique<QTemporaryDir>();
        Boxes.clear();
        Answer = TaskResultYes;
    }
    void cleanup()
    {
        // Details and view go before the hub, since the view holds the hub pointer and the details
        // lambda reads FHub; the folder goes last, after the hub that uses it.
        FDetails.reset();
        FView.reset();
        FHub.reset();
        FDir.reset();
    }

    void reportStyleLayout()
    {
        TClientListView &v = Make();
        // Style 3 is the report and the default: a tree view with fixed column widths, headers
        // that cannot be clicked, no editing and whole-row extended selection.
        QCOMPARE(v.ViewStyle(), 3);
        QTreeView *report = v.ReportView();
        QCOMPARE(v.ActiveView(), report);
        QCOMPARE(report->header()->sectionSize(0), 120);
        QCOMPARE(report->header()->sectionSize(1), 150);
        QCOMPARE(report->header()->sectionSize(2), 150);
        QVERIFY(!report->header()->sectionsClickable());
        QCOMPARE(report->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(report->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(report->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(report->focusPolicy(), Qt::ClickFocus);
        Add(u"a"_qs, u"g"_qs);
        Add(u"b"_qs, u"h"_qs);
        // Groups span the row and start open.
        QVERIFY(report->isFirstColumnSpanned(0, {}));
        QVERIFY(report->isFirstColumnSpanned(1, {}));
        // index(1, 0) on the top level is the second group, checked to start expanded.
        QVERIFY(report->isExpanded(v.Model()->index(1, 0)));
    }

    void styles()
    {
        TClientListView &v = Make();
        const TClient *a = Add(u"a"_qs, u"g"_qs);
        Select({a});
        // Toggling from the report gives style 1, shown in the flow view, and the selected client
        // carries over both ways.
        v.ToggleStyle();
        QCOMPARE(v.ViewStyle(), 1);
        QCOMPARE(v.ActiveView(), v.FlowView());
        QCOMPARE(v.FirstSelectedClient(), a); // the selection follows the style
        QCOMPARE(v.SelectedCount(), 1);
        v.ToggleStyle();
        QCOMPARE(v.ViewStyle(), 3);
        QCOMPARE(v.FirstSelectedClient(), a);

        v.SetViewStyle(0); // icons only from the stored value; one click gives report
        QCOMPARE(v.ViewStyle(), 0);
        v.ToggleStyle();
        QCOMPARE(v.ViewStyle(), 3);
        // Style 2 is a flowing style laid out top to bottom; toggling from it also returns to the
        // report.
        v.SetViewStyle(2);
        QCOMPARE(v.FlowView()->flow(), QListView::TopToBottom);
        v.ToggleStyle();
        QCOMPARE(v.ViewStyle(), 3);
        // Any value outside 0 to 3 falls back to the report, even when a flowing style was active
        // just before.
        for (int invalid : {-1, 4, 255}) {
            v.SetViewStyle(1);
            v.SetViewStyle(invalid);
            QCOMPARE(v.ViewStyle(), 3);
        }
    }

    void groupsInEveryStyle()
    {
        TClientListView &v = Make();
        Add(u"b"_qs, u"office"_qs);
        Add(u"a"_qs, u"home"_qs);
        Add(u"c"_qs, u"office"_qs);
        // The flow view shows TFlatGroupModel, each group row followed by its clients; office
        // comes before home, the order the groups were first added, while b and c are in name
        // order.
        v.SetViewStyle(1);
        TFlatGroupModel *flat = v.FlatModel();
        QCOMPARE(v.FlowView()->model(), flat);
        QStringList rows;
        for (int r = 0; r < flat->rowCount(); ++r)
            rows << flat->index(r, 0).data().toString();
        QCOMPARE(rows, QStringList({u"office"_qs, u"b"_qs, u"c"_qs, u"home"_qs, u"a"_qs}));
        // A collapsed group in the report is collapsed in the other styles too.
        v.ReportView()->collapse(v.Model()->index(0, 0));
        // With office collapsed only its group row stays, then home and a: 3 rows instead of 5.
        QCOMPARE(flat->rowCount(), 3);
    }

    void viewCreatedBeforeTheStoreIsLoaded()
    {
        // The window creates the list before the hub loads the stored clients.
        {
            // A first hub writes three clients to the store and closes, so the next hub on the
            // same folder loads them.
            THub first;
            first.Initialise(Folder(), false);
            for (const char *name : {"zeta", "alpha", "mid"})
                first.ClientList()->AddClient(C(QLatin1StringView(name), u"g"_qs), true);
            first.Close();
        }
        FHub = std::make_unique<THub>();
        TClientListView &v = MakeView();
        QSignalSpy count(&v, &TClientListView::ClientCountChanged);
        // Sorting is off while the hub loads and on afterwards; the rows still end in name order,
        // alpha first and zeta third, though they were added zeta, alpha, mid.
        v.SetSortingEnabled(false);
        FHub->Initialise(Folder(), false);
        v.SetViewStyle(3);
        v.SetSortingEnabled(true);
        QCOMPARE(v.RowCount(), 3);
        QVERIFY(!count.isEmpty());
        QCOMPARE(count.last().at(0).toInt(), 3);
        const QModelIndex group = v.Model()->index(0, 0);
        QCOMPARE(v.Model()->index(0, 0, group).data().toString(), u"alpha"_qs);
        QCOMPARE(v.Model()->index(2, 0, group).data().toString(), u"zeta"_qs);
        // Restored clients start timed out.
        QCOMPARE(v.Model()->index(0, 0, group).data(TClientListModel::StatusIconRole).toInt(),
                 int(TClientListModel::IconTimedOut));
        // Tick returns the number of clients counted on-line; all three restored clients are timed
        // out, so it is 0.
        QCOMPARE(v.Tick(), 0);
        // The count is told again when the list is shown, for whoever connected late.
        count.clear();
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        // Showing the list sends exactly one more emission, again carrying 3.
        QCOMPARE(count.size(), 1);
        QCOMPARE(count.last().at(0).toInt(), 3);
    }

    void tickSettlesOnTheSecondTick()
    {
        TClientListView &v = Make();
        TClient *fresh = Add(u"fresh"_qs, u"g"_qs);
        Add(u"gone"_qs, u"g"_qs, AliveTimedOut);
        Add(u"late"_qs, u"g"_qs, AliveWarning);
        // A newly added on-line client shows the on-line icon until two ticks settle it.
        QCOMPARE(v.Model()->StatusIcon(fresh), int(TClientListModel::IconOnline));
        QCOMPARE(v.Tick(), 2); // the warning client counts as on-line
        // The first tick already sets the record to AliveSettled but leaves the icon; only the
        // second tick shows the settled icon.
        QCOMPARE(fresh->Alive, AliveSettled);
        QCOMPARE(v.Model()->StatusIcon(fresh), int(TClientListModel::IconOnline)); // still amber
        QCOMPARE(v.Tick(), 2);
        QCOMPARE(v.Model()->StatusIcon(fresh), int(TClientListModel::IconSettled));
        // A report of a warning client makes it amber again; two ticks later green.
        TClient *late = Table()->FindClient(u"late"_qs, u"g"_qs);
        // UpdateClient finds the record by name and group and puts it back on-line, restarting the
        // two-tick cycle.
        Table()->UpdateClient(C(u"late"_qs, u"g"_qs, AliveOnline));
        QCOMPARE(v.Model()->StatusIcon(late), int(TClientListModel::IconOnline));
        v.Tick();
        v.Tick();
        QCOMPARE(v.Model()->StatusIcon(late), int(TClientListModel::IconSettled));
    }

    void detailsOfTheFirstSelectedRowInListOrder()
    {
        TClientListView &v = Make();
        QSignalSpy details(&v, &TClientListView::DetailsChanged);
        TClient *b = Add(u"bravo"_qs, u"one"_qs);
        TClient *a = Add(u"alpha"_qs, u"two"_qs); // another group, but first by name
        TClient *c = Add(u"charlie"_qs, u"one"_qs);
        for (TClient *r : {a, b, c})
            r->ClientIp = u"203.0.113."_qs + QString::number(r->Name.size());
        // Lets any queued details update run, so the check proves none was sent while nothing is
        // selected.
        QCoreApplication::processEvents();
        QCOMPARE(details.size(), 0); // nothing selected: nothing to show

        Select({b});
        QCOMPARE(details.size(), 0); // coalesced to the end of the turn
        // QTRY_COMPARE spins the event loop until the deferred emission arrives.
        QTRY_COMPARE(details.size(), 1);
        QCOMPARE(details.last().at(0).value<const TClient *>(), b);
        QCOMPARE(FDetails->Lines().first().Caption, u"Internet IP: 203.0.113.5"_qs);

        Select({c}); // Ctrl-click below: still the first selected
        QTRY_COMPARE(details.size(), 2);
        QCOMPARE(details.last().at(0).value<const TClient *>(), b);
        Select({a}); // above, in the list's own order (another group on screen)
        QTRY_COMPARE(details.size(), 3);
        QCOMPARE(details.last().at(0).value<const TClient *>(), a);
        QCOMPARE(v.FirstSelectedClient(), a);

        // Unselecting any row empties the details, even with others selected.
        Deselect(c);
        QTRY_COMPARE(details.size(), 4);
        QCOMPARE(details.last().at(0).value<const TClient *>(), nullptr);
        QCOMPARE(FDetails->LineCount(), 0);

        // Every change of any client shows the first selected row again, once per turn.
        for (int i = 0; i < 100; ++i)
            Table()->UpdateClient(C(u"charlie"_qs, u"one"_qs));
        // A hundred updates and one add in the same turn yield a single emission, count 5; the
        // extra processEvents proves no second one follows.
        Add(u"delta"_qs, u"one"_qs);
        QTRY_COMPARE(details.size(), 5);
        QCoreApplication::processEvents();
        QCOMPARE(details.size(), 5);
        QCOMPARE(details.last().at(0).value<const TClient *>(), a);
        // alpha has only an address set besides its seen times, giving three lines.
        QCOMPARE(FDetails->LineCount(), 3);

        // The same in the flowing styles.
        v.SetViewStyle(1);
        QCOMPARE(v.FirstSelectedClient(), a);
        v.FlowView()->selectionModel()->clearSelection();
        Select({c});
        Select({b});
        QTRY_COMPARE(details.last().at(0).value<const TClient *>(), b);
        // SelectedCount gives 4, the number of clients, whatever selectAll marks in the flat
        // model.
        v.FlowView()->selectAll();
        QCOMPARE(v.FirstSelectedClient(), a);
        QCOMPARE(v.SelectedCount(), 4);
    }

    void popupCaptions()
    {
        TClientListView &v = Make();
        const TClient *a = Add(u"a"_qs, u"g"_qs);
        const TClient *b = Add(u"b"_qs, u"g"_qs);
        // Called directly as if the menu were about to open: with nothing selected the delete
        // entry is hidden while packet size stays visible.
        v.PopupMenuPopup();
        QVERIFY(!v.DeleteClientBt()->isVisible());
        QVERIFY(v.PacketSizeBt()->isVisible());
        QCOMPARE(v.PacketSizeBt()->text(), u"Show packet size"_qs);
        Select({a});
        v.PopupMenuPopup();
        QVERIFY(v.DeleteClientBt()->isVisible());
        QCOMPARE(v.DeleteClientBt()->text(), u"Delete this client"_qs);
        Select({b});
        v.PopupMenuPopup();
        // A second selected row switches the caption to the plural form.
        QCOMPARE(v.DeleteClientBt()->text(), u"Delete selected clients"_qs);
        QVERIFY(v.PacketSizeBt()->isVisible());
        QVERIFY(!v.DeleteClientBt()->icon().isNull());
        QVERIFY(!v.PacketSizeBt()->icon().isNull());
    }

    void deletion_data()
    {
        // Each row: how many clients to select, the answer the hook returns, the expected box
        // texts and how many clients remain; only Yes with a selection removes anything.
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("mainText");
        QTest::addColumn<QString>("secondText");
        QTest::addColumn<int>("remaining");
        // With nothing selected an information box with only OK appears and all three clients
        // stay.
        QTest::newRow("nothing selected") << 0 << int(TaskResultYes) << u"Please select a client from the list..."_qs
                                          << QString() << 3;
        QTest::newRow("one, yes") << 1 << int(TaskResultYes) << u"Delete client..."_qs
                                  << u"Are you sure you want to delete \"alpha\"?"_qs << 2;
        QTest::newRow("one, no") << 1 << int(TaskResultNo) << u"Delete client..."_qs
                                 << u"Are you sure you want to delete \"alpha\"?"_qs << 3;
        QTest::newRow("two, yes") << 2 << int(TaskResultYes) << u"Delete clients..."_qs
                                  << u"Are you sure you want to delete 2 clients?"_qs << 1;
        QTest::newRow("two, cancel") << 2 << int(TaskResultCancel) << u"Delete clients..."_qs
                                     << u"Are you sure you want to delete 2 clients?"_qs << 3;
        // TaskResultNone, a box that was never shown, removes nothing, like No or Cancel.
        QTest::newRow("two, box not shown") << 2 << int(TaskResultNone) << u"Delete clients..."_qs
                                            << u"Are you sure you want to delete 2 clients?"_qs << 3;
    }
    void deletion()
    {
        QFETCH(int, selected);
        QFETCH(int, answer);
        QFETCH(QString, mainText);
        QFETCH(QString, secondText);
        QFETCH(int, remaining);
        TClientListView &v = Make();
        TClient *b = Add(u"bravo"_qs, u"g"_qs);
        TClient *a = Add(u"alpha"_qs, u"h"_qs);
        Add(u"charlie"_qs, u"g"_qs);
        // Writes the three clients to the file now, so the section appended below follows a
        // complete store.
        FHub->Store()->FlushNow();
        // bravo is selected only in the two-client rows; alpha is selected in every row with a
        // selection.
        if (selected >= 2)
            Select({b});
        if (selected >= 1)
            Select({a}); // the name comes from the first row in list order
        // Waits until the details show the selection, so the deferred selection handling has run
        // before the delete.
        QTRY_VERIFY(selected == 0 || FDetails->LineCount() > 0);
        // Someone edits the store by hand: only a rewrite of the whole store drops this.
        QFile f(FHub->ClientsFile());
        QVERIFY(f.open(QIODevice::Append));
        // A section the table never loaded; it disappears only if the whole file is rewritten from
        // the table.
        f.write("\n[Client99]\nName=stale\n");
        f.close();
        // Snapshot that the branches removing nothing compare against, proving the file is
        // untouched.
        const QByteArray before = ReadAll(FHub->ClientsFile());

        QSignalSpy count(&v, &TClientListView::ClientCountChanged);
        Answer = answer;
        v.DeleteClientBtClick();
        QCOMPARE(Boxes.size(), 1);
        QCOMPARE(Boxes[0].Title, BuiltIn::MessageCaption());
        QCOMPARE(Boxes[0].Main, mainText);
        QCOMPARE(Boxes[0].Second, secondText);
        // With a selection the box asks a question with Yes, No and Cancel; without one it only
        // informs, with OK.
        QCOMPARE(Boxes[0].Icon, selected ? int(TaskIconQuestion) : int(TaskIconInformation));
        QCOMPARE(Boxes[0].Buttons, selected ? int(TaskYes | TaskNo | TaskCancel) : int(TaskOk));
        QCOMPARE(v.RowCount(), remaining);
        QCOMPARE(Table()->Count(), remaining);
        const QByteArray after = ReadAll(FHub->ClientsFile());
        if (selected && answer == TaskResultYes) {
            QVERIFY(!after.contains("stale")); // rewritten from the table at once
            // One deleted leaves bravo and charlie; two deleted leave only charlie.
            QCOMPARE(StoredNames(), selected < 2 ? QStringList({u"bravo"_qs, u"charlie"_qs}) : QStringList{u"charlie"_qs});
            QVERIFY(!count.isEmpty());
            QCOMPARE(count.last().at(0).toInt(), remaining);
            // The deleted client was the one shown, so the details empty.
            QTRY_COMPARE(FDetails->LineCount(), 0);
        } else {
            QCOMPARE(after, before);
        }
    }

    void yesRewritesTheStoreEvenWhenNothingWasRemoved()
    {
        TClientListView &v = Make();
        const TClient *a = Add(u"alpha"_qs, u"g"_qs);
        FHub->Store()->FlushNow();
        Select({a});
        QFile f(FHub->ClientsFile());
        QVERIFY(f.open(QIODevice::Append));
        f.write("\n[Client99]\nName=stale\n");
        f.close();
        // While the question is open the selected client goes (the box runs its
        // own event loop): Yes finds no record to remove and still rewrites the store.
        static THub *hub = nullptr;
        hub = FHub.get();
        SetTaskMessageHook([](const QString &title, const QString &mainText, const QString &second, int icon,
                              int buttons) {
            Boxes.append(TBox{title, mainText, second, icon, buttons});
            // Removing alpha inside the hook mimics another event arriving while the box is open.
            hub->ClientList()->RemoveClient(u"alpha"_qs, u"g"_qs);
            return int(TaskResultYes);
        });
        v.DeleteClientBtClick();
        // Restores the recording hook so later tests get the plain behaviour.
        SetTaskMessageHook(Hooked);
        QCOMPARE(Boxes.size(), 1);
        QCOMPARE(Boxes[0].Second, u"Are you sure you want to delete \"alpha\"?"_qs);
        QCOMPARE(v.RowCount(), 0);
        // stale being gone proves the store was rewritten although no record was removed.
        QVERIFY(!ReadAll(FHub->ClientsFile()).contains("stale"));
    }

    void deleteLastOfAGroupKeepsTheGroup()
    {
        TClientListView &v = Make();
        const TClient *a = Add(u"pc1"_qs, u"a"_qs);
        Add(u"pc1"_qs, u"b"_qs);
        Select({a});
        v.DeleteClientBtClick();
        QCOMPARE(v.RowCount(), 1);
        QCOMPARE(Table()->FindClient(u"pc1"_qs, u"a"_qs), nullptr);
        QVERIFY(Table()->FindClient(u"pc1"_qs, u"b"_qs));
        // Group a stays as an empty group, so the next client added to it lands under it, giving
        // that group one child row.
        QCOMPARE(v.Model()->GroupCount(), 2);
        Add(u"pc2"_qs, u"a"_qs);
        QCOMPARE(v.Model()->rowCount(v.Model()->index(0, 0)), 1);
    }

    void deleteKey()
    {
        TClientListView &v = Make();
        const TClient *a = Add(u"a"_qs, u"g"_qs);
        // Delete on the report with nothing selected shows the select-a-client box.
        QTest::keyClick(v.ReportView(), Qt::Key_Delete);
        QCOMPARE(Boxes.size(), 1);
        QCOMPARE(Boxes[0].Main, u"Please select a client from the list..."_qs);
        Select({a});
        Answer = TaskResultYes;
        // The selection follows into the flow view, where Delete with the answer Yes removes the
        // client.
        v.SetViewStyle(1);
        QTest::keyClick(v.FlowView(), Qt::Key_Delete);
        QCOMPARE(Boxes.size(), 2);
        QCOMPARE(Boxes[1].Main, u"Delete client..."_qs);
        QCOMPARE(v.RowCount(), 0);
        QTest::keyClick(v.FlowView(), Qt::Key_A); // other keys do nothing here
        QCOMPARE(Boxes.size(), 2);
    }

    void packetSize_data()
    {
        QTest::addColumn<bool>("select");
        // paketSize is the client's data size; the box shows 10 more, as 190 becomes 200, 0
        // becomes 10 and 1014 becomes 1024, while -1 means no report arrived and shows UNKNOWN.
        QTest::addColumn<int>("paketSize");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing selected") << false << 190 << u"Please select a client from the list..."_qs;
        QTest::newRow("never received") << true << -1 << u"Paket size: UNKNOWN"_qs;
        QTest::newRow("190 data bytes") << true << 190 << u"Paket size: 200bytes"_qs;
        QTest::newRow("empty report") << true << 0 << u"Paket size: 10bytes"_qs;
        QTest::newRow("largest") << true << 1014 << u"Paket size: 1024bytes"_qs;
    }
    void packetSize()
    {
        QFETCH(bool, select);
        QFETCH(int, paketSize);
        QFETCH(QString, text);
        TClientListView &v = Make();
        TClient c = C(u"pc"_qs, u"g"_qs);
        c.PaketSize = paketSize;
        const TClient *r = Table()->AddClient(c, true);
        if (select)
            Select({r});
        v.PacketSizeBtClick();
        QCOMPARE(Boxes.size(), 1);
        QCOMPARE(Boxes[0].Title, BuiltIn::MessageCaption());
        QCOMPARE(Boxes[0].Main, text);
        QCOMPARE(Boxes[0].Second, QString());
        QCOMPARE(Boxes[0].Icon, int(TaskIconInformation));
        QCOMPARE(Boxes[0].Buttons, int(TaskOk));
        // The box only informs; the client stays.
        QCOMPARE(v.RowCount(), 1);
    }

    void refreshStatusImages()
    {
        TClientListView &v = Make();
        TClient busy = C(u"busy"_qs, u"g"_qs);
        // 5 free out of 100 total; with MemoryCheck off the fourth details line has ball -1, and
        // after the check is turned on RefreshStatusImages gives the client ball 2.
        busy.Memory.PhysicalTotal = 100;
        busy.Memory.PhysicalAvail = 5;
        const TClient *r = Table()->AddClient(busy, true);
        Select({r});
        QTRY_COMPARE(FDetails->LineCount(), 4);
        QCOMPARE(FDetails->Lines()[3].Ball, -1);
        FHub->Thresholds.MemoryCheck = true;
        QSignalSpy details(&v, &TClientListView::DetailsChanged);
        // Recomputes the balls and, since the selected client's ball changed, sends the details
        // once more.
        v.RefreshStatusImages();
        QCOMPARE(v.Model()->Ball(r), 2);
        QTRY_COMPARE(details.size(), 1);
        QCOMPARE(FDetails->Lines()[3].Ball, 2);
    }

    void watermarkBehindTheRows()
    {
        TClientListView &v = Make();
        Add(u"a"_qs, u"g"_qs);
        v.resize(600, 500);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        v.ApplyListBackground();
        QVERIFY(!v.ReportView()->Watermark().isNull());
        const QImage shot = v.ReportView()->viewport()->grab().toImage();
        const QColor background(248, 249, 252);
        // The top left, below the rows, is plain; the lower right corner holds the picture.
        QCOMPARE(shot.pixelColor(shot.width() / 4, shot.height() / 2), background);
        // Samples a 200-pixel square in the lower right every 4 pixels, 50 by 50 = 2500 points,
        // and requires more than 100 of them to differ from the plain background.
        int marked = 0;
        for (int y = shot.height() - 200; y < shot.height(); y += 4) {
            for (int x = shot.width() - 200; x < shot.width(); x += 4)
                marked += shot.pixelColor(x, y) != background;
        }
        QVERIFY2(marked > 100, qPrintable(QString::number(marked)));
        v.ToggleStyle();
        const QImage flowShot = v.FlowView()->viewport()->grab().toImage();
        // In the flow view at least one of two points near the lower right corner must differ from
        // the background.
        QVERIFY(flowShot.pixelColor(flowShot.width() - 60, flowShot.height() - 60) != background ||
                flowShot.pixelColor(flowShot.width() - 100, flowShot.height() - 100) != background);
    }

    void detailsViewGroups()
    {
        // A details view on its own, fed directly; address plus ProcessorAvr 50 with default
        // thresholds gives four lines in three groups.
        TDetailsView d;
        TClient c = C(u"pc"_qs, u"g"_qs);
        c.ClientIp = u"203.0.113.7"_qs;
        c.ProcessorAvr = 50;
        d.ShowClientDetails(&c, TThresholds());
        QCOMPARE(d.LineCount(), 4);
        // Only the groups that hold lines, in their order, with the lines below them.
        QAbstractItemModel *m = d.View()->model();
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), u"Client information"_qs);
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->index(0, 0).data().toString(), u"Network IP"_qs);
        QCOMPARE(m->index(1, 0).data().toString(), u"Session time"_qs);
        QCOMPARE(m->index(2, 0).data().toString(), u"Processor utilization"_qs);
        // Session time holds two lines, which with one address line and one processor line makes
        // the four.
        QCOMPARE(m->rowCount(m->index(1, 0)), 2);
        QCOMPARE(m->index(0, 0, m->index(2, 0)).data().toString(), u"Average: 50% (30sec.)"_qs);
        QCOMPARE(d.View()->header()->sectionSize(0), 270);
        // A new report of the same shape changes the lines in place: nothing blinks.
        QSignalSpy removed(m, &QAbstractItemModel::rowsRemoved);
        // Selects the processor line so the in-place update can be shown to drop that selection.
        d.View()->selectionModel()->select(m->index(0, 0, m->index(2, 0)), QItemSelectionModel::Select);
        c.ProcessorAvr = 95;
        TThresholds cpu;
        cpu.ProcessorCheck = true;
        // With ProcessorCheck on, 95% gives the last line ball 2; the shape is unchanged, so no
        // rows are removed.
        d.ShowClientDetails(&c, cpu);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(m->index(0, 0, m->index(2, 0)).data().toString(), u"Average: 95% (30sec.)"_qs);
        QCOMPARE(d.Lines().last().Ball, 2);
        QVERIFY(!d.View()->selectionModel()->hasSelection()); // a selected line loses its selection
        // Another shape is built anew.
        c.ProcessorLst = 3;
        d.ShowClientDetails(&c, cpu);
        QCOMPARE(d.LineCount(), 5);
        QCOMPARE(m->rowCount(m->index(2, 0)), 2);
        QCOMPARE(m->index(0, 0, m->index(2, 0)).data().toString(), u"Last: 3%"_qs);
        // A null client empties the view the same way ClearClientDetails does.
        d.ShowClientDetails(nullptr, TThresholds());
        QCOMPARE(d.LineCount(), 0);
        QCOMPARE(m->rowCount(), 0);
        d.ShowClientDetails(&c, TThresholds());
        d.ClearClientDetails();
        QCOMPARE(m->rowCount(), 0);
    }
};


// Creates the application the widgets need and runs each private slot as a test, the _data slots
// feeding their rows.
QTEST_MAIN(TestClientListView)
#include "tst_clientlistview.moc"
