#pragma once

#include "app/commandline.h"

// Runs the hub with its main window: one copy per data folder, the window
// shown (or hidden after an autorun start) until it closes. Returns the exit code.
int RunGui(int &argc, char **argv, const TCommandLine &commandLine);
