#pragma once

#include <QString>

// The per-user folder of the hub's files: the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config), the vendor folder, the app key folder;
// missing levels are created for the owner alone. An override (--data-dir)
// is the folder itself. The result ends with "/"; it is empty when the folder
// cannot be determined or created.
QString ResolveDataFolder(const QString &vendor, const QString &appKey,
                          const QString &overrideFolder = QString());

// The hub's three files in a data folder; with an empty folder, their bare names.
struct TDataFiles {
    QString Settings; // zevoro.ini
    QString Clients;  // clients.ini
    QString Monitor;  // monitor.ini
};
TDataFiles DataFilePaths(const QString &folder);
