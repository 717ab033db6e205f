#pragma once

#include "reportfigures.h"

#include <QByteArray>
#include <QString>

// The report as a reader wants to see it: one line per entry with its key
// and value (names decoded from UTF-16), each disk with its mount point.
QString DescribeReport(const QByteArray &report, const TReportFigures &figures);
