#pragma once

#include "reportfigures.h"

#include <QByteArray>

// The report is the data of one datagram: entries separated by a TAB byte.
// Each entry is a two-letter key, the separator byte '=', the value and the
// terminator byte ';'. The hub reads neither of those two bytes; they only
// make a captured report readable ("MP=1834,7953;").
//
//   CN, GN   computer name and group as UTF-16 little-endian code units
//   LI, LO   last login and last logout, ISO 8601 with zone ("...T10:20:30+01:00")
//   CU       this machine's clock when the report was built
//   MP, MF   physical memory and swap: "free,total" in MB
//   CP       processor: "last,average" in percent
//   DF       one per file system: "letter,free,size" in MB (at most ten)
//   IP       the local IPv4 addresses, separated by ", "
//
// A TAB byte inside a value would end the entry early, so none is ever sent:
// in CN and GN a character whose code units hold the byte 0x09 (U+0009,
// U+0109, U+0900..U+09FF, or a supplementary character such as U+1F409)
// becomes '?'; in the 8-bit values every control character and every
// character above U+00FF becomes '?'.
//
// The report never exceeds maxBytes (the datagram's 1014 data bytes): when
// the figures do not fit, the address list loses addresses from its end, then
// disks are dropped from the end, and only then are the group and the
// computer name shortened. A disk whose letter is not a printable 8-bit
// character other than ',' is left out.

inline constexpr int MaxReportDisks = 10;

QByteArray BuildReport(const TReportFigures &figures, int maxBytes);

// "2026-12-17T10:20:30+01:00", "Z" for UTC; empty outside years 1 to 9999.
QByteArray FormatReportTime(const TReportTime &time);
