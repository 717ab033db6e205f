#pragma once

#include <QString>

// The build number doubles as the settings file's version marker.
inline constexpr char BuildNumber[] = "011000";

// "1.1", the program version as users see it.
QString VersionText();

// "zevoro 1.1 (build 011000)" for --version of the hub and its tools.
QString VersionLine(const QString &program);
