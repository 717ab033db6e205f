#pragma once

#include <QString>
#include <QStringList>

// What the program was asked to do on its command line.
struct TCommandLine {
    bool Autorun = false;     // first argument "/autorun" (any case, quotes ignored)
    bool Headless = false;    // --headless
    bool ListClients = false; // --list-clients
    bool Help = false;
    bool Version = false;
    QString DataDir;          // --data-dir DIR (empty: the per-user data folder)
    QString Error;            // a usage error, with the offending argument
};

// Reads the arguments that follow the program name.
TCommandLine ParseCommandLine(const QStringList &arguments);

// Whether the first argument asks for an autorun start: lower-cased, every
// double quote removed, equal to "/autorun". Later arguments never do.
bool IsAutorunArgument(const QStringList &arguments);

QString UsageText();
