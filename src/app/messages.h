/*
 * Inline functions, each giving one fixed user message as a QString; being inline in a header,
 * every file that includes it shares the same definitions, and QStringLiteral builds each text
 * from static data without a runtime conversion.
 */
#pragma once

#include <QString>

// The hub's own texts for the user, shared by the window and the headless runner.
namespace Msg {

inline QString AlreadyRunning() { return QStringLiteral("ZEVoro is already running. Cannot continue."); }
inline QString CannotCreateMutex() { return QStringLiteral("Error, cannot create Mutex."); }
// These four texts each ask for one setting that was left empty.
inline QString NoInterface() { return QStringLiteral("Please specify the interface address..."); }
inline QString NoPort() { return QStringLiteral("Please specify the hub port..."); }
inline QString NoWarningTime() { return QStringLiteral("Please specify the warning time..."); }
inline QString NoTimeout() { return QStringLiteral("Please specify the timeout..."); }
// Start-up failures: no local address, or the receiving or sending side failed to start.
inline QString NoLocalIp() { return QStringLiteral("Error, you do not have local IP."); }
inline QString NoReceiver() { return QStringLiteral("Error, unable to start the receiver."); }
inline QString NoTransmitter() { return QStringLiteral("Error, unable to start the transmitter."); }
inline QString UnknownError() { return QStringLiteral("Unknown error."); }
// A statement and a question kept as two texts, so a caller can show them as one message's main
// and secondary lines.
inline QString ExitMain() { return QStringLiteral("ZEVoro is active..."); }
inline QString ExitSecond() { return QStringLiteral("Are you sure you wish to exit?"); }

} // namespace Msg
