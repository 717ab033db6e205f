#pragma once

#include "clients/client.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class TClientTable;

// A report is the data of one datagram: entries separated by TAB bytes, each
// entry a two-letter key, one unexamined byte, the value and one more
// unexamined byte. Decoding is total: any bytes give a record.

// Decodes a report into a fresh record: Name empty, Group "default", Alive
// on-line, LastSeen now, PaketSize the data length, ClientIp fromIp, and every
// figure the report does not carry -1 (time stamps absent, disks empty).
// FirstSeen is left 0; HandleReport sets it.
TClient DecodeReport(const char *data, qsizetype size, const QString &fromIp, TDateTime now);
TClient DecodeReport(const QByteArray &data, const QString &fromIp, TDateTime now);

// Receives the function code and a copy of the data of every datagram while
// forwarding is active; it records them and returns at once.
using TForwardHandOver = std::function<void(uint16_t Fun, const QByteArray &Data)>;

// The hub's receive event. With an empty fromIp it does nothing at all.
// Otherwise it hands the datagram to forward (when set) before decoding, then
// decodes it and updates the client's record or adds a new one (with the
// store flag). FirstSeen marks the start of the present on-line period: a new
// client and one that had timed out get now, every other keeps its own.
void HandleReport(TClientTable *table, uint16_t Fun, const QByteArray &Data, const QString &fromIp,
                  TDateTime now, const TForwardHandOver &forward = {});

// A field of a report value holds a number when it is a whole decimal number
// with an optional sign after any leading spaces, nothing after the digits,
// and fits the width. Otherwise -1. (Shared with the client store's reading.)
int64_t ReportNumber64(QByteArrayView field);
int32_t ReportNumber32(QByteArrayView field);
