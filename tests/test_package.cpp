/*
 * Checks the finished Debian package without installing it. The package is unpacked into a
 * temporary folder once, before the other tests, and they then look at its file list, its control
 * fields, the desktop entry and the unpacked program. The last test starts that program with a
 * home folder of its own and waits for the files a first start must create.
 */
#include <QProcess>
#include <QtTest>

#include "common/roc.h"
#include "db/backup.h"
#include "fixture.h"

namespace {

// Returns what the program printed, or "failed: " and its error output. A failure thus turns into
// text that does not match, and the failing check shows the reason. The limit is two minutes; a
// program that cannot be started ends up in the same branch.
QString Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        return QStringLiteral("failed: ") + QString::fromUtf8(process.readAllStandardError());
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A file that cannot be opened gives an empty array, so checking for content also checks that the
// file exists.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One picture for each state an invoice can show. The list is used twice, for the package contents
// and for the folder filled at the first start.
const QStringList kPictures = {"不存在.BMP", "空白.BMP", "作廢.BMP",
                               "應稅.BMP",   "免稅.BMP", "零稅.BMP"};

}  // namespace

class PackageTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(QFileInfo::exists(QStringLiteral(TALVORN_DEB)), TALVORN_DEB);
        QVERIFY(root_.isValid());
        // dpkg-deb prints nothing when unpacking succeeds, so the empty string stands for success
        // here.
        QCOMPARE(Output(QStringLiteral("dpkg-deb"), {"-x", TALVORN_DEB, root_.path()}), QString());
    }

    void filesAndDependencies() {
        const QString list = Output(QStringLiteral("dpkg-deb"), {"-c", TALVORN_DEB});
        QStringList expected = {"./usr/bin/Talvorn",
                                "./usr/share/talvorn/help/index.htm",
                                "./usr/share/talvorn/space.htm",
                                "./usr/share/applications/talvorn.desktop",
                                "./usr/share/icons/hicolor/scalable/apps/talvorn.svg",
                                "./usr/share/doc/talvorn/copyright",
                                "./usr/share/doc/talvorn/changelog.Debian.gz"};
        for (const QString& picture : kPictures) {
            expected << QStringLiteral("./usr/share/talvorn/") + picture;
        }
        for (const QString& path : expected) {
            // The blank before and the line break after the path make the whole path match. A
            // listed space.html would not pass for space.htm.
            QVERIFY2(list.contains(u' ' + path + u'\n'), qPrintable(path + u'\n' + list));
        }
        QVERIFY2(!list.contains(QStringLiteral("/usr/local")), qPrintable(list));

        // Only the package names are looked for, so version limits in the field do not matter to
        // this test.
        const QString depends = Output(QStringLiteral("dpkg-deb"), {"-f", TALVORN_DEB, "Depends"});
        for (const char* package :
             {"libqt6widgets6", "libqt6serialport6", "libqt6sql6-sqlite", "qt6-qpa-plugins",
              "libqt6svg6", "fonts-arphic-uming", "fonts-noto-cjk"}) {
            QVERIFY2(depends.contains(QLatin1String(package)), qPrintable(depends));
        }
        QVERIFY2(!depends.contains(QStringLiteral("webengine")), qPrintable(depends));
        // The description says how a user gets at the serial ports.
        const QString description =
            Output(QStringLiteral("dpkg-deb"), {"-f", TALVORN_DEB, "Description"});
        QVERIFY2(description.contains(QStringLiteral("usermod -aG dialout")),
                 qPrintable(description));
        // The architecture is asked of the running system, and trimmed() removes the line break
        // after it. On amd64 the name has to be talvorn_1.0.0_amd64.deb.
        QCOMPARE(QFileInfo(QStringLiteral(TALVORN_DEB)).fileName(),
                 QStringLiteral("talvorn_1.0.0_") +
                     Output(QStringLiteral("dpkg"), {"--print-architecture"}).trimmed() +
                     QStringLiteral(".deb"));
    }

    void desktopEntry() {
        const QString entry = QString::fromUtf8(
            Bytes(root_.filePath(QStringLiteral("usr/share/applications/talvorn.desktop"))));
        for (const char* line : {"Type=Application", "Name=統一發票開立", "Exec=Talvorn",
                                 "Icon=talvorn", "Categories=Office;Finance;"}) {
            // With a line break on both sides a key has to match as a complete line, so
            // GenericName= cannot stand in for Name=. The Comment line below is checked only from
            // its start and may go on.
            QVERIFY2(entry.contains(u'\n' + QString::fromUtf8(line) + u'\n'), line);
        }
        QVERIFY(entry.contains(QStringLiteral("\nComment=開立三聯式統一發票")));
    }

    // Started as a user would start the installed program: the books go to the per-user folder,
    // which gets the help page and pictures from the package; nothing is written beside the
    // executable.
    void firstStartFillsThePerUserFolder() {
        // Declared before the process, so it is destroyed after it and the folder is not removed
        // under a running program.
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        // These variables take precedence over HOME when the data and settings folders are chosen.
        // Left in place, they could send the program to the real folders of whoever runs the
        // tests.
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        const QString user = home.filePath(QStringLiteral(".local/share/Talvorn/"));
        const QString log =
            user + QStringLiteral("log/") + RocDate(QDate::currentDate()) + QStringLiteral(".log");

        QProcess program;
        program.setProcessEnvironment(env);
        program.start(root_.filePath(QStringLiteral("usr/bin/Talvorn")), {});
        QVERIFY(program.waitForStarted());
        // The start line in the log is the signal that the program has come up, with up to a
        // minute allowed. The files are looked at only after it.
        QTRY_VERIFY_WITH_TIMEOUT(
            TestAppFolder::readLines(log).join(u'\n').contains(QStringLiteral(" 開始(v1.00)")),
            60000);
        QCOMPARE(Bytes(user + QStringLiteral("help/index.htm")),
                 Bytes(QStringLiteral(TALVORN_SOURCE_DIR "/assets/help/index.htm")));
        for (const QString& picture : kPictures) {
            QVERIFY2(!Bytes(user + picture).isEmpty(), qPrintable(picture));
        }
        for (const char* file : {"space.htm", "Talvorn.ini", "Talvorn.db", "Talvorn.lock"}) {
            QVERIFY2(QFileInfo::exists(user + QLatin1String(file)), file);
        }
        // The first backup is waited for separately, for up to 30 seconds, so it may appear after
        // the start line.
        QTRY_COMPARE_WITH_TIMEOUT(ListBackups(user + QStringLiteral("backup/db")).size(), 1, 30000);
        // The program must still be the only file in its folder, which shows that nothing was
        // written beside it.
        QCOMPARE(QDir(root_.filePath(QStringLiteral("usr/bin"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("Talvorn")});
        // Nobody is there to close the window, so the process is ended by force and waited for
        // before its home folder is removed.
        program.kill();
        QVERIFY(program.waitForFinished());
    }

  private:
    // Filled once by initTestCase() and shared by the tests after it. The folder is deleted
    // together with the test object.
    QTemporaryDir root_;
};

QTEST_MAIN(PackageTest)
#include "test_package.moc"
