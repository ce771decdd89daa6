#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include "common/cp950.h"
#include "core/context.h"
#include "core/settings.h"
#include "db/database.h"
#include "fixture.h"
#include "nospace.h"

class ContextTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Each group announces only its own change, and only once the file holds it.
    void savingAnnouncesTheGroupsThatChanged() {
        TestAppFolder app;
        Context& context = app.context();
        QSignalSpy position(&context, &Context::invoicePositionChanged);
        QSignalSpy entry(&context, &Context::entryOptionsChanged);
        QSignalSpy texts(&context, &Context::printTextsChanged);
        QSignalSpy devices(&context, &Context::devicesChanged);
        QSignalSpy company(&context, &Context::companyChanged);

        AppSettingsRecord changed = context.settings();
        changed.CurrentNumber = QStringLiteral("00000042");
        changed.Header2 = QStringLiteral("新抬頭");
        QCOMPARE(context.saveSettings(changed), QString());
        QCOMPARE(position.count(), 1);
        QCOMPARE(texts.count(), 1);
        QCOMPARE(entry.count() + devices.count() + company.count(), 0);
        QVERIFY(TestAppFolder::readLines(SettingsFilePath())
                    .contains(QStringLiteral("發票八碼=00000042")));

        // Saving what is already there says nothing.
        QCOMPARE(context.saveSettings(changed), QString());
        QCOMPARE(position.count(), 1);
        QCOMPARE(texts.count(), 1);
    }

    // A file that cannot be written keeps both the file and the settings as they were.
    void failedSaveKeepsTheOldSettings() {
        TestAppFolder app;
        Context& context = app.context();
        const QByteArray before = [] {
            QFile file(SettingsFilePath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QSignalSpy position(&context, &Context::invoicePositionChanged);
        AppSettingsRecord changed = context.settings();
        changed.CurrentNumber = QStringLiteral("00000099");
        QString failure;
        {
            REQUIRE_NO_SPACE();
            const NoSpace full(0);
            failure = context.saveSettings(changed);
        }
        QVERIFY2(failure.startsWith(QStringLiteral("設定檔無法寫入, 變更沒有儲存: ")),
                 qPrintable(failure));
        QCOMPARE(context.settings().CurrentNumber, QStringLiteral("12345678"));
        QCOMPARE(position.count(), 0);
        QFile file(SettingsFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // The files are read when the context is made, not again behind its back: a file changed by
    // hand shows in a new context only.
    void filesAreReadOnce() {
        TestAppFolder app;
        QFile file(SettingsFilePath());
        QVERIFY(file.open(QIODevice::Append));
        file.write(Cp950Encode(QStringLiteral("抬頭一=手改的抬頭")) + "\r\n");
        file.close();
        QCOMPARE(app.context().settings().Header1, QStringLiteral("這裡可以填發票上的公司全名"));
        QCOMPARE(app.reloadContext().settings().Header1, QStringLiteral("手改的抬頭"));
    }

    // A till file whose CONNINFO is refused gives books that say why on every opening, without
    // touching the database file beside it.
    void refusedConnInfoIsSaidWhenTheBooksAreOpened() {
        TestAppFolder app;
        QFile till(TillFilePath());
        QVERIFY(till.open(QIODevice::WriteOnly));
        till.write("database=host=db password=secret\r\n");
        till.close();
        const Context& context = app.reloadContext();
        QCOMPARE(context.books().engine, Engine::Server);
        QVERIFY(!context.books().refusal.isEmpty());
        QVERIFY(!context.books().refusal.contains(QStringLiteral("secret")));
        try {
            Db db(context.books());
            QFAIL("refused books were opened");
        } catch (const DbError& refused) {
            QCOMPARE(refused.message(), context.books().refusal);
        }
    }

    // The log box sees a repair made before any screen watched, once, when one starts watching.
    void startRepairsWaitForAWatchingScreen() {
        TestAppFolder app;
        ActivityLog& log = app.context().log();
        QStringList shown;
        connect(&log, &ActivityLog::shown, this, [&shown](const QString& line) { shown << line; });
        log.writeStartRepair(QStringLiteral("電子發票--訊息已補送"));
        QVERIFY(shown.isEmpty());
        log.setWatched(true);
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().endsWith(QStringLiteral("電子發票--訊息已補送")));
        log.setWatched(false);
        log.setWatched(true);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(app.logLines().size(), 1);
    }
};

QTEST_MAIN(ContextTest)
#include "test_context.moc"
