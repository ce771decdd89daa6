/*
 * Measures how many invoices a second 1, 4 and 16 tills can record at once on one server.
 * RunTillThroughput adds the shared customer and stock, then Throughput makes fresh boxes and
 * starts this same program once per till; such a child begins in RunTillChild and reports back by
 * its exit code alone. Each child records by the kind it is given: the whole path, the database
 * part, or RawTill's bare statements. The tills of a run share the customer and stock rows but
 * sell from their own tracks. FileShares then times the file writes for one till.
 */
#include "tills.h"

#include <libpq-fe.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <memory>
#include <vector>

#include "book/blankbox.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "core/activitylog.h"
#include "core/context.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"
#include "db/schema.h"
#include "issuing/recording.h"

namespace {

const char kBooksVariable[] = "TALVORN_BENCH_BOOKS";
const QString kYear = QStringLiteral("115");
const QString kPeriod = QStringLiteral("11-12");
const QString kFirstNumber = QStringLiteral("10000000");

// Each till sells from its own box: track "T" and a letter per run and till.
QString TrackOf(int run, int till) {
    // Run 0, till 0 gives "AA" and run 8, till 15 gives "IP". Both have to stay below 26 to remain
    // letters, and each run needs its own number, or its boxes would repeat tracks already used.
    return QStringLiteral("%1%2").arg(QChar(u'A' + run)).arg(QChar(u'A' + till));
}

// A sale of two items from the two shared stock rows, to the shared customer.
InvoiceSnapshot Sale(const QString& track, int n) {
    InvoiceSnapshot s;
    s.year = kYear;
    s.period = kPeriod;
    s.track = track;
    // Sale 5 of a box has the number 10000005; n has to stay below the count the box was made
    // with.
    s.number = EightDigit(WholeVal(kFirstNumber) + n);
    s.date = QStringLiteral("115-12-15");
    s.issueTime = QStringLiteral("10:00:00");
    s.customerName = QStringLiteral("大華公司");
    s.businessNumber = QStringLiteral("12345676");
    s.customerCode = QStringLiteral("1");
    for (const char* code : {"1", "2"}) {
        // Two items of 2 at 50 make 100 each: 200 untaxed, 10 tax at 0.05, 210 in total.
        // RawTill::record writes the 210 and the quantities of 2 as literals, so a change here has
        // to be made there too.
        s.items.append({QStringLiteral("紙杯"), QStringLiteral("2"), QStringLiteral("50"),
                        QStringLiteral("40"), QStringLiteral("100"), QString::fromLatin1(code)});
    }
    s.untaxed = QStringLiteral("200");
    s.tax = QStringLiteral("10");
    s.total = QStringLiteral("210");
    s.rate = QStringLiteral("0.05");
    s.taxType = QStringLiteral("應稅");
    return s;
}

// The same transaction as the program's recording, through bare libpq, statement for statement:
// the number's row locked and the hold's checks (the date order, another till's booklet), the
// customer and the stock rows locked, the customer's total, the stock taken and the row filled,
// the date order checked again one till of the track at a time; each statement prepared once
// and its values sent as parameters.
class RawTill {
  public:
    RawTill(const QString& conninfo, const QString& tillName)
        : db_(PQconnectdb(conninfo.toUtf8().constData())), tillName_(tillName.toUtf8()) {}
    ~RawTill() { PQfinish(db_); }
    RawTill(const RawTill&) = delete;
    RawTill& operator=(const RawTill&) = delete;
    bool ok() const { return PQstatus(db_) == CONNECTION_OK; }

    bool record(const InvoiceSnapshot& s) {
        // A failure below returns with this transaction still open. RunChild then gives the till
        // up, and closing the connection rolls the work back.
        if (!run("BEGIN", {})) return false;
        QStringList assignments;
        QList<QByteArray> values;
        for (const QString& column : SalesColumns()) {
            if (column == u"年度" || column == u"月份" || column == u"字軌" ||
                column == u"發票八碼") {
                continue;
            }
            // The size is read before the append, so the markers run from $1 in step with values.
            // Text columns get their own name as filler, number columns 0.
            assignments << column + QStringLiteral("=$") + QString::number(assignments.size() + 1);
            values << (IsNumberColumn(column) ? QByteArray("0") : column.toUtf8());
        }
        const qsizetype n = assignments.size();
        // The five WHERE markers go on from the assignments: after 40 of them they are $41 to $45,
        // in the order the values are appended below. The last lets the update match only a row
        // that is still 空白.
        const QString fill = QStringLiteral("UPDATE 銷項 SET ") + assignments.join(u',') +
                             QStringLiteral(
                                 " WHERE 年度=$%1 AND 月份=$%2 AND 字軌=$%3 AND "
                                 "發票八碼=$%4 AND 狀態=$%5")
                                 .arg(n + 1)
                                 .arg(n + 2)
                                 .arg(n + 3)
                                 .arg(n + 4)
                                 .arg(n + 5);
        values << s.year.toUtf8() << s.period.toUtf8() << s.track.toUtf8() << s.number.toUtf8()
               << QByteArrayLiteral("空白");
        const QByteArray key[] = {s.year.toUtf8(), s.period.toUtf8(), s.track.toUtf8(),
                                  s.number.toUtf8()};
        const QByteArray dateOrder =
            "SELECT 發票八碼, 發票日期 FROM 銷項 WHERE 年度=$1 AND 月份=$2 AND 字軌=$3 AND "
            "發票日期<>'' AND ((發票八碼>$4 AND 發票日期<$5) OR (發票八碼<$6 AND 發票日期>$7)) "
            "ORDER BY 發票八碼 LIMIT 1";
        const QList<QByteArray> dateOrderValues{key[0],          key[1], key[2],         key[3],
                                                s.date.toUtf8(), key[3], s.date.toUtf8()};
        // The chain stops at the first statement that fails. Every till locks customer 1 and keeps
        // it until its COMMIT, so from there on the raw tills take turns. The stock rows are
        // locked in the order of 流水號, so two tills cannot each hold a row the other wants. The
        // advisory lock also lasts until the COMMIT, so the second date check runs while it is
        // held.
        const bool done =
            run("SELECT 狀態 FROM 銷項 WHERE 年度=$1 AND 月份=$2 AND 字軌=$3 AND 發票八碼=$4 "
                "FOR UPDATE",
                {key[0], key[1], key[2], key[3]}) &&
            run(dateOrder, dateOrderValues) &&
            run("SELECT 領用, 起號, 迄號 FROM 配號領用 WHERE 年度=$1 AND 月份=$2 AND 字軌=$3 AND "
                "起號<=$4 AND 迄號>=$5 AND 專用='1' AND 領用<>$6 LIMIT 1",
                {key[0], key[1], key[2], key[3], key[3], tillName_}) &&
            run("SELECT 流水號 FROM 客戶 WHERE 流水號 IN ($1) ORDER BY 流水號 FOR UPDATE", {"1"}) &&
            run("SELECT 流水號 FROM 留抵 WHERE 流水號 IN ($1,$2) ORDER BY 流水號 FOR UPDATE",
                {"1", "2"}) &&
            run("UPDATE 客戶 SET 交易統計=COALESCE(交易統計,0)+$1, 交易日期=$2, 客戶名稱=$3, "
                "客戶統編=$4 WHERE 流水號=$5",
                {"210", s.date.toUtf8(), s.customerName.toUtf8(), s.businessNumber.toUtf8(),
                 "1"}) &&
            run("UPDATE 留抵 SET 數量=CASE 流水號 WHEN $1 THEN 數量+$2 WHEN $3 THEN 數量+$4 END, "
                "出貨日期=$5 WHERE 流水號 IN ($6,$7)",
                {"1", "-2", "2", "-2", s.date.toUtf8(), "1", "2"}) &&
            run(fill.toUtf8(), values) &&
            run("SELECT pg_advisory_xact_lock(hashtext($1))",
                {(QStringLiteral("發票日期順序 ") + s.year + s.period + s.track).toUtf8()}) &&
            run(dateOrder, dateOrderValues) && run("COMMIT", {});
        return done;
    }

  private:
    bool run(const QByteArray& sql, const QList<QByteArray>& values) {
        // An empty name marks a statement not yet prepared on this connection; the new entry is
        // already counted, so the first name is raw_1.
        QByteArray& name = prepared_[sql];
        if (name.isEmpty()) {
            name = "raw_" + QByteArray::number(prepared_.size());
            PGresult* made = PQprepare(db_, name.constData(), sql.constData(), 0, nullptr);
            const bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
            PQclear(made);
            if (!ok) return false;
        }
        std::vector<const char*> parameters;
        for (const QByteArray& value : values) parameters.push_back(value.constData());
        PGresult* result = PQexecPrepared(db_, name.constData(), int(parameters.size()),
                                          parameters.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }

    PGconn* db_;
    QByteArray tillName_;
    QHash<QByteArray, QByteArray> prepared_;
};

// One till's part of a run; 0 when every invoice was recorded.
int RunChild(const QString& kind, const QString& track, int count, const QString& folder) {
    const QString conninfo = qEnvironmentVariable(kBooksVariable);
    if (kind == u"raw") {
        // A child's folder has no till file: the host name, as the program's tills are named.
        RawTill till(conninfo, TillFacts{}.shownName());
        if (!till.ok()) return 1;
        for (int n = 0; n < count; ++n) {
            if (!till.record(Sale(track, n))) return 1;
        }
        return 0;
    }
    InitProgram(folder, QStringLiteral("Talvorn"), QStringLiteral("115-12-15"));
    QDir(folder).mkdir(QStringLiteral("log"));
    Context context(conninfo);
    AppSettingsRecord settings = context.settings();
    settings.BackupAfterPrint = QStringLiteral("1");
    if (!context.saveSettings(settings).isEmpty()) return 1;
    try {
        Db books(context.books());
        for (int n = 0; n < count; ++n) {
            const InvoiceSnapshot sale = Sale(track, n);
            if (kind == u"whole") {
                if (!RecordPrintedInvoice(context, sale, nullptr)) return 1;
            } else {
                // Reached by any kind other than raw and whole. The number is held anew for each
                // sale and has to be held before RecordInDatabase, which works on that hold.
                HeldNumber held(books, sale, context.till().shownName());
                RecordInDatabase(held, sale);
            }
        }
    } catch (const DbError&) {
        return 1;
    }
    return 0;
}

// What each file of the whole path costs one till alone, in ms per invoice: the backup copy, the
// settings file with the next number, and the log lines of a recording, each written as the
// recording writes it, `count` times over.
QString FileShares(const QString& folder, int count) {
    InitProgram(folder, QStringLiteral("Talvorn"), QStringLiteral("115-12-15"));
    QDir(folder).mkdir(QStringLiteral("log"));
    Context context;
    // Gives the mean of count writes: 200 of them in 500 ms give "2.500". The making of each Sale
    // is timed too, and count must not be 0. ZZ is a track that no run here uses.
    const auto perInvoice = [count](const std::function<void(const InvoiceSnapshot&)>& write) {
        QElapsedTimer clock;
        clock.start();
        for (int n = 0; n < count; ++n) write(Sale(QStringLiteral("ZZ"), n));
        return QString::number(clock.nsecsElapsed() / 1e6 / count, 'f', 3);
    };
    const QString backup = perInvoice([](const InvoiceSnapshot& sale) {
        QString error;
        if (!WriteBackupCopy(sale, &error)) throw DbError(error);
    });
    const QString settings =
        perInvoice([&context](const InvoiceSnapshot& sale) { AdvanceToNextNumber(context, sale); });
    const QString log = perInvoice([&context](const InvoiceSnapshot& sale) {
        for (const char* line :
             {"產生備份檔", "客戶交易金額累計(1)", "扣除留抵稅額", "寫入銷項資料"}) {
            context.log().write(QStringLiteral("列印--") + QString::fromUtf8(line) + sale.number);
        }
    });
    return QStringLiteral("backup_copy %1 settings %2 log_lines %3").arg(backup, settings, log);
}

// Invoices per second of `tills` processes recording `count` invoices each at once.
double Throughput(const QString& conninfo, const QString& kind, int run, int tills, int count) {
    {
        // The boxes are made before the clock starts, so they cost the run nothing. The block ends
        // the Db before CloseIdleConnection is called.
        Db db(ServerBooksAt(conninfo));
        for (int t = 0; t < tills; ++t) {
            GenerateBox(db, MakeBlankBox(kYear, kPeriod, TrackOf(run, t), kFirstNumber, count));
        }
    }
    CloseIdleConnection();
    std::vector<std::unique_ptr<QProcess>> processes;
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kBooksVariable), conninfo);
    QElapsedTimer clock;
    // The time covers each child's start, its connecting and its setup as well as the sales.
    clock.start();
    for (int t = 0; t < tills; ++t) {
        folders.push_back(std::make_unique<QTemporaryDir>());
        auto& process = processes.emplace_back(std::make_unique<QProcess>());
        process->setProcessEnvironment(environment);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--till-child"), kind, TrackOf(run, t),
                        QString::number(count), folders.back()->path()});
    }
    bool ok = true;
    for (auto& process : processes) {
        // ok stands last so that every child is waited for, up to ten minutes each, even after one
        // has failed.
        ok = process->waitForFinished(600000) && process->exitCode() == 0 && ok;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    // 16 tills of 200 invoices in 8 seconds give 400; 0 stands for a failed run.
    return ok && seconds > 0 ? tills * count / seconds : 0;
}

}  // namespace

int RunTillChild(const QStringList& arguments) {
    // Places 0 and 1 hold the program path and --till-child; the rest follow the order in which
    // Throughput passes them.
    return RunChild(arguments.value(2), arguments.value(3), arguments.value(4).toInt(),
                    arguments.value(5));
}

int RunTillThroughput(const QString& conninfo, QTextStream& out) {
    EnsureDatabase(ServerBooksAt(conninfo));
    {
        Db db(ServerBooksAt(conninfo));
        // The sales name customer 1 and stock rows 1 and 2, so these have to be the first rows of
        // their tables. The stock far outlasts the bench: an invoice sells 2 from each row, and
        // the nine runs make 12,600 invoices.
        db.exec(QStringLiteral("INSERT INTO 留抵 (品名,數量) VALUES ('紙杯',1e9),('馬克杯',1e9)"));
        db.exec(
            QStringLiteral("INSERT INTO 客戶 (客戶名稱,客戶統編,交易統計) VALUES "
                           "('大華公司','12345676',0)"));
    }
    constexpr int kPerTill = 200;
    out << "tills whole_per_s database_per_s raw_libpq_per_s whole/raw database/raw" << Qt::endl;
    // Goes up with each of the nine runs, so that TrackOf never gives two runs the same track.
    int run = 0;
    int status = 0;
    for (const int tills : {1, 4, 16}) {
        const double whole = Throughput(conninfo, QStringLiteral("whole"), run++, tills, kPerTill);
        const double database =
            Throughput(conninfo, QStringLiteral("database"), run++, tills, kPerTill);
        const double raw = Throughput(conninfo, QStringLiteral("raw"), run++, tills, kPerTill);
        // A failed measurement marks the whole bench as failed but lets the remaining ones go on
        // and be printed.
        if (whole == 0 || database == 0 || raw == 0) status = 1;
        out << tills << ' ' << qRound(whole) << ' ' << qRound(database) << ' ' << qRound(raw) << ' '
            << QString::number(raw > 0 ? whole / raw : 0, 'f', 2) << ' '
            << QString::number(raw > 0 ? database / raw : 0, 'f', 2) << Qt::endl;
    }
    const QTemporaryDir folder;
    out << "whole_path_files_ms_per_invoice " << FileShares(folder.path(), kPerTill) << Qt::endl;
    return status;
}
