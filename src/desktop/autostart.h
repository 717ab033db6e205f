#pragma once

#include <QString>

// Starting the hub with the user's session: an XDG autostart entry
// $XDG_CONFIG_HOME/autostart/<appKey>.desktop whose Exec line runs the
// program (its path quoted) with "/autorun". Its presence is the setting.

// Empty when the configuration folder is unknown or the key is not a plain name.
QString AutostartEntryPath(const QString &appKey);
bool AutostartEntryExists(const QString &appKey);

// Writes the entry anew, atomically. On failure returns false with
// "Unable to write to <path>" in errorText.
bool WriteAutostartEntry(const QString &appKey, const QString &programPath, QString *errorText);
// A missing entry is no failure. On failure returns false with
// "Unable to delete <path>" in errorText.
bool RemoveAutostartEntry(const QString &appKey, QString *errorText);

// The program path read back from the entry's Exec line; empty when there is
// no entry or its Exec line cannot be read.
QString AutostartProgram(const QString &appKey);
