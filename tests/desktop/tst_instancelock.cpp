#include "desktop/instancelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Started with "--hold-lock FOLDER NAME" the test program is the other
// copy: it tries the lock, prints the result, and holds it until its input closes or it is killed.
static int HoldLock(const char *folder, const char *name)
{
    TInstanceLock lock(QFile::decodeName(folder), QFile::decodeName(name));
    const TInstanceLock::TResult result = lock.TryLock();
    std::printf("%s\n", result == TInstanceLock::Locked           ? "Locked"
                        : result == TInstanceLock::AlreadyRunning ? "AlreadyRunning"
                                                                  : "Error");
    std::fflush(stdout);
    char buffer[16];
    while (::read(0, buffer, sizeof buffer) > 0) {
    }
    return 0;
}

class TInstanceLockTest : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    QString FFolder;

    // Starts the other copy and returns what its lock attempt gave.
    QByteArray StartOther(QProcess &other, const QString &name = u"HubInstance.lock"_s)
    {
        other.start(QCoreApplication::applicationFilePath(), {u"--hold-lock"_s, FFolder, name});
        if (!other.waitForStarted(10000) || !other.waitForReadyRead(10000))
            return "no answer";
        return other.readLine().trimmed();
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FFolder = FDir.path() + u'/';
    }

    void SecondCopyIsRefused()
    {
        TInstanceLock lock(FFolder, u"HubInstance.lock"_s);
        QCOMPARE(lock.TryLock(), TInstanceLock::Locked);
        QVERIFY(lock.IsLocked());
        QCOMPARE(lock.FilePath(), FFolder + u"HubInstance.lock"_s);
        QCOMPARE(lock.TryLock(), TInstanceLock::Locked); // holding it already

        QProcess other;
        QCOMPARE(StartOther(other), QByteArray("AlreadyRunning"));
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(10000));

        // A different name is a different lock.
        QProcess unrelated;
        QCOMPARE(StartOther(unrelated, u"OtherName"_s), QByteArray("Locked"));
        unrelated.closeWriteChannel();
        QVERIFY(unrelated.waitForFinished(10000));

        // Once released, the next copy gets it.
        lock.Unlock();
        QVERIFY(!lock.IsLocked());
        QProcess next;
        QCOMPARE(StartOther(next), QByteArray("Locked"));
        QCOMPARE(lock.TryLock(), TInstanceLock::AlreadyRunning);
        next.closeWriteChannel();
        QVERIFY(next.waitForFinished(10000));
        QCOMPARE(lock.TryLock(), TInstanceLock::Locked);
    }

    void KilledHolderLeavesNoStaleLock()
    {
        QProcess holder;
        QCOMPARE(StartOther(holder), QByteArray("Locked"));
        TInstanceLock lock(FFolder, u"HubInstance.lock"_s);
        QCOMPARE(lock.TryLock(), TInstanceLock::AlreadyRunning);

        holder.kill(); // SIGKILL: no chance to clean up
        QVERIFY(holder.waitForFinished(10000));
        QVERIFY(QFile::exists(FFolder + u"HubInstance.lock"_s)); // the file stays behind...
        QCOMPARE(lock.TryLock(), TInstanceLock::Locked);         // ...and does not block
    }

    void ReleasedWhenDestroyed()
    {
        {
            TInstanceLock first(FFolder, u"Scoped"_s);
            QCOMPARE(first.TryLock(), TInstanceLock::Locked);
            TInstanceLock second(FFolder, u"Scoped"_s); // a separate open file: flock tells them apart
            QCOMPARE(second.TryLock(), TInstanceLock::AlreadyRunning);
        }
        TInstanceLock again(FFolder, u"Scoped"_s);
        QCOMPARE(again.TryLock(), TInstanceLock::Locked);
    }

    void Errors()
    {
        QCOMPARE(TInstanceLock(FFolder, QString()).TryLock(), TInstanceLock::Error);
        QCOMPARE(TInstanceLock(FFolder, u"a/b"_s).TryLock(), TInstanceLock::Error);
        QCOMPARE(TInstanceLock(FFolder + u"missing/"_s, u"HubInstance.lock"_s).TryLock(), TInstanceLock::Error);
    }
};

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--hold-lock") == 0)
        return HoldLock(argv[2], argv[3]);
    QCoreApplication app(argc, argv);
    TInstanceLockTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_instancelock.moc"
