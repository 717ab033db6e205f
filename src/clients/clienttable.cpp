#include "clients/clienttable.h"

TClientTable::TClientTable(QObject *parent) : QObject(parent) {}

TClientTable::~TClientTable() = default;

void TClientTable::SetSaveHook(TSaveHook hook)
{
    FSaveHook = std::move(hook);
}

int TClientTable::IndexOf(const TClient *record) const
{
    if (!record)
        return -1;
    const int first = FindClientRow(record->Name, record->Group);
    if (first < 0)
        return -1;
    // Usually the first of its pair; a restored duplicate sits further on.
    for (int i = first; i < Count(); ++i) {
        if (FRecords[size_t(i)].get() == record)
            return i;
    }
    return -1;
}

TClient *TClientTable::FindClient(const QString &name, const QString &group) const
{
    const int index = FindClientRow(name, group);
    return index < 0 ? nullptr : FRecords[size_t(index)].get();
}

int TClientTable::FindClientRow(const QString &name, const QString &group) const
{
    return FIndex.value(TKey{name, group}, -1);
}

TClient *TClientTable::AddClient(const TClient &client, bool store)
{
    auto record = std::make_unique<TClient>();
    CopyClient(client, *record);
    TClient *added = record.get();
    const int index = Count();

    emit ClientAboutToBeAdded(index);
    FRecords.push_back(std::move(record));
    TKey key{added->Name, added->Group};
    if (!FIndex.contains(key))
        FIndex.insert(std::move(key), index); // an earlier duplicate keeps the index
    emit ClientAdded(index);

    if (store && FSaveHook)
        FSaveHook(client);
    return added;
}

TClient *TClientTable::UpdateClient(const TClient &client)
{
    return UpdateClientAt(FindClientRow(client.Name, client.Group), client);
}

TClient *TClientTable::UpdateClientAt(int index, const TClient &client)
{
    if (index < 0 || index >= Count())
        return nullptr;
    TClient *record = FRecords[size_t(index)].get();
    CopyClient(client, *record); // same name and group, so the index stays right
    emit ClientUpdated(index);

    if (FSaveHook)
        FSaveHook(client);
    return record;
}

bool TClientTable::RemoveClient(const QString &name, const QString &group)
{
    const int index = FindClientRow(name, group);
    if (index < 0)
        return false;

    emit ClientAboutToBeRemoved(index);
    TKey key{name, group};
    FIndex.remove(key);
    FRecords.erase(FRecords.begin() + index);
    ReindexFrom(index, key);
    emit ClientRemoved(index);
    return true;
}

// After the record at index was erased, every later record moved down by one.
// The removed pair passes to its next duplicate, if one exists.
void TClientTable::ReindexFrom(int index, const TKey &removedKey)
{
    bool removedKeyPlaced = false;
    for (int i = index; i < Count(); ++i) {
        const TClient &c = *FRecords[size_t(i)];
        TKey key{c.Name, c.Group};
        if (!removedKeyPlaced && key == removedKey) {
            FIndex.insert(key, i);
            removedKeyPlaced = true;
            continue;
        }
        auto it = FIndex.find(key);
        if (it != FIndex.end() && *it == i + 1)
            *it = i;
    }
}

void TClientTable::ClearClients()
{
    emit ClientsAboutToBeCleared();
    FIndex.clear();
    // From the front, as the store's ClearClients describes; the order is not observable.
    FRecords.clear();
    emit ClientsCleared();
}
