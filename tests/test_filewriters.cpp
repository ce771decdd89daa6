#include <QtTest>
#include <functional>

#include "common/textfile.h"
#include "fixture.h"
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

}  // namespace

Q_DECLARE_METATYPE(Writer)

// Every writer that replaces a file, tried on a full disk: the old file stays whole, nothing is
// left beside it, and the failure comes back in the operator's words.
class FileWritersTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void fullDiskKeepsTheOldFile_data() {
        QTest::addColumn<Writer>("write");
        QTest::addColumn<QString>("message");
        QTest::newRow("report page") << Writer([](const QString& path) {
            return WriteReportFile(path, {QStringLiteral("<html>"), QStringLiteral("新報表")});
        }) << QStringLiteral("報表無法寫入");
        QTest::newRow("media file") << Writer([](const QString& path) {
            MediaFile file;
            file.fileName = QFileInfo(path).fileName();
            file.records << QString(81, u'1');
            return WriteMediaFile(QFileInfo(path).absolutePath(), file);
        }) << QStringLiteral("媒體申報檔無法寫入");
        QTest::newRow("customer or stock export") << Writer([](const QString& path) {
            return WriteFileWhole(
                path, ExportFileBytes({{QStringLiteral("12345678"), QStringLiteral("大同行")}}));
        }) << QStringLiteral("無法寫入檔案");
    }
    void fullDiskKeepsTheOldFile() {
        QFETCH(Writer, write);
        QFETCH(QString, message);
        TestAppFolder app;
        const QString path = app.file(QStringLiteral("HTM/12345678.TXT"));
        QVERIFY(QDir().mkpath(app.file(QStringLiteral("HTM"))));
        const QByteArray old(40000, 'o');
        QString error;
        QVERIFY(ReplaceFile(path, old, &error));
        QString failure;
        {
            REQUIRE_NO_SPACE();
            const NoSpace full;
            failure = write(path);
        }
        QVERIFY2(failure.startsWith(message), qPrintable(failure));
        QCOMPARE(ReadAll(path), old);
        QCOMPARE(QDir(app.file(QStringLiteral("HTM"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("12345678.TXT")});
        // With room on the disk the same writer replaces it.
        QCOMPARE(write(path), QString());
        QVERIFY(ReadAll(path) != old);
    }
};

QTEST_GUILESS_MAIN(FileWritersTest)
#include "test_filewriters.moc"
