#pragma once

#include <QString>
#include <cstdint>

class TIniFile;

// The hub's settings as they stand in zevoro.ini and in the configuration
// fields: texts exactly as typed (the fields accept anything; the link decides
// what an address or port text means when the system starts).
struct THubSettings {
    QString Version; // the marker as read; only the version check looks at it
    int Left = 0;
    int Top = 0;
    int Style = 3; // client list view: 0 icons, 1 small icons, 2 list, 3 report
    QString Interface = QStringLiteral("0.0.0.0");
    QString Port = QStringLiteral("6000");
    QString Warningtime = QStringLiteral("2"); // whole minutes
    QString Timeout = QStringLiteral("3");     // whole minutes
    QString ForwardHost;
    QString ForwardPort = QStringLiteral("6000");
    bool ForwardActivate = false;
    QString AllowedSenders; // comma-separated IPv4 addresses and CIDR ranges; empty accepts all
};

inline constexpr int DefaultWarningMinutes = 2;
inline constexpr int DefaultTimeoutMinutes = 3;

// Seconds of a minutes field when the settings are loaded: the default minutes
// when the text is not an integer, no lower limit.
int64_t LoadedSeconds(const QString &minutesText, int defaultMinutes);
// Seconds when the settings are saved: as above, but 0 or less becomes floor.
int64_t SavedSeconds(const QString &minutesText, int defaultMinutes, int64_t floor);

// Reads zevoro.ini; the window position defaults to the given one.
THubSettings ReadHubSettings(TIniFile &ini, const QString &appKey, int defaultLeft, int defaultTop);
// Writes the version marker and the configuration keys (not the window keys).
// Throws TIniWriteError when the file cannot be written.
void WriteHubSettings(TIniFile &ini, const QString &appKey, const THubSettings &settings);
// Writes the "Window" keys (at close).
void WriteWindowSettings(TIniFile &ini, int left, int top, int style);
