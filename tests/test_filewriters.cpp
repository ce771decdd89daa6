#include <QtTest>
#include <functional>

#include "common/textfile.h"
#include "core/activitylog.h"
#include "core/settings.h"
#include "einvoice/einvoicesettings.h"
#include "fixture.h"
#include "invoicesample.h"
#include "issuing/recording.h"
#include "nospace.h"
#include "reports/mediafile.h"
#include "reports/reportpages.h"
#include "transfer/recordfiles.h"

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A writer that replaces the file at the path and gives its message on failure.
using Writer = std::function<QString(const QString& path)>;

struct NamedWriter {
    const char* name;
    QString file;  // relative to the app folder; empty for the sample invoice's backup copy
    Writer write;
    QString message;
};

QList<NamedWriter> Writers() {
    return {
        {"report page", QStringLiteral("HTM/12345678.TXT"),
         [](const QString& path) {
             return WriteReportFile(path, {QStringLiteral("<html>"), QStringLiteral("新報表")});
         },
         QStringLiteral("報表無法寫入")},
        {"media file", QStringLiteral("HTM/12345678.TXT"),
         [](const QString& path) {
             MediaFile file;
             file.fileName = QFileInfo(path).fileName();
             file.records << QString(81, u'1');
             return WriteMediaFile(QFileInfo(path).absolutePath(), file);
         },
         QStringLiteral("媒體申報檔無法寫入")},
        {"customer or stock export", QStringLiteral("HTM/12345678.TXT"),
         [](const QString& path) {
             return WriteFileWhole(
                 path, ExportFileBytes({{QStringLiteral("12345678"), QStringLiteral("大同行")}}));
         },
         QStringLiteral("無法寫入檔案")},
        {"settings", QStringLiteral("Talvorn.ini"),
         [](const QString&) { return WriteSettingsFile(DefaultSettings()); },
         QStringLiteral("設定檔無法寫入")},
        {"e-invoice settings", QStringLiteral("Talvorn-einvoice.ini"),
         [](const QString&) {
             QString error;
             WriteEInvoiceSettingsFile(EInvoiceSettingsRecord{}, &error);
             return error;
         },
         QStringLiteral("電子發票設定檔無法寫入")},
        {"invoice backup copy",
         {},
         [](const QString&) {
             QString error;
             WriteBackupCopy(SampleInvoice(), &error);
             return error;
         },
         QStringLiteral("備份檔無法寫入")},
    };
}

}  // namespace

Q_DECLARE_METATYPE(Writer)

// Every writer that replaces a file, tried on a full disk and on one that fills in the middle of
// the write: the old file stays whole, nothing is left beside it, and the failure says that the
// disk is full, in the operator's words.
class FileWritersTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void fullDiskKeepsTheOldFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Writer>("write");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("room");
        for (const NamedWriter& w : Writers()) {
            QTest::addRow("%s, no room", w.name) << w.file << w.write << w.message << 0;
            QTest::addRow("%s, full in the middle", w.name) << w.file << w.write << w.message << 4;
        }
    }
    void fullDiskKeepsTheOldFile() {
        QFETCH(QString, file);
        QFETCH(Writer, write);
        QFETCH(QString, message);
        QFETCH(int, room);
        TestAppFolder app;
        const QString path = file.isEmpty() ? BackupFilePath(SampleInvoice()) : app.file(file);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        const QByteArray old(40000, 'o');
        QString error;
        QVERIFY(ReplaceFile(path, old, &error));
        const QStringList beside = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files);
        QString failure;
        {
            REQUIRE_NO_SPACE();
            const NoSpace full(room);
            failure = write(path);
        }
        QVERIFY2(failure.startsWith(message), qPrintable(failure));
        QVERIFY2(failure.contains(DiskFullText()), qPrintable(failure));
        QCOMPARE(ReadAll(path), old);
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), beside);
        // With room on the disk the same writer replaces it.
        QCOMPARE(write(path), QString());
        QVERIFY(ReadAll(path) != old);
    }

    // A log line that does not fit is left out whole, and the screen says why once.
    void fullDiskLeavesNoHalfLogLine() {
        TestAppFolder app;
        ActivityLog& log = app.context().log();
        QStringList screen;
        QObject::connect(&log, &ActivityLog::shown,
                         [&screen](const QString& line) { screen << line; });
        log.setWatched(true);
        log.write(QStringLiteral("開始"));
        const QByteArray before = ReadAll(LogFilePath());
        {
            REQUIRE_NO_SPACE();
            const NoSpace full(before.size() + 10);
            log.write(QStringLiteral("列印--這一行寫到一半磁碟就滿了"));
        }
        QCOMPARE(ReadAll(LogFilePath()), before);
        QCOMPARE(screen.size(), 1);
        QVERIFY2(screen.first().contains(DiskFullText()), qPrintable(screen.first()));
    }
};

QTEST_GUILESS_MAIN(FileWritersTest)
#include "test_filewriters.moc"
