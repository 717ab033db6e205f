#pragma once

#include <QByteArray>
#include <QList>
#include <atomic>
#include <cstdint>
#include <netinet/in.h>

// Reports of made-up clients "sim-00001", "sim-00002", ... in the groups
// "sim-group-1" to "sim-group-4", with varied but plausible figures; the same
// index always gives the same figures (apart from the clock).
QList<QByteArray> BuildSimulatedReports(int clients, int64_t nowUtcSecs);

struct TSimulationResult {
    uint64_t Sent = 0;
    uint64_t Failed = 0;
    double Seconds = 0;
};

// Sends the reports round-robin to the hub, rate datagrams per second in all
// (0: as fast as the socket takes them), for durationSecs or until stop is
// set. Datagrams go out in batches through sendmmsg, each with its own
// packet id (never 0, never the previous one).
TSimulationResult RunSimulation(const sockaddr_in &hub, const QList<QByteArray> &reports, int rate,
                                int durationSecs, const std::atomic<bool> &stop);
