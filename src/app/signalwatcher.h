#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a Qt signal on the event loop's thread (the
// handler only writes a byte to a pipe; everything else runs in the loop).
class TSignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TSignalWatcher(QObject *parent = nullptr);
    ~TSignalWatcher() override;

signals:
    void Terminate(int signalNumber);

private:
    void Readable();
    QSocketNotifier *FNotifier = nullptr;
};
