#pragma once

#include <QByteArray>

struct TClient;

// One client as a line of JSON (no line break), keys named as the record's
// fields; time stamps in ISO 8601, absent ones null.
QByteArray ClientJson(const TClient &client);
