#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

inline constexpr uint16_t DefaultHubPort = 6000;
inline constexpr int MaxGroupLength = 64;
inline constexpr int MaxSimulatedClients = 100000;

enum class TRunMode { Report, Simulate, Help, Version };

struct TReportOptions {
    TRunMode Mode = TRunMode::Report;
    QString HubHost;                  // empty: no --hub
    uint16_t HubPort = DefaultHubPort;
    std::optional<QString> Group;
    int IntervalSecs = 10;
    bool Once = false;
    bool Print = false;
    int SimulatedClients = 0;
    int Rate = 1000;                  // reports per second; 0 sends as fast as it can
    int DurationSecs = 10;
};

// Exit codes of the program.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;  // a report could not be built or sent
inline constexpr int ExitUsage = 2;    // bad command line, unknown host

struct TOptionsResult {
    TReportOptions Options;
    QString Error;  // empty when the command line is good
};

// Reads the arguments after the program name. "--name value" and
// "--name=value" are both accepted.
TOptionsResult ParseOptions(const QStringList &args);

QString UsageText();
