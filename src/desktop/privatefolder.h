#pragma once

#include <QString>

// Makes sure every level of an absolute folder path exists as a folder.
// Missing levels are created for the owner alone (mode 0700); existing ones
// are left as they are. False when a level is not a folder or cannot be made.
bool EnsurePrivateFolder(const QString &path);
