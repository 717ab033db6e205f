/*
 * Keeps registry keys in a hash that maps a root-prefixed, lowercased key path to a table of
 * lowercased value names and their data. Tests fill it through AddKey, SetValue and the helpers;
 * the code under test reads it only through KeyExists and ReadValue.
 */
#pragma once

#include "desktop/registry.h"

#include <QHash>
#include <QString>

// An in-memory registry for tests: keys and value names compare without
// regard to case; adding a key adds its parents.
class TFakeRegistry : public TRegistry
{
  public:
    void AddKey(TRegistryRoot root, const QString &key)
    {
        QString path = key;
        // Walks up by cutting at the last backslash: "a\b\c" records "a\b\c", then "a\b", then
        // "a"; a key without a backslash takes one pass.
        while (!path.isEmpty()) {
            // operator[] adds an empty value table but keeps one that already exists.
            FKeys[Id(root, path)];
            const qsizetype cut = path.lastIndexOf(u'\\');
            path = cut < 0 ? QString() : path.first(cut);
        }
    }
    void SetValue(TRegistryRoot root, const QString &key, const QString &name, const QString &value)
    {
        AddKey(root, key);
        FKeys[Id(root, key)].insert(name.toLower(), value);
    }
    void SetDefault(TRegistryRoot root, const QString &key, const QString &value)
    {
        // The default value is the entry with the empty name.
        SetValue(root, key, QString(), value);
    }
    // A class with an open verb: <cls>\shell\<verb>\command = command.
    void AddOpenCommand(const QString &cls, const QString &verb, const QString &command)
    {
        SetDefault(TRegistryRoot::ClassesRoot,
                   cls + QStringLiteral("\\shell\\") + verb + QStringLiteral("\\command"), command);
    }

    bool KeyExists(TRegistryRoot root, const QString &key) const override
    {
        return FKeys.contains(Id(root, key));
    }
    QString ReadValue(TRegistryRoot root, const QString &key, const QString &name) const override
    {
        // A missing key or name gives an empty QString from the value() fallbacks.
        return FKeys.value(Id(root, key)).value(name.toLower());
    }

  private:
    static QString Id(TRegistryRoot root, const QString &key)
    {
        // Any root other than CurrentUser maps to the HKCR prefix.
        return (root == TRegistryRoot::CurrentUser ? QStringLiteral("HKCU\\") : QStringLiteral("HKCR\\")) +
               key.toLower();
    }
    QHash<QString, QHash<QString, QString>> FKeys;
};
