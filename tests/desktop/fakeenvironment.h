#pragma once

#include "desktop/systemenvironment.h"

#include <QHash>
#include <QString>

// Variables from a table (names without regard to case) and two system
// folders that tests point at real temporary folders.
class TFakeEnvironment : public TSystemEnvironment
{
  public:
    void Set(const QString &name, const QString &value) { FVariables.insert(name.toLower(), value); }
    QString System;
    QString Windows;

    std::optional<QString> Variable(const QString &name) const override
    {
        const auto it = FVariables.constFind(name.toLower());
        if (it == FVariables.cend())
            return std::nullopt;
        return *it;
    }
    QString SystemFolder() const override { return System; }
    QString WindowsFolder() const override { return Windows; }

  private:
    QHash<QString, QString> FVariables;
};
