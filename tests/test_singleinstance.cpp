#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QWidget>
#include <QtTest>
#include "app/singleinstance.h"
#include "fixture.h"
#include "nospace.h"

namespace {

// A lock of this program's name for the process id, with the machine name a lock records.
void WriteLock(const QString& path, qint64 pid) {
#ifdef Q_OS_WIN
    const QString machine = qEnvironmentVariable("COMPUTERNAME");
#else
    const QString machine = QSysInfo::machineHostName();
#endif
    QFile lock(path);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8() +
               '\n' + machine.toUtf8() + '\n');
}

// A lock as a run that was killed leaves it: the id of a process that has ended (this test
// program, which with -functions only lists its tests).
void WriteStaleLock(const QString& path) {
    QProcess ended;
    ended.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-functions")});
    QVERIFY(ended.waitForStarted());
    const qint64 pid = ended.processId();
    QVERIFY(ended.waitForFinished(60000));
    WriteLock(path, pid);
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void liveCopyEndsASecondStart() {
        QTemporaryDir dir;
        const QString lock = dir.filePath(QStringLiteral("Talvorn.lock"));
        const SingleInstance first(lock);
        QVERIFY(first.isFirst());
        QVERIFY(first.note().isEmpty());
        const SingleInstance second(lock);
        QVERIFY(!second.isFirst());
        // Even on a full disk a live owner is not taken for a stale one.
        REQUIRE_NO_SPACE();
        const NoSpace full;
        const SingleInstance third(lock);
        QVERIFY(!third.isFirst());
    }

    void staleLockIsTakenOver() {
        QTemporaryDir dir;
        WriteStaleLock(dir.filePath(QStringLiteral("Talvorn.lock")));
        const SingleInstance instance(dir.filePath(QStringLiteral("Talvorn.lock")));
        QVERIFY(instance.isFirst());
        QVERIFY(instance.note().isEmpty());
        QVERIFY(!SingleInstance(dir.filePath(QStringLiteral("Talvorn.lock"))).isFirst());
    }

    // A killed run whose id this run got again (Windows gives the same ids after a restart)
    // once kept every later start from running.
    void lockOfThisRunsOwnIdIsTakenOver() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Talvorn.lock"));
        WriteLock(path, QCoreApplication::applicationPid());
        const SingleInstance instance(path);
        QVERIFY(instance.isFirst());
        QVERIFY(!SingleInstance(path).isFirst());
    }

    // A run killed while it wrote its lock leaves it empty: a young one may be a start under way,
    // an old one that no run answers for is taken over.
    void emptyLockIsTakenOverOnceOld() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Talvorn.lock"));
        QFile lock(path);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        QVERIFY(!SingleInstance(path).isFirst());
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
        lock.close();
        const SingleInstance instance(path);
        QVERIFY(instance.isFirst());
        QVERIFY(!SingleInstance(path).isFirst());
    }

    void secondStartBringsTheRunningWindowToTheFront() {
        SKIP_UNDER_WINE(
            "a local socket's write ends only once the other end has read it, so one "
            "thread cannot be both the running copy and the second start");
        QTemporaryDir dir;
        const QString lock = dir.filePath(QStringLiteral("Talvorn.lock"));
        SingleInstance first(lock);
        QSignalSpy asked(&first, &SingleInstance::showRequested);
        QWidget window;
        connect(&first, &SingleInstance::showRequested, &window,
                [&window] { BringToFront(&window); });
        window.showMinimized();
        QVERIFY(window.isMinimized());

        const SingleInstance second(lock);
        QVERIFY(!second.isFirst());
        QVERIFY(second.askRunningToShow());
        QVERIFY(asked.wait(5000));
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());

        // Another app folder is another program: its later start reaches its own run only.
        QTemporaryDir otherDir;
        const QString otherLock = otherDir.filePath(QStringLiteral("Talvorn.lock"));
        SingleInstance other(otherLock);
        QSignalSpy otherAsked(&other, &SingleInstance::showRequested);
        QVERIFY(SingleInstance(otherLock).askRunningToShow());
        QVERIFY(otherAsked.wait(5000));
        QCOMPARE(asked.count(), 1);
    }

    void staleLockOnAFullDiskStillStarts() {
        QTemporaryDir dir;
        WriteStaleLock(dir.filePath(QStringLiteral("Talvorn.lock")));
        REQUIRE_NO_SPACE();
        const NoSpace full;
        const SingleInstance instance(dir.filePath(QStringLiteral("Talvorn.lock")));
        QVERIFY(instance.isFirst());
        QVERIFY2(instance.note().contains(QStringLiteral("程式鎖定檔無法更新")),
                 qPrintable(instance.note()));
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "test_singleinstance.moc"
