#pragma once

#include <QString>

// Keeps a second copy of the hub from running: an exclusive flock on a file
// named by the instance name in the data folder. The system drops the lock
// when the process ends in any way, so a copy that was killed never blocks
// the next start. The file itself stays; only the lock on it counts.
class TInstanceLock
{
  public:
    enum TResult { Locked, AlreadyRunning, Error };

    // folder: the data folder with its closing "/", or empty for the current folder.
    TInstanceLock(const QString &folder, const QString &name);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock &) = delete;
    TInstanceLock &operator=(const TInstanceLock &) = delete;

    // Locked also when this object holds the lock already.
    TResult TryLock();
    void Unlock();
    bool IsLocked() const { return FHandle >= 0; }
    QString FilePath() const { return FPath; }

  private:
    QString FPath; // empty when the name is not a plain file name
    int FHandle = -1;
};
