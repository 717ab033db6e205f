#pragma once

#include "desktop/registry.h"

#include <QString>

// What the registry says about a file extension.
struct TAssociation {
    QString Command;    // open command, empty when none was found
    bool Known = false; // some entry for the extension exists
};

// The open command of a registry class (the default value of
// <class>\shell\<verb>\command); the verb is the default value of
// <class>\shell, else "open", else "opennew". Empty when any step is missing.
QString GetShellOpenCommand(const TRegistry &registry, const QString &className);

// The open command of an extension such as ".htm", from the first of: the
// user's chosen application, the user's ProgID, the class's file type, the
// class's perceived type.
TAssociation GetAssociation(const TRegistry &registry, const QString &extension);
