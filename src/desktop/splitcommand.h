#pragma once

#include "desktop/systemenvironment.h"

#include <QString>

// A program and its parameters, taken from a registry open command.
struct TSplitCommand {
    QString Program;
    QString Parameters;
};

// Splits an open command such as "\"C:\\Program Files\\Web\\web.exe\" -new \"%1\""
// at its first ".exe" and puts the argument in place of the first placeholder
// (%1, %L, ...); further placeholders go with their quotes. Without a
// placeholder the argument is appended in double quotes; without parameters
// the argument is the parameters. A program without a folder is looked up in
// the system folders. Empty program: nothing can be started.
TSplitCommand SplitCommand(const QString &command, const QString &argument,
                           const TSystemEnvironment &environment);
