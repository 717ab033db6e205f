#pragma once

#include "app/commandline.h"

// Runs the hub without widgets: starts the system at once, prints start
// errors and write failures on stderr, and closes in order on SIGINT or
// SIGTERM, printing a one-line summary. Returns the exit code.
int RunHeadless(const TCommandLine &commandLine);

// Prints the stored clients of the data folder as JSON lines, one object per
// client. Takes no lock and writes nothing. Returns the exit code.
int ListClients(const TCommandLine &commandLine);

// The data folder the command line asks for: --data-dir, else the per-user
// folder. Empty when it cannot be determined or created.
QString DataFolderFor(const TCommandLine &commandLine);
