#pragma once

#include <QWidget>

class THub;
class TClientListModel;
struct TClient;

// The client list of the main window: one row per client of the hub's table,
// grouped by client group, sorted by name, with a status icon for liveness
// and a coloured ball for the resource state. Four view styles (0 icons,
// 1 small icons, 2 list, 3 report), each showing the groups with their headers.
// Deleting clients and showing a client's packet size are its own commands
// (popup menu and Delete key); every message box goes through TaskMessage.
class TClientListView : public QWidget
{
    Q_OBJECT

public:
    TClientListView(THub *hub, QWidget *parent = nullptr);
    ~TClientListView() override;

    int ViewStyle() const;
    // 0..3; any other value falls back to report (3).
    void SetViewStyle(int style);
    // StyleBtClick: report becomes small icons, every other style report.
    void ToggleStyle();
    // Puts the watermark picture behind the list (the window calls it on show).
    void ApplyListBackground();

    // Sorting off while many clients are loaded; switching it on sorts once.
    void SetSortingEnabled(bool on);

    // The one-second display tick: each row's status icon follows its
    // client's liveness (a fresh report's amber icon turns green on the second
    // tick), on-line clients become settled, and the result is the number of
    // rows whose client is not timed out.
    int Tick();
    // "Update display": every row's ball evaluated again, then the details.
    void RefreshStatusImages();

    int RowCount() const;
    // The record of the first selected row in the list's own (name) order;
    // null when nothing is selected.
    const TClient *FirstSelectedClient() const;
    TClientListModel *Model() const;

    // The popup menu's commands, also reachable for tests.
    void DeleteClientBtClick();
    void PacketSizeBtClick();

signals:
    // The number of rows changed (ClientsLabel).
    void ClientCountChanged(int count);
    // The details view should show this client again (null: clear it).
    // Rebuilds requested by many reports in one event-loop turn are coalesced.
    void DetailsChanged(const TClient *client);
};
