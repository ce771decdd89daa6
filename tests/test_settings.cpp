/*
 * Checks how the settings file is created, read, overlaid on defaults and written back, along with
 * two small helpers for folder names and flags. The tests that touch the file first make a
 * TestAppFolder, change the file at SettingsFilePath(), and call reloadContext() to get a context
 * whose settings come from what is now on disk. Saving goes the other way, from a settings record
 * to the file, and reports by its returned text: empty on success, a message on failure. Results
 * are judged by decoded lines or, where line ends and encoding matter, by raw bytes.
 */
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

#include "common/cp950.h"
#include "common/gui/messagebox.h"
#include "common/textfile.h"
#include "core/program.h"
#include "core/settings.h"
#include "fixture.h"
#include "nospace.h"

namespace {
// Replaces the whole file, so the lines passed are all it holds. The QFile closes when this
// function returns, so the text is on disk before the caller reloads. QVERIFY returns from this
// helper alone: a failed open marks the test as failed, but the caller still goes on.
void WriteSettingsLines(const QStringList& lines) {
    QFile file(SettingsFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString& line : lines) file.write(Cp950Encode(line) + "\r\n");
}
}  // namespace

class SettingsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void missingFileIsCreatedWithDefaults() {
        // The fixed date decides two of the defaults below: in 115-05-07 the year gives 年度=115,
        // and month 05 falls in the two-month period 05-06.
        TestAppFolder app(QStringLiteral("115-05-07"));
        QFile::remove(SettingsFilePath());
        app.reloadContext();
        const QStringList lines = TestAppFolder::readLines(SettingsFilePath());
        // The checks by index also fix the order of the keys, so a key added in the middle shifts
        // the indexes below it as well as this count.
        QCOMPARE(lines.size(), 31);
        QCOMPARE(lines.at(0), QStringLiteral("上=0"));
        QCOMPARE(lines.at(4), QStringLiteral("年度=115"));
        QCOMPARE(lines.at(5), QStringLiteral("月份=05-06"));
        QCOMPARE(lines.at(14), QStringLiteral("稅率=0.05"));
#ifdef Q_OS_WIN
        QCOMPARE(lines.at(25), QStringLiteral("匯入目錄=C:\\"));
#else
        // No drive C: here, so the import folder starts at the user's documents.
        QCOMPARE(lines.at(25), QStringLiteral("匯入目錄=") +
                                   WithTrailingSeparator(QStandardPaths::writableLocation(
                                       QStandardPaths::DocumentsLocation)));
#endif
        QCOMPARE(lines.at(30), QStringLiteral("我的地址=100 台北市中正區中正1路100號"));
        QCOMPARE(app.context().books().location, app.file(QStringLiteral("Talvorn.db")));
        // Code page 950 with CR LF, byte for byte.
        QFile file(SettingsFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith(Cp950Encode(QStringLiteral("上=0")) + "\r\n"));
        // 31 CR LF pairs and 31 LF bytes together mean that no line ends in a bare LF.
        QCOMPARE(bytes.count("\r\n"), 31);
        QCOMPARE(bytes.count('\n'), 31);
    }

    // Each row gives the file's lines, the name of one field and the text that field must hold
    // after the load.
    void fileLinesOverlayDefaults_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // The line is split at its first =, so the rest, "A=B", stays whole as the value.
        QTest::newRow("value holding =") << QStringList{"抬頭一=A=B"} << "Header1"
                                         << "A=B";
        QTest::newRow("empty value replaces default") << QStringList{"備註一="} << "Remark1"
                                                      << "";
        // The blank before = keeps the text from matching the key 稅率, so the default 0.05 stays
        // and 0.1 is ignored.
        QTest::newRow("blanks around = is no key") << QStringList{"稅率 = 0.1"} << "TaxRate"
                                                   << "0.05";
        QTest::newRow("last of two wins") << QStringList{"字軌=AB", "字軌=CD"} << "CurrentTrack"
                                          << "CD";
        // Values are kept as text, so the leading zeros of 00000001 survive.
        QTest::newRow("only the number") << QStringList{"發票八碼=00000001"} << "CurrentNumber"
                                         << "00000001";
        QTest::newRow("others keep defaults") << QStringList{"發票八碼=00000001"} << "TaxType"
                                              << "應稅";
        // The first line has no = and is passed over; reading goes on and the second line still
        // sets the value.
        QTest::newRow("line without =") << QStringList{"稅別", "稅別=免稅"} << "TaxType"
                                        << "免稅";
    }
    void fileLinesOverlayDefaults() {
        QFETCH(QStringList, lines);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        TestAppFolder app;
        WriteSettingsLines(lines);
        const AppSettingsRecord& s = app.reloadContext().settings();
        // Maps the names used in the rows to record fields. A name that is not listed gives an
        // empty string, so a row for another field needs an entry here too.
        const QHash<QString, QString> fields{{"Header1", s.Header1},
                                             {"Remark1", s.Remark1},
                                             {"TaxRate", s.TaxRate},
                                             {"CurrentTrack", s.CurrentTrack},
                                             {"CurrentNumber", s.CurrentNumber},
                                             {"TaxType", s.TaxType}};
        QCOMPARE(fields.value(field), expected);
    }

    // The save writes from the record and not from the old lines: a file of two lines becomes one
    // of 31, and 不明, which the record has no field for, is gone.
    void saveWritesAllKeysAndDropsUnknownLines() {
        TestAppFolder app;
        WriteSettingsLines({"發票八碼=00000001", "不明=1"});
        Context& context = app.reloadContext();
        QCOMPARE(context.saveSettings(context.settings()), QString());
        const QStringList lines = TestAppFolder::readLines(SettingsFilePath());
        QCOMPARE(lines.size(), 31);
        QVERIFY(lines.contains(QStringLiteral("發票八碼=00000001")));
        QVERIFY(!lines.contains(QStringLiteral("不明=1")));
    }

    void loadDiscardsUnsavedChanges() {
        TestAppFolder app;
        AppSettingsRecord unsaved = app.context().settings();
        // This changes a copy that is never handed to saveSettings, so the reload must bring back
        // WW.
        unsaved.CurrentTrack = QStringLiteral("ZZ");
        QCOMPARE(app.reloadContext().settings().CurrentTrack, QStringLiteral("WW"));
    }

    void failedSaveSaysSoAndReturnsFalse() {
        TestAppFolder app;
        // A folder where the file should be cannot be replaced, even by root.
        QFile::remove(SettingsFilePath());
        // The old file has to be removed first, since mkdir fails where a file of that name
        // exists.
        QVERIFY(QDir().mkdir(SettingsFilePath()));
        const QString failure = app.context().saveSettings(app.context().settings());
        QVERIFY2(failure.startsWith(QStringLiteral("設定檔無法寫入")), qPrintable(failure));
    }

    void saveOnAFullDiskKeepsTheOldFile() {
        TestAppFolder app;
        AppSettingsRecord s = app.context().settings();
        s.CurrentNumber = QStringLiteral("00000042");
        // This first save puts known content, with number 00000042, on disk for the failed save to
        // be compared with.
        QCOMPARE(app.context().saveSettings(s), QString());
        QFile file(SettingsFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        // The same QFile is opened again after the second save, and Windows does not let a file be
        // replaced while it is held open like this.
        file.close();

        s.CurrentNumber = QStringLiteral("00000043");
        QString failure;
        {
            // The block ends the life of NoSpace right after the save, so the checks below run
            // without it; failure is declared outside to outlive the block.
            REQUIRE_NO_SPACE();
            const NoSpace full;
            failure = app.context().saveSettings(s);
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QVERIFY2(failure.startsWith(QStringLiteral("設定檔無法寫入")), qPrintable(failure));
        // No temporary file is left beside it.
        QCOMPARE(QDir(app.path()).entryList({QStringLiteral("Talvorn.ini*")}, QDir::Files),
                 QStringList{QStringLiteral("Talvorn.ini")});
    }

    // In the mixed row lineEnd is not used, as the ends are then chosen line by line.
    void anyLineEndsReadAlike_data() {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<bool>("mixed");
        QTest::newRow("CR LF") << QByteArray("\r\n") << false;
        QTest::newRow("LF") << QByteArray("\n") << false;
        QTest::newRow("CR") << QByteArray("\r") << false;
        QTest::newRow("mixed") << QByteArray("\n") << true;
    }
    void anyLineEndsReadAlike() {
        QFETCH(QByteArray, lineEnd);
        QFETCH(bool, mixed);
        TestAppFolder app;
        // A saved file of 31 values that all differ from the defaults.
        AppSettingsRecord s = app.context().settings();
        s.CurrentNumber = QStringLiteral("00000077");
        s.CurrentTrack = QStringLiteral("XY");
        s.TaxRate = QStringLiteral("0.1");
        s.Header1 = QStringLiteral("抬頭");
        s.MyAddress = QStringLiteral("地址");
        QCOMPARE(app.context().saveSettings(s), QString());
        // Read back after a normal save, these lines serve twice: as the text to rewrite with
        // other line ends, and as what the final save must produce again.
        const QStringList expected = TestAppFolder::readLines(SettingsFilePath());
        QCOMPARE(expected.size(), 31);

        QByteArray bytes;
        const QByteArrayList ends{"\r\n", "\n", "\r"};
        for (int i = 0; i < expected.size(); ++i) {
            bytes += Cp950Encode(expected.at(i)) + (mixed ? ends.at(i % 3) : lineEnd);
        }
        QFile file(SettingsFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        Context& context = app.reloadContext();
        QCOMPARE(context.settings().CurrentNumber, QStringLiteral("00000077"));
        // The address is the last of the 31 lines, so a right value here shows that reading got to
        // the end of the file.
        QCOMPARE(context.settings().MyAddress, QStringLiteral("地址"));
        QCOMPARE(context.saveSettings(context.settings()), QString());
        QCOMPARE(TestAppFolder::readLines(SettingsFilePath()), expected);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        QCOMPARE(saved.count("\r\n"), 31);
        QCOMPARE(saved.count('\n'), 31);
        // Equal counts of pairs, LF and CR leave no room for a bare CR or LF: the save brings the
        // file back to CR LF whatever it was read with.
        QCOMPARE(saved.count('\r'), 31);
    }

    void trailingSeparator_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("folder") << "/data"
                                << "/data/";
        // An empty name must stay empty; with a separator added it would turn into the root
        // folder.
        QTest::newRow("cancelled") << ""
                                   << "";
    }
    void trailingSeparator() {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        // The rows are written with /, so the expected text is converted: on Windows /data/
        // becomes \data\.
        QCOMPARE(WithTrailingSeparator(folder), QDir::toNativeSeparators(expected));
    }

    void flags() {
        QVERIFY(SettingIsOn(QStringLiteral("1")));
        QVERIFY(!SettingIsOn(QStringLiteral("0")));
        // Text that is not a number counts as off, the same as 0.
        QVERIFY(!SettingIsOn(QStringLiteral("abc")));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below for the
// Q_OBJECT parts to link.
QTEST_MAIN(SettingsTest)
#include "test_settings.moc"
