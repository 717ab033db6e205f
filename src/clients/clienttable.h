#pragma once

#include "clients/client.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// The client table (the hub's ClientList): owns one TClient per client in the
// order the clients were added, and tells its observers what changed so that
// a list model can keep one row per record. Look-ups by name and group use a
// hash index and cost the same for any number of clients.
//
// Identity is the pair (Name, Group), compared exactly: case-sensitive, no
// trimming. Records restored from a hand-edited store may share a pair; the
// look-ups then give the first of them in table order.
//
// Record pointers stay valid until the record is removed or the table cleared.
// Everything runs on the thread that owns the table.
class TClientTable : public QObject
{
    Q_OBJECT

public:
    // Called with the caller's record after a record was added (with the
    // store flag) or updated; the owner points it at the client store. It
    // runs last, so a save that throws leaves table and observers consistent.
    using TSaveHook = std::function<void(const TClient &)>;

    explicit TClientTable(QObject *parent = nullptr);
    ~TClientTable() override;

    void SetSaveHook(TSaveHook hook);

    int Count() const { return int(FRecords.size()); }
    TClient *At(int index) { return FRecords[size_t(index)].get(); }
    const TClient *At(int index) const { return FRecords[size_t(index)].get(); }
    // Table index of a record of this table; -1 for any other pointer.
    int IndexOf(const TClient *record) const;

    // The first record, in table order, with that name and group; null when none.
    TClient *FindClient(const QString &name, const QString &group) const;
    // Its table index (the list model keeps its rows in table order); -1 when none.
    int FindClientRow(const QString &name, const QString &group) const;

    // Appends a copy of client (derived percentages recomputed) without any
    // identity test, then calls the save hook when store is set. Returns the new record.
    TClient *AddClient(const TClient &client, bool store);
    // Copies client into the first record with its name and group and calls
    // the save hook. client may be that very record (the liveness sweep passes
    // it): only the percentages are then recomputed. Null when there is none.
    TClient *UpdateClient(const TClient &client);
    // As UpdateClient, for the row FindClientRow gave for the client's name
    // and group (saves the second look-up on the report path).
    TClient *UpdateClientAt(int row, const TClient &client);
    // Removes and releases the first record with that name and group. Does not save.
    bool RemoveClient(const QString &name, const QString &group);
    // Releases every record, one by one from the front.
    void ClearClients();

signals:
    // Observers of a list model pair these like beginInsertRows/endInsertRows.
    void ClientAboutToBeAdded(int index);
    void ClientAdded(int index);
    void ClientUpdated(int index);
    void ClientAboutToBeRemoved(int index);
    void ClientRemoved(int index);
    void ClientsAboutToBeCleared();
    void ClientsCleared();

private:
    struct TKey {
        QString Name;
        QString Group;
        friend bool operator==(const TKey &, const TKey &) = default;
    };
    friend size_t qHash(const TKey &key, size_t seed) noexcept { return qHashMulti(seed, key.Name, key.Group); }

    void ReindexFrom(int index, const TKey &removedKey);

    std::vector<std::unique_ptr<TClient>> FRecords;
    QHash<TKey, int> FIndex; // (Name, Group) -> index of the first such record
    TSaveHook FSaveHook;
};
