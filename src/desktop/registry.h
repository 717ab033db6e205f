#pragma once

#include <QString>

// The two hives the file-association lookup reads.
enum class TRegistryRoot { CurrentUser, ClassesRoot };

// Read-only view of a hierarchical key/value store in the shape of the
// Windows registry: keys are paths with "\" between levels, names compare
// without regard to case, a value with an empty name is the key's default.
// Missing or unreadable keys and values read as absent or empty.
class TRegistry
{
  public:
    virtual ~TRegistry() = default;

    virtual bool KeyExists(TRegistryRoot root, const QString &key) const = 0;
    // The text of the named value; empty when the key or the value is missing.
    virtual QString ReadValue(TRegistryRoot root, const QString &key, const QString &name) const = 0;

    QString DefaultValue(TRegistryRoot root, const QString &key) const
    {
        return ReadValue(root, key, QString());
    }
};
