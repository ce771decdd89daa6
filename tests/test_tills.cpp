#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QtTest>
#include <csignal>
#include <memory>

#include "book/blankbox.h"
#include "common/cp950.h"
#include "common/gui/messagebox.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "core/activitylog.h"
#include "core/context.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"
#include "fixture.h"
#include "invoicesample.h"
#include "issuing/invoicerows.h"
#include "issuing/printing.h"
#include "issuing/recording.h"
#include "issuing/voiding.h"
#include "printing_testkit.h"
#include "purchases/purchaseallowance.h"
#include "purchases/purchasestore.h"
#include "purchases/stockstore.h"
#include "transfer/recordfiles.h"

// Several tills, each a process of its own with its own app folder and settings, writing to one
// set of books at the same time. The books every till opens are named in one place, the
// environment variable below: a SQLite file or the CONNINFO of server books.

namespace {

const char kBooksVariable[] = "TALVORN_TEST_BOOKS";
constexpr int kTills = 4;
constexpr int kPerTill = 250;
// Spoiled forms voided before the tills start: the only numbers no till issues.
const QStringList kSkipped{"12345700", "12345800", "12345900"};
constexpr int kBoxNumbers = kTills * kPerTill + 3;
constexpr double kStockAtStart = 100000;
// The stock rows and the customer of fresh books, in the order they are made.
const QString kCupRow = QStringLiteral("1");
const QString kMugRow = QStringLiteral("2");
const QString kCustomer = QStringLiteral("1");
const QString kSecondCustomer = QStringLiteral("2");

// The shared books as the till's context would name them: with its name and its log.
Books TillBooks(Context& context) {
    Books books = BooksAt(qEnvironmentVariable(kBooksVariable));
    books.till = context.till().shownName();
    books.log = &context.log();
    return books;
}

// Fresh books of an engine for one test: a file in a folder of its own, or a schema of the test
// server dropped at the end.
class ScratchBooks {
  public:
    explicit ScratchBooks(Engine engine)
        : books_(engine == Engine::File ? FileBooks(dir_.filePath(QStringLiteral("books.db")))
                                        : NewTestServerBooks()) {}
    ~ScratchBooks() {
        if (books_.engine == Engine::Server) DropTestBooks(books_);
    }
    ScratchBooks(const ScratchBooks&) = delete;
    ScratchBooks& operator=(const ScratchBooks&) = delete;
    const Books& books() const { return books_; }

  private:
    QTemporaryDir dir_;
    Books books_;
};

// The sale recorded on a number follows from the number alone: whichever till records it, and a
// single till recording them all, records the same invoice.
InvoiceSnapshot SaleOn(const QString& number) {
    InvoiceSnapshot invoice = SampleInvoice(2);
    invoice.number = number;
    const int cups = static_cast<int>(WholeVal(number) % 5) + 1;
    invoice.items[0].quantity = QString::number(cups);
    invoice.items[0].subtotal = QString::number(cups * 150);
    invoice.items[0].code = kCupRow;
    invoice.items[1].code = kMugRow;
    const double untaxed = cups * 150 + 250;
    const double tax = std::floor(untaxed * 0.05 + 0.5);
    invoice.untaxed = QString::number(untaxed);
    invoice.tax = QString::number(tax);
    invoice.total = QString::number(untaxed + tax);
    invoice.customerCode = kCustomer;
    return invoice;
}

// The till's context; commandLineBooks as --database gives them.
std::unique_ptr<Context> StartTill(const QString& appFolder, const QString& commandLineBooks = {}) {
    InitProgram(appFolder, QStringLiteral("Talvorn"), QStringLiteral("115-12-15"));
    MessageBox::setTestMode(true);
    return std::make_unique<Context>(commandLineBooks);
}

// One till: records `count` invoices, each on the lowest blank number of the box, moving on when
// another till took the number first; prints each number it issued and how many it lost.
// The highest blank number of the shared box: a till that works down from the top of the box
// never waits for one that works up from its bottom.
std::optional<QString> HighestBlankNumber(Db& books) {
    QSqlQuery highest = books.exec(
        QStringLiteral("SELECT MAX(發票八碼) FROM 銷項 WHERE 字軌='WW' AND 狀態='空白'"));
    if (!highest.next() || highest.value(0).isNull()) return std::nullopt;
    return highest.value(0).toString();
}

// With itemsReversed the sale lists the same two items the other way round, for a second
// customer, on the highest blank number.
int RunTill(const QString& appFolder, int count, bool itemsReversed = false) {
    const auto context = StartTill(appFolder);
    QTextStream out(stdout);
    try {
        Db books(TillBooks(*context));
        int lost = 0;
        for (int recorded = 0; recorded < count;) {
            const std::optional<QString> number =
                itemsReversed ? HighestBlankNumber(books)
                              : LowestBlankNumber(books, QStringLiteral("115"),
                                                  QStringLiteral("11-12"), QStringLiteral("WW"));
            if (!number) return 2;
            InvoiceSnapshot invoice = SaleOn(*number);
            if (itemsReversed) {
                std::swap(invoice.items[0], invoice.items[1]);
                invoice.customerCode = kSecondCustomer;
            }
            try {
                HeldNumber held(books, invoice, context->till().shownName());
                RecordInDatabase(held, invoice);
            } catch (const NumberTaken&) {
                ++lost;
                continue;
            }
            AdvanceToNextNumber(*context, invoice);
            out << "issued " << *number << Qt::endl;
            ++recorded;
        }
        out << "lost " << lost << Qt::endl;
    } catch (const DbError& fault) {
        QTextStream(stderr) << fault.message() << Qt::endl;
        return 1;
    }
    return 0;
}

// One till making the box WW12345678 of 250 numbers: 0 when made, 3 when refused.
int RunBox(const QString& appFolder) {
    const auto context = StartTill(appFolder);
    try {
        Db books(TillBooks(*context));
        return GenerateBox(books, MakeBlankBox("115", "11-12", "WW", "12345678", kBoxSize)) ? 0 : 3;
    } catch (const DbError& fault) {
        QTextStream(stderr) << fault.message() << Qt::endl;
        return 1;
    }
}

// One step of a race on server books: "purchase" stores purchase AB00000001, "allowance" receives
// an allowance of 200 on purchase 1 (of 200), "import" imports customer 12345676. Prints what
// the till was told.
int RunRace(const QString& appFolder, const QString& step) {
    const auto context = StartTill(appFolder, qEnvironmentVariable(kBooksVariable));
    QTextStream out(stdout);
    if (step == u"purchase") {
        PurchaseInput input;
        input.supplier = QStringLiteral("大同行");
        input.date = QStringLiteral("115-12-01");
        input.track = QStringLiteral("AB");
        input.number = QStringLiteral("00000001");
        input.items << PurchaseItem{QStringLiteral("紙杯"), QStringLiteral("1"),
                                    QStringLiteral("200"), QStringLiteral("200")};
        input.rate = QStringLiteral("0.05");
        input.untaxed = QStringLiteral("200");
        input.tax = QStringLiteral("10");
        input.total = QStringLiteral("210");
        out << StorePurchase(context->books(), input).message << Qt::endl;
    } else if (step == u"allowance") {
        out << StorePurchaseAllowance(
                   context->books(), QStringLiteral("1"),
                   {QStringLiteral("115-12-02"), QStringLiteral("200"), QStringLiteral("10")})
                   .message
            << Qt::endl;
    } else {
        try {
            out << WriteCustomers(context->books(),
                                  {{QStringLiteral("12345676"), QStringLiteral("大華公司")}})
                << Qt::endl;
        } catch (const DbError& fault) {
            out << fault.message() << Qt::endl;
        }
    }
    return 0;
}

// One till of a mixed day's work, `count` steps chosen at random from the seed: sales on the
// lowest or the highest blank number with the two items in either order, for either customer;
// voids of issued invoices; purchases of a few numbers; allowances received on purchase 1;
// imports of a few customers. Prints "crossed" for any step that met a deadlock or serialization
// failure (none may reach an operator), "waited" for one that met a timeout, and "done" at the
// end.
int RunMixedTill(const QString& appFolder, int count, int seed) {
    const auto context = StartTill(appFolder, qEnvironmentVariable(kBooksVariable));
    QRandomGenerator random(static_cast<quint32>(seed));
    QTextStream out(stdout);
    const auto pick = [&random](int n) { return static_cast<int>(random.bounded(n)); };
    for (int step = 0; step < count; ++step) {
        try {
            Db books(TillBooks(*context));
            switch (pick(6)) {
                case 0:
                case 1: {
                    const std::optional<QString> number =
                        pick(2) ? HighestBlankNumber(books)
                                : LowestBlankNumber(books, QStringLiteral("115"),
                                                    QStringLiteral("11-12"), QStringLiteral("WW"));
                    if (!number) break;
                    InvoiceSnapshot invoice = SaleOn(*number);
                    if (pick(2)) std::swap(invoice.items[0], invoice.items[1]);
                    if (pick(2)) invoice.customerCode = kSecondCustomer;
                    std::optional<HeldNumber> held;
                    HoldNumber(held, books, invoice, context->till().shownName());
                    RecordInDatabase(*held, invoice);
                    break;
                }
                case 2: {
                    QSqlQuery issued = books.exec(QStringLiteral(
                        "SELECT 發票八碼 FROM 銷項 WHERE 字軌='WW' AND 狀態='應稅' ORDER BY "
                        "發票八碼 DESC LIMIT 5"));
                    QStringList numbers;
                    while (issued.next()) numbers << issued.value(0).toString();
                    if (numbers.isEmpty()) break;
                    Transaction transaction(books);
                    VoidInvoice(books,
                                {"115", "11-12", "WW", numbers.at(pick(int(numbers.size())))});
                    transaction.commit();
                    break;
                }
                case 3: {
                    PurchaseInput input;
                    input.supplier = QStringLiteral("大同行");
                    input.date = QStringLiteral("115-12-01");
                    input.track = QStringLiteral("AB");
                    input.number = QStringLiteral("0000000%1").arg(pick(4));
                    input.items << PurchaseItem{QStringLiteral("碗"), QStringLiteral("1"),
                                                QStringLiteral("100"), QStringLiteral("100")};
                    input.rate = QStringLiteral("0.05");
                    input.untaxed = QStringLiteral("100");
                    input.tax = QStringLiteral("5");
                    input.total = QStringLiteral("105");
                    if (StorePurchase(context->books(), input).outcome == StoreOutcome::Failed)
                        out << "failed\n";
                    break;
                }
                case 4:
                    if (StorePurchaseAllowance(context->books(), QStringLiteral("1"),
                                               {QStringLiteral("115-12-02"), QStringLiteral("30"),
                                                QStringLiteral("1")})
                            .outcome == AllowanceStoreOutcome::Failed) {
                        out << "failed\n";
                    }
                    break;
                default:
                    WriteCustomers(context->books(), {{QStringLiteral("1234567%1").arg(pick(3)),
                                                       QStringLiteral("匯入客戶")}});
            }
        } catch (const NumberTaken&) {
        } catch (const DbError& fault) {
            out << (fault.crossedByAnotherTill() ? "crossed " : "waited ") << fault.message()
                << Qt::endl;
        }
    }
    out << "done" << Qt::endl;
    return 0;
}

// A till that holds WW12345678 for its invoice and then freezes (a stopped process): it says
// "held" first.
// Names the till in its till file, as its IT person does: the till's context from then on, none
// when the file cannot be written.
std::unique_ptr<Context> NameThisTill(const QString& name) {
    QFile file(TillFilePath());
    if (!file.open(QIODevice::WriteOnly)) return nullptr;
    file.write((QStringLiteral("till=") + name + u'\n').toUtf8());
    file.close();
    return std::make_unique<Context>();
}

// The till of the name records a sale on the number of the e-invoice box XY; prints "issued",
// or what it was told.
int RunNamedTill(const QString& appFolder, const QString& name, const QString& number) {
    const auto context = StartTill(appFolder);
    const auto named = NameThisTill(name);
    if (!named) return 1;
    InvoiceSnapshot invoice = SaleOn(number);
    invoice.track = QStringLiteral("XY");
    try {
        Db books(TillBooks(*named));
        HeldNumber held(books, invoice, named->till().shownName());
        RecordInDatabase(held, invoice);
        QTextStream(stdout) << "issued" << Qt::endl;
    } catch (const DbError& fault) {
        QTextStream(stdout) << fault.message() << Qt::endl;
    }
    return 0;
}

// A till that holds the number of the box WW for a sale of the date, says "held", and records it
// as a printed invoice once told to on its input; prints "issued", or what it was told. The sale is
// the customer's of the given row and takes nothing from stock, so that two such tills hold no row
// in common.
int RunDatedTill(const QString& appFolder, const QString& number, const QString& date,
                 const QString& customer) {
    const auto context = StartTill(appFolder);
    QTextStream out(stdout);
    InvoiceSnapshot invoice = SaleOn(number);
    invoice.date = date;
    invoice.customerCode = customer;
    for (InvoiceItemRow& item : invoice.items) item.code = QStringLiteral("0");
    try {
        Db books(TillBooks(*context));
        HeldNumber held(books, invoice, context->till().shownName());
        out << "held" << Qt::endl;
        QTextStream(stdin).readLine();
        QString notice;
        out << (RecordPrintedInvoice(*context, invoice, &notice, {}, &held)
                    ? QStringLiteral("issued")
                    : notice)
            << Qt::endl;
    } catch (const DbError& fault) {
        out << fault.message() << Qt::endl;
    }
    return 0;
}

int RunFrozenTill(const QString& appFolder) {
    const auto context = StartTill(appFolder);
    const auto named = NameThisTill(QStringLiteral("三號櫃台"));
    if (!named) return 1;
    try {
        Db books(TillBooks(*named));
        HeldNumber held(books, SaleOn(QStringLiteral("12345678")), named->till().shownName());
        QTextStream(stdout) << "held" << Qt::endl;
        raise(SIGSTOP);
    } catch (const DbError& fault) {
        QTextStream(stderr) << fault.message() << Qt::endl;
        return 1;
    }
    return 0;
}

// The CONNINFO of the books with server settings added to its options.
QString WithServerSettings(const Books& books, const QString& settings) {
    QString conninfo = books.location;
    return conninfo.replace(QStringLiteral("options='"),
                            QStringLiteral("options='") + settings + u' ');
}

// Child processes of this test, each with an app folder of its own, on the given books.
class Tills {
  public:
    explicit Tills(const Books& books) : books_(books.location) {}
    ~Tills() {
        for (auto& process : processes_) {
            process->kill();
            process->waitForFinished();
        }
    }
    QProcess& start(const QStringList& arguments) {
        folders_.push_back(std::make_unique<QTemporaryDir>());
        auto& process = processes_.emplace_back(std::make_unique<QProcess>());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kBooksVariable), books_);
        process->setProcessEnvironment(environment);
        process->start(QCoreApplication::applicationFilePath(),
                       QStringList{arguments.first(), folders_.back()->path()} + arguments.mid(1));
        return *process;
    }
    QString folder(int i) const { return folders_.at(i)->path(); }
    QProcess& process(int i) { return *processes_.at(i); }
    // Waits for every process; false when one does not end in time.
    bool finish(int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        for (auto& process : processes_) {
            if (process->state() == QProcess::NotRunning) continue;
            if (!process->waitForFinished(
                    static_cast<int>(std::max<qint64>(1, milliseconds - clock.elapsed())))) {
                return false;
            }
        }
        return true;
    }

  private:
    QString books_;
    std::vector<std::unique_ptr<QTemporaryDir>> folders_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// Fresh books with the box the tills share, its spoiled forms voided, two stock rows and two
// customers.
void MakeSharedBooks(const Books& books) {
    EnsureDatabase(books);
    Db db(books);
    QVERIFY(GenerateBox(db, MakeBlankBox("115", "11-12", "WW", "12345678", kBoxNumbers)));
    for (const QString& number : kSkipped) {
        Transaction transaction(db);
        QCOMPARE(VoidInvoice(db, {"115", "11-12", "WW", number}), VoidOutcome::VoidedBlank);
        transaction.commit();
    }
    db.exec(QStringLiteral("INSERT INTO 留抵 (品名,數量) VALUES (?,?),(?,?)"),
            {QStringLiteral("紙杯"), kStockAtStart, QStringLiteral("馬克杯"), kStockAtStart});
    db.exec(QStringLiteral("INSERT INTO 客戶 (客戶名稱,客戶統編,交易統計) VALUES (?,?,0),(?,?,0)"),
            {QStringLiteral("大華公司"), QStringLiteral("12345676"), QStringLiteral("小明商行"),
             QStringLiteral("12345675")});
}

// Purchase 1 of the books, CD00000009 of 200 untaxed, for allowances received on it.
void AddPurchaseOf200(const Books& books) {
    Db(books).exec(
        QStringLiteral("INSERT INTO 進項 (廠商,字軌,發票八碼,未稅,稅金,含稅,稅率) "
                       "VALUES ('大同行','CD','00000009',200,10,210,0.05)"));
}

// Every row the event names (e.g. "UPDATE ON 留抵") lingers on the server for the seconds before
// it is written, so that two tills' steps overlap whatever the machine's speed; atCommit, at its
// transaction's commit instead, after everything the transaction did before.
void LingerOn(const Books& books, const QString& event, double seconds, bool atCommit = false) {
    Db db(books);
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION 稍等() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$BEGIN PERFORM pg_sleep(%1); RETURN NEW; END$$")
                .arg(seconds));
    const QString trigger = atCommit ? QStringLiteral(
                                           "CREATE CONSTRAINT TRIGGER 稍等 AFTER %1 "
                                           "DEFERRABLE INITIALLY DEFERRED")
                                     : QStringLiteral("CREATE TRIGGER 稍等 BEFORE %1");
    db.exec((trigger + QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION 稍等()")).arg(event));
}

QVariantList Values(const Books& books, const QString& sql) {
    Db db(books);
    QSqlQuery query = db.exec(sql);
    QVariantList values;
    while (query.next()) values << query.value(0);
    return values;
}

// What the books add up to: the sums of the issued invoices, the stock left, the customer's
// running total, the count of rows by status.
QStringList Totals(const Books& books) {
    QStringList totals;
    for (const char* sql :
         {"SELECT SUM(未稅) FROM 銷項", "SELECT SUM(稅金) FROM 銷項", "SELECT SUM(含稅) FROM 銷項",
          "SELECT 數量 FROM 留抵 ORDER BY 流水號", "SELECT 交易統計 FROM 客戶 ORDER BY 流水號",
          "SELECT 狀態 || COUNT(*) FROM 銷項 GROUP BY 狀態 ORDER BY 狀態"}) {
        for (const QVariant& value : Values(books, QString::fromUtf8(sql))) {
            totals << TextOf(value);
        }
    }
    return totals;
}

}  // namespace

class TillsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TestAppFolder> app_;

  private Q_SLOTS:
    void init() { app_ = std::make_unique<TestAppFolder>(); }
    void cleanup() { app_.reset(); }

    // Four tills record 250 invoices each from one box at the same time, selling from the same
    // stock rows to the same customer.
    void fourTillsIssueEveryNumberOnce_data() { AddEngineRows(); }
    void fourTillsIssueEveryNumberOnce() {
        QFETCH_ENGINE();
        const ScratchBooks shared(engine);
        const Books& books = shared.books();
        MakeSharedBooks(books);
        Tills tills(books);
        for (int t = 0; t < kTills; ++t) tills.start({"--till", QString::number(kPerTill)});
        QVERIFY(tills.finish(300000));

        QStringList issued;
        QSet<QString> distinct;
        int lost = 0;
        for (int t = 0; t < kTills; ++t) {
            QProcess& till = tills.process(t);
            QCOMPARE(till.exitStatus(), QProcess::NormalExit);
            QVERIFY2(till.exitCode() == 0, till.readAllStandardError().constData());
            QStringList own;
            for (const QByteArray& line : till.readAllStandardOutput().split('\n')) {
                if (line.startsWith("issued ")) own << QString::fromLatin1(line.mid(7));
                if (line.startsWith("lost ")) lost += line.mid(5).toInt();
            }
            QCOMPARE(own.size(), kPerTill);
            // Each till keeps its own current number: the one after the last it issued.
            const QString settings = Cp950Decode([&] {
                QFile file(tills.folder(t) + QStringLiteral("/Talvorn.ini"));
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            }());
            QVERIFY2(settings.contains(EightDigit(WholeVal(own.last()) + 1)), qPrintable(settings));
            issued += own;
        }
        for (const QString& number : std::as_const(issued)) distinct.insert(number);
        QCOMPARE(issued.size(), kTills * kPerTill);
        QCOMPARE(distinct.size(), kTills * kPerTill);
        qInfo("numbers lost to another till and taken up again: %d", lost);

        // Every number of the box issued by exactly one till, the spoiled ones void, none blank.
        QSet<QString> recorded;
        for (const QVariant& number :
             Values(books, QStringLiteral("SELECT 發票八碼 FROM 銷項 WHERE 狀態='應稅'"))) {
            recorded.insert(number.toString());
        }
        QCOMPARE(recorded, distinct);
        QStringList voided;
        for (const QVariant& number :
             Values(books, QStringLiteral("SELECT 發票八碼 FROM 銷項 WHERE 狀態<>'應稅' "
                                          "ORDER BY 發票八碼"))) {
            voided << number.toString();
        }
        QCOMPARE(voided, kSkipped);

        // No stock update lost: the stock is the start less everything sold.
        QCOMPARE(Values(books, QStringLiteral("SELECT 數量 FROM 留抵 ORDER BY 流水號")),
                 (QVariantList{kStockAtStart - Values(books, QStringLiteral("SELECT SUM(數量1) "
                                                                            "FROM 銷項"))
                                                   .first()
                                                   .toDouble(),
                               kStockAtStart - kTills * kPerTill}));

        // The same thousand invoices recorded by one till give the same books.
        const ScratchBooks alone(engine);
        const Books& single = alone.books();
        MakeSharedBooks(single);
        Tills one(single);
        one.start({"--till", QString::number(kTills * kPerTill)});
        QVERIFY(one.finish(300000));
        QCOMPARE(one.process(0).exitCode(), 0);
        QCOMPARE(Totals(books), Totals(single));
    }

    // Two tills sell the same two stock rows, listed in opposite order, while every stock update
    // lingers on the server: neither till meets a deadlock, and the stock is exact.
    void oppositeItemOrdersDoNotDeadlock() {
        REQUIRE_ENGINE(Engine::Server);
        const ScratchBooks shared(Engine::Server);
        const Books& books = shared.books();
        MakeSharedBooks(books);
        LingerOn(books, QStringLiteral("UPDATE ON 留抵"), 0.02);
        constexpr int kEach = 30;
        Tills tills(books);
        tills.start({"--till", QString::number(kEach)});
        tills.start({"--till", QString::number(kEach), "reversed"});
        QVERIFY(tills.finish(300000));
        double cups = 0;
        for (int t = 0; t < 2; ++t) {
            QProcess& till = tills.process(t);
            QVERIFY2(till.exitCode() == 0, till.readAllStandardError().constData());
            for (const QByteArray& line : till.readAllStandardOutput().split('\n')) {
                if (line.startsWith("issued ")) {
                    cups += Val(SaleOn(QString::fromLatin1(line.mid(7))).items[0].quantity);
                }
            }
        }
        QCOMPARE(Values(books, QStringLiteral("SELECT 數量 FROM 留抵 ORDER BY 流水號")),
                 (QVariantList{kStockAtStart - cups, kStockAtStart - 2 * kEach}));
    }

    // Two tills do the same checked step at once while the write behind its check lingers on the
    // server: the check still holds for the second till, which sees what the first wrote.
    void checkedStepsHoldAcrossTills_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("held");  // a SELECT of what the check keeps true
        QTest::addColumn<QVariant>("wanted");
        QTest::newRow("a purchase stored once")
            << "purchase"
            << "進項"
            << "SELECT COUNT(*) FROM 進項 WHERE 發票八碼='00000001'" << QVariant(1);
        QTest::newRow("allowances within the purchase")
            << "allowance"
            << "進項折讓"
            << "SELECT SUM(未稅) FROM 進項折讓" << QVariant(200);
        QTest::newRow("a customer imported once")
            << "import"
            << "客戶"
            << "SELECT COUNT(*) FROM 客戶 WHERE 客戶統編='12345676'" << QVariant(1);
    }
    void checkedStepsHoldAcrossTills() {
        REQUIRE_ENGINE(Engine::Server);
        QFETCH(QString, step);
        QFETCH(QString, table);
        QFETCH(QString, held);
        QFETCH(QVariant, wanted);
        const ScratchBooks shared(Engine::Server);
        const Books& books = shared.books();
        EnsureDatabase(books);
        AddPurchaseOf200(books);
        LingerOn(books, QStringLiteral("INSERT ON ") + table, 1);
        Tills tills(books);
        tills.start({"--race", step});
        tills.start({"--race", step});
        QVERIFY(tills.finish(120000));
        QStringList told;
        for (int t = 0; t < 2; ++t) {
            QCOMPARE(tills.process(t).exitCode(), 0);
            told << QString::fromUtf8(tills.process(t).readAllStandardOutput()).trimmed();
        }
        QVERIFY2(Values(books, held).value(0).toDouble() == wanted.toDouble(),
                 qPrintable(told.join(u'|')));
    }

    // A till frozen while it holds a number: another till that wants the number waits no longer
    // than its lock timeout (here set in its CONNINFO) and is told what it waited for and which
    // till holds it; once the frozen till has sat in its transaction past the server's idle
    // timeout (set in its own CONNINFO), its session ends and the number is free again.
    void aFrozenTillIsNamedAndLetGo() {
        REQUIRE_ENGINE(Engine::Server);
        const ScratchBooks shared(Engine::Server);
        MakeSharedBooks(shared.books());
        Tills frozen(BooksAt(WithServerSettings(
            shared.books(), QStringLiteral("-cidle_in_transaction_session_timeout=4s"))));
        QProcess& till = frozen.start({"--frozen"});
        QVERIFY(till.waitForStarted(60000));
        QElapsedTimer waited;
        waited.start();
        while (!till.readAllStandardOutput().contains("held")) {
            QVERIFY2(till.state() == QProcess::Running && waited.elapsed() < 60000,
                     till.readAllStandardError().constData());
            till.waitForReadyRead(1000);
        }
        const auto resume = qScopeGuard([&] { kill(pid_t(till.processId()), SIGCONT); });

        Db books(BooksAt(WithServerSettings(shared.books(), QStringLiteral("-clock_timeout=1s"))));
        const InvoiceSnapshot sale = SaleOn(QStringLiteral("12345678"));
        try {
            HeldNumber held(books, sale, app_->context().till().shownName());
            QFAIL("held a number another till holds");
        } catch (const DbError& fault) {
            QVERIFY2(fault.message().startsWith(
                         QStringLiteral("另一台收銀機正在使用這張發票的號碼 (收銀機 三號櫃台)")),
                     qPrintable(fault.message()));
            QVERIFY2(!fault.message().contains(QStringLiteral("lock")),
                     qPrintable(fault.message()));
        }
        // Bounded by the idle timeout and a generous margin, whatever the machine's speed.
        for (;;) {
            try {
                HeldNumber held(books, sale, app_->context().till().shownName());
                RecordInDatabase(held, sale);
                break;
            } catch (const DbError& fault) {
                QVERIFY2(waited.elapsed() < 120000, qPrintable(fault.message()));
            }
        }
        QCOMPARE(Values(shared.books(), QStringLiteral("SELECT 狀態 FROM 銷項 WHERE "
                                                       "發票八碼='12345678'")),
                 QVariantList{QStringLiteral("應稅")});
    }

    // Eight tills at a mixed day's work on the same books at once: no step meets a deadlock or a
    // serialization failure, and every rule the steps check holds in the books afterwards.
    void eightTillsAtMixedWork() {
        REQUIRE_ENGINE(Engine::Server);
        const ScratchBooks shared(Engine::Server);
        const Books& books = shared.books();
        MakeSharedBooks(books);
        AddPurchaseOf200(books);
        constexpr int kMixedTills = 8;
        Tills tills(books);
        for (int t = 0; t < kMixedTills; ++t) {
            tills.start({"--mixed", QString::number(150), QString::number(1000 + t)});
        }
        QVERIFY(tills.finish(300000));
        for (int t = 0; t < kMixedTills; ++t) {
            const QString said = QString::fromUtf8(tills.process(t).readAllStandardOutput());
            QVERIFY2(tills.process(t).exitCode() == 0 && said.endsWith(QStringLiteral("done\n")) &&
                         !said.contains(QStringLiteral("crossed")) &&
                         !said.contains(QStringLiteral("failed")),
                     qPrintable(said + QString::fromUtf8(tills.process(t).readAllStandardError())));
        }
        const QVariantList done = Values(
            books, QStringLiteral("SELECT (SELECT COUNT(*) FROM 銷項 WHERE 狀態<>'空白') || ' ' || "
                                  "(SELECT COUNT(*) FROM 進項) || ' ' || (SELECT COUNT(*) FROM "
                                  "進項折讓) || ' ' || (SELECT COUNT(*) FROM 客戶)"));
        qInfo("issued or void, purchases, allowances, customers: %s",
              qPrintable(done.first().toString()));
        const auto sold = [&](int row) {
            return Values(books, QStringLiteral("SELECT COALESCE(SUM(CASE WHEN 編號1=%1 THEN 數量1 "
                                                "ELSE 0 END + CASE WHEN 編號2=%1 THEN 數量2 ELSE 0 "
                                                "END), 0) FROM 銷項 WHERE 狀態='應稅'")
                                     .arg(row))
                .first()
                .toDouble();
        };
        QCOMPARE(
            Values(books, QStringLiteral("SELECT 數量 FROM 留抵 WHERE 流水號 IN (1,2) ORDER BY "
                                         "流水號")),
            (QVariantList{kStockAtStart - sold(1), kStockAtStart - sold(2)}));
        for (const int customer : {1, 2}) {
            QCOMPARE(
                Values(books,
                       QStringLiteral("SELECT 交易統計 FROM 客戶 WHERE 流水號=%1").arg(customer))
                    .first()
                    .toDouble(),
                Values(books, QStringLiteral("SELECT COALESCE(SUM(含稅),0) FROM 銷項 WHERE "
                                             "客戶編號=%1")
                                  .arg(customer))
                    .first()
                    .toDouble());
        }
        QCOMPARE(Values(books, QStringLiteral("SELECT COUNT(*) FROM 進項 WHERE 字軌='AB' GROUP BY "
                                              "發票八碼 HAVING COUNT(*)>1")),
                 QVariantList{});
        QVERIFY(Values(books, QStringLiteral("SELECT COALESCE(SUM(未稅),0) FROM 進項折讓"))
                    .first()
                    .toDouble() <= 200);
        QCOMPARE(Values(books, QStringLiteral("SELECT COUNT(*) FROM 客戶 WHERE 客戶名稱='匯入客戶' "
                                              "GROUP BY 客戶統編 HAVING COUNT(*)>1")),
                 QVariantList{});
    }

    // Two tills make the same box at the same time: one box is made, the other refused; a third
    // try and a number written past the check are refused too, the key standing behind the check.
    void aBoxIsMadeOnce_data() { AddEngineRows(); }
    void aBoxIsMadeOnce() {
        QFETCH_ENGINE();
        const ScratchBooks shared(engine);
        const Books& books = shared.books();
        EnsureDatabase(books);
        Tills tills(books);
        tills.start({"--box"});
        tills.start({"--box"});
        QVERIFY(tills.finish(30000));
        QList<int> exits{tills.process(0).exitCode(), tills.process(1).exitCode()};
        std::sort(exits.begin(), exits.end());
        QCOMPARE(exits, (QList<int>{0, 3}));
        QCOMPARE(Values(books, QStringLiteral("SELECT COUNT(*) FROM 銷項")).first().toInt(),
                 kBoxSize);

        Db db(books);
        QVERIFY(!GenerateBox(db, MakeBlankBox("115", "11-12", "ww", "12345900", kBoxSize)));
        QVERIFY_THROWS_EXCEPTION(
            DbError, db.exec(QStringLiteral("INSERT INTO 銷項 (年度,月份,字軌,發票八碼,狀態) "
                                            "VALUES ('115','11-12','ww','12345700','空白')")));
    }

    // Books that already hold a number twice cannot take the key: the start goes on with the
    // plain index and the log names the number; once corrected, the next start makes the key.
    void booksWithDuplicateNumbersStillOpen() {
        const Books books = app_->context().books();
        {
            Db db(books);
            db.exec(QStringLiteral("DROP INDEX 銷項_號碼唯一"));
            QVERIFY(GenerateBox(db, MakeBlankBox("115", "11-12", "WW", "12345678", 2)));
            db.exec(
                QStringLiteral("INSERT INTO 銷項 (年度,月份,字軌,發票八碼,狀態) "
                               "VALUES ('115','11-12','WW','12345679','應稅')"));
        }
        EnsureDatabase(books);
        const QString log = app_->logLines().join(u'\n');
        QVERIFY2(log.contains(QStringLiteral("115 11-12 WW12345679 (2 筆)")), qPrintable(log));
        const auto indexes = [&] {
            return Values(books, QStringLiteral("SELECT name FROM sqlite_master WHERE "
                                                "type='index' AND tbl_name='銷項' ORDER BY name"));
        };
        QVERIFY(indexes().contains(QStringLiteral("銷項_號碼")));
        QVERIFY(!indexes().contains(QStringLiteral("銷項_號碼唯一")));

        Db(books).exec(QStringLiteral("DELETE FROM 銷項 WHERE 狀態='應稅'"));
        EnsureDatabase(books);
        QVERIFY(indexes().contains(QStringLiteral("銷項_號碼唯一")));
        QVERIFY(!indexes().contains(QStringLiteral("銷項_號碼")));
    }

    // The till that loses a number to another prints nothing and is told which number went and
    // which one is current now; if its paper is already out, it is told not to hand it over.
    void theLosingTillIsToldPlainly() {
        {
            Db db(app_->context().books());
            QVERIFY(GenerateBox(db, MakeBlankBox("115", "11-12", "WW", "12345678", kBoxSize)));
        }
        QFile port(app_->port(QStringLiteral("LPT1")));
        QVERIFY(port.open(QIODevice::WriteOnly));
        port.close();
        AppSettingsRecord s = app_->context().settings();
        s.InvoicePrinter = QStringLiteral("LPT1");
        s.CashDrawerPort = QStringLiteral("不使用");
        QCOMPARE(app_->context().saveSettings(s), QString());
        // The screen still shows WW12345678 blank when another till issues it.
        Tills other(app_->context().books());
        other.start({"--till", "1"});
        QVERIFY(other.finish(30000));
        QCOMPARE(other.process(0).exitCode(), 0);

        DeviceQueue devices;
        MessageBox::takeShown();
        QCOMPARE(IssueAndWait(app_->context(), SampleInvoice(), false, false, devices).end,
                 PrintEnd::Taken);
        QCOMPARE(QFileInfo(port.fileName()).size(), 0);
        QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text,
                 QStringLiteral("發票 WW12345678 已由另一台收銀機開立, 這一張沒有列印; "
                                "畫面已改為下一個空白號碼 WW12345679, 請再按一次列印。"));
        QCOMPARE(app_->context().settings().CurrentNumber, QStringLiteral("12345679"));

        // Printed already when the other till took it: the paper must not be used.
        other.start({"--till", "1"});
        QVERIFY(other.finish(30000));
        InvoiceSnapshot printed = SampleInvoice();
        printed.number = QStringLiteral("12345679");
        QString notice;
        QVERIFY(!RecordPrintedInvoice(app_->context(), printed, &notice));
        QVERIFY2(notice.startsWith(QStringLiteral(
                     "發票 WW12345679 已由另一台收銀機開立, 剛印出的這一張不能使用")),
                 qPrintable(notice));
        QCOMPARE(app_->context().settings().CurrentNumber, QStringLiteral("12345680"));
        // Only the other till's two sales reached the books.
        QCOMPARE(Values(app_->context().books(), QStringLiteral("SELECT SUM(交易統計) FROM 客戶")),
                 QVariantList{Val(SaleOn("12345678").total) + Val(SaleOn("12345679").total)});
    }

    // A till left on an old number of the box may not issue it after another till issued a
    // higher number of the track on an earlier day; on the same day, or on a later number, it may.
    void numbersFollowTheirDatesAcrossTills() {
        {
            Db db(app_->context().books());
            QVERIFY(GenerateBox(db, MakeBlankBox("115", "11-12", "WW", "12345678", kBoxSize)));
        }
        InvoiceSnapshot other = SaleOn(QStringLiteral("12345690"));
        other.date = QStringLiteral("115-12-15");
        QVERIFY(RecordPrintedInvoice(app_->context(), other, nullptr));
        Db books(app_->context().books());
        for (const auto& [number, date, refusal] :
             {std::tuple{"12345678", "115-12-16",
                         "發票 WW12345678 的號碼比同一字軌已在 115-12-15 開立的 WW12345690 小"},
              std::tuple{"12345691", "115-12-14",
                         "發票 WW12345691 的日期 115-12-14 比同一字軌號碼較小的 WW12345690 的日期 "
                         "115-12-15 早"}}) {
            InvoiceSnapshot late = SaleOn(QString::fromLatin1(number));
            late.date = QString::fromLatin1(date);
            try {
                HeldNumber held(books, late, app_->context().till().shownName());
                QFAIL("issued out of date order");
            } catch (const OutOfDateOrder& fault) {
                QVERIFY2(fault.message().startsWith(QString::fromUtf8(refusal)) &&
                             fault.message().contains(QStringLiteral("這一張沒有列印")),
                         qPrintable(fault.message()));
            }
        }
        for (const auto& [number, date] :
             {std::pair{"12345679", "115-12-15"}, std::pair{"12345691", "115-12-16"}}) {
            InvoiceSnapshot fine = SaleOn(QString::fromLatin1(number));
            fine.date = QString::fromLatin1(date);
            HeldNumber held(books, fine, app_->context().till().shownName());
            RecordInDatabase(held, fine);
        }
    }

    // Two tills pass the date-order check of their holds before either records: a low number of
    // a later day and a high number of an earlier day. Whichever records first is issued; the
    // other is refused after its paper, in the operator's words, also when both record at once
    // while every commit lingers on the server.
    void datesStayInOrderWhenTwoTillsRace_data() {
        QTest::addColumn<QString>("first");  // "low", "high" or "both" at once
        QTest::newRow("the low number records first") << "low";
        QTest::newRow("the high number records first") << "high";
        QTest::newRow("both record at once") << "both";
    }
    void datesStayInOrderWhenTwoTillsRace() {
        REQUIRE_ENGINE(Engine::Server);
        QFETCH(QString, first);
        const ScratchBooks shared(Engine::Server);
        const Books& books = shared.books();
        MakeSharedBooks(books);
        LingerOn(books, QStringLiteral("UPDATE ON 銷項"), 1, true);
        Tills tills(books);
        QProcess& low = tills.start({"--dated", "12345678", "115-12-16", kCustomer});
        QProcess& high = tills.start({"--dated", "12345690", "115-12-15", kSecondCustomer});
        for (QProcess* till : {&low, &high}) {
            QElapsedTimer waited;
            waited.start();
            QByteArray said;
            while (!said.contains("held") && till->state() != QProcess::NotRunning &&
                   waited.elapsed() < 60000) {
                till->waitForReadyRead(1000);
                said += till->readAllStandardOutput();
            }
            QVERIFY2(said.contains("held"), said.constData());
        }
        const auto told = [](QProcess& till) {
            till.write("go\n");
            till.waitForBytesWritten(10000);
        };
        if (first == u"both") {
            told(low);
            told(high);
        } else {
            QProcess& before = first == u"low" ? low : high;
            told(before);
            QVERIFY(before.waitForFinished(60000));
            told(first == u"low" ? high : low);
        }
        QVERIFY(tills.finish(60000));
        const QString lowSaid = QString::fromUtf8(low.readAllStandardOutput()).trimmed();
        const QString highSaid = QString::fromUtf8(high.readAllStandardOutput()).trimmed();
        const QString refused = lowSaid == u"issued" ? highSaid : lowSaid;
        QVERIFY2((lowSaid == u"issued") != (highSaid == u"issued"),
                 qPrintable(lowSaid + u'|' + highSaid));
        if (first != u"both") QCOMPARE(lowSaid == u"issued", first == u"low");
        QVERIFY2(
            refused.startsWith(QStringLiteral("發票已列印但沒有記錄: 發票 WW")) &&
                refused.contains(QStringLiteral("平台要求發票日期與號碼依序, 剛印出的這一張不能"
                                                "使用")),
            qPrintable(refused));
        QCOMPARE(Values(books, QStringLiteral("SELECT COUNT(*) FROM 銷項 WHERE 發票八碼 IN "
                                              "('12345678','12345690') AND 狀態='空白'")),
                 QVariantList{1});
    }

    // An e-invoice box given to one till is that till's alone: another till is refused its
    // numbers before anything prints, in the operator's words, and the number stays blank; the
    // till it was given to issues them, and a box for every till serves any.
    void aBoxGivenToOneTillIsThatTillsAlone() {
        REQUIRE_ENGINE(Engine::Server);
        const ScratchBooks shared(Engine::Server);
        const Books& books = shared.books();
        MakeSharedBooks(books);
        {
            Db db(books);
            BlankBox given = MakeBlankBox("115", "11-12", "XY", "20000000", 50, true);
            given.givenTo = QStringLiteral("一號櫃台");
            QVERIFY(GenerateBox(db, given));
            QVERIFY(GenerateBox(db, MakeBlankBox("115", "11-12", "XY", "20000050", 50, true)));
        }
        Tills tills(books);
        const QList<std::pair<const char*, const char*>> sales{{"二號櫃台", "20000000"},
                                                               {"一號櫃台", "20000001"},
                                                               {"二號櫃台", "20000050"},
                                                               {"一號櫃台", "20000051"}};
        for (const auto& [till, number] : sales) {
            tills.start({"--named", QString::fromUtf8(till), QString::fromLatin1(number)});
        }
        QVERIFY(tills.finish(120000));
        QStringList told;
        for (int t = 0; t < sales.size(); ++t) {
            QCOMPARE(tills.process(t).exitCode(), 0);
            told << QString::fromUtf8(tills.process(t).readAllStandardOutput()).trimmed();
        }
        QCOMPARE(told,
                 (QStringList{QStringLiteral("發票 XY20000000 在給收銀機 一號櫃台 專用的發票本 "
                                             "(XY20000000-20000049) 裡, 這一台不能開立, "
                                             "這一張沒有列印; 請改用這一台自己的發票本 "
                                             "(電子發票配號視窗列出每一本給哪一台)。"),
                              "issued", "issued", "issued"}));
        QCOMPARE(Values(books,
                        "SELECT 狀態 FROM 銷項 WHERE 字軌='XY' AND 發票八碼 IN "
                        "('20000000','20000001','20000050','20000051') ORDER BY 發票八碼"),
                 (QVariantList{"空白", "應稅", "應稅", "應稅"}));
    }

    // A stock correction changes the row by what the operator changed: a sale on another till
    // between picking the row and saving it stays counted.
    void stockCorrectionKeepsAnotherTillsSale() {
        {
            Db db(app_->context().books());
            QVERIFY(GenerateBox(db, MakeBlankBox("115", "11-12", "WW", "12345678", kBoxSize)));
            db.exec(QStringLiteral("INSERT INTO 留抵 (品名,數量,單價) VALUES ('紙杯',100,5)"));
        }
        const QStringList picked =
            SearchStock(app_->context().books(), QStringLiteral("紙杯")).first();
        InvoiceSnapshot sale = SampleInvoice();
        sale.items[0].code = picked.last();
        QVERIFY(RecordPrintedInvoice(app_->context(), sale, nullptr));
        QString stored;
        QCOMPARE(UpdateStockRow(app_->context().books(),
                                {picked.last(), picked.at(1), QStringLiteral("90"),
                                 QStringLiteral("5"), QString(), picked.at(2)},
                                &stored),
                 QString());
        QCOMPARE(stored, QStringLiteral("88"));
        QCOMPARE(SearchStock(app_->context().books(), QStringLiteral("紙杯")).first().at(2),
                 QStringLiteral("88"));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() >= 4 && arguments.at(1) == u"--till") {
        return RunTill(arguments.at(2), arguments.at(3).toInt(),
                       arguments.size() == 5 && arguments.at(4) == u"reversed");
    }
    if (arguments.size() == 3 && arguments.at(1) == u"--box") return RunBox(arguments.at(2));
    if (arguments.size() == 5 && arguments.at(1) == u"--mixed") {
        return RunMixedTill(arguments.at(2), arguments.at(3).toInt(), arguments.at(4).toInt());
    }
    if (arguments.size() == 3 && arguments.at(1) == u"--frozen") {
        return RunFrozenTill(arguments.at(2));
    }
    if (arguments.size() == 5 && arguments.at(1) == u"--named") {
        return RunNamedTill(arguments.at(2), arguments.at(3), arguments.at(4));
    }
    if (arguments.size() == 6 && arguments.at(1) == u"--dated") {
        return RunDatedTill(arguments.at(2), arguments.at(3), arguments.at(4), arguments.at(5));
    }
    if (arguments.size() == 4 && arguments.at(1) == u"--race") {
        return RunRace(arguments.at(2), arguments.at(3));
    }
    TillsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tills.moc"
