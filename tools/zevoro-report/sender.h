#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <netinet/in.h>
#include <random>

// Function code of a client report. The hub does not examine it; it only
// travels on with a forwarded report.
inline constexpr uint16_t ReportFunctionCode = 1;

// Packet ids: never 0 and never the previous one.
class TPacketIds
{
public:
    TPacketIds();
    uint16_t Next();

private:
    std::mt19937 FRandom;
    uint16_t FLast = 0;
};

// A UDP socket that sends reports, each framed with the datagram header.
class TReportSender
{
public:
    TReportSender() = default;
    ~TReportSender();
    TReportSender(const TReportSender &) = delete;
    TReportSender &operator=(const TReportSender &) = delete;

    bool Open(QString *error);
    bool Send(const sockaddr_in &hub, const QByteArray &report, QString *error);

private:
    int FSocket = -1;
    TPacketIds FIds;
};
