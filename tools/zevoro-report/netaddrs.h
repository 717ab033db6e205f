#pragma once

#include <QStringList>

// The IPv4 addresses of this machine's interfaces that are up, in interface
// order, without loopback addresses (the hub learns nothing from 127.0.0.1).
QStringList LocalIPv4Addresses();
