// Times the filing, amount, search and media-file actions on the large database.
#include <QFile>
#include <QWidget>

#include "bench.h"
#include "core/context.h"
#include "db/database.h"
#include "einvoice/uploadstatus.h"
#include "raw.h"
#include "reports/amounts.h"
#include "reports/filing.h"
#include "reports/invoicesearch.h"
#include "reports/mediafile.h"
#include "reports/reportpages.h"
#include "reports/salesrange.h"

namespace {

// A wrong or empty result is thrown as DbError, the one type main catches around an action, so the
// action is printed as failed and the rest still run. The text is read as Latin-1, so keep it
// plain ASCII.
void Require(bool ok, const char* what) {
    if (!ok) throw DbError(QStringLiteral("bench: ") + QString::fromLatin1(what));
}

// "單盒計算": one box read, counted and its statistics line made.
void PerBox(Context& context) {
    // The facts name the last box built, with 100 issued rows and 150 blank ones. ReadBox has to
    // return the blank rows too for the count of 250 to hold.
    const LargeDatabaseFacts& f = LargeDatabase();
    const QList<BoxRow> rows =
        ReadBox(context.books(), f.year, f.period, f.track, f.firstNumber, 250);
    // An exact count, because a shorter read would give a flattering time instead of an error.
    Require(rows.size() == 250, "box not found");
    Require(!StatisticsRow(f.year, f.period, f.track, f.firstNumber, rows).isEmpty(), "no line");
}

// "計算合計": both tables of one period walked and summed, the summary made.
void AmountCalculation(Context& context) {
    const LargeDatabaseFacts& f = LargeDatabase();
    PeriodRows rows;
    // One call gives the sums and also fills rows, so the summary below is made without a second
    // read.
    const PeriodSums sums = SumPeriod(context.books(), f.year, f.period, &rows);
    // As built, the period holds 20 boxes of 250 sales rows, 5000 in all. An empty side would mean
    // that the time covers only half of the work.
    Require(!rows.sales.isEmpty() && !rows.purchases.isEmpty(), "empty period");
    Require(SummaryRows(sums).size() == 11, "no summary");
}

// "開始搜尋" by an item-name fragment within one year, up to the hits the window lists.
void Search(Context& context) {
    SearchCriteria criteria;
    criteria.byYear = true;
    criteria.year = LargeDatabase().year;
    // The fragment occurs in one of the twelve goods, 保溫杯, and only 品名1 is filled in the built
    // sales, so about one issued invoice in twelve matches.
    criteria.text = QStringLiteral("保溫");
    // No reading of the uploads: the bench has no upload folders.
    Require(!SearchInvoices(context.books(), criteria, UploadReading{}).isEmpty(), "no hit");
}

// The rows are read on the first call and kept for the whole process. Every later call gives the
// same rows, whatever context it is passed, so the second round on server books reuses those of
// the file. The box_report action calls this as its preparation, which keeps the read out of the
// measured time.
QList<BoxRow> BenchBox(const Context& context) {
    const LargeDatabaseFacts& f = LargeDatabase();
    static const QList<BoxRow> rows =
        ReadBox(context.books(), f.year, f.period, f.track, f.firstNumber, 250);
    return rows;
}

// "顯示單盒報表": onebox.htm written for 250 rows.
void BoxReport(Context& context) {
    // WriteReportFile gives the failure as text, empty on success. Making the lines is part of the
    // measured time, reading the rows is not.
    const QString failure = WriteReportFile(
        ReportFolder() + QStringLiteral("onebox.htm"),
        BoxReportLines(QStringLiteral("好好商行"), BenchBox(context), QDate::currentDate()));
    Require(failure.isEmpty(), "report not written");
}

// The period's media file made and written.
void MediaFileOfPeriod(Context& context) {
    // A copy of the settings: the numbers set below reach ReadMediaPeriod but are never saved to
    // the context.
    AppSettingsRecord company = context.settings();
    company.MyTaxRegistration = QStringLiteral("123456789");
    // RawMediaFile opens 12345676.TXT in the report folder, so change this number and that file
    // name together.
    company.MyBusinessNumber = QStringLiteral("12345676");
    const LargeDatabaseFacts& f = LargeDatabase();
    const MediaFile file = MakeMediaFile(ReadMediaPeriod(
        context.books(), company, context.eInvoice(), f.year, f.period, QStringLiteral("1")));
    // Checked before writing, so that a refused file is reported as refused and not as a write
    // failure.
    Require(file.refusal.isEmpty(), "media file refused");
    Require(WriteMediaFile(ReportFolder(), file).isEmpty(), "media file not written");
}

// The period's sales, purchases and both kinds of allowances read as the media file reads them,
// and a file of the program's last media file's bytes written in place as the program writes it.
void RawMediaFile(Context& context) {
    // Needs the file that MediaFileOfPeriod writes. The first run of an action has the program go
    // before the bare connection, so the file is there by the time this reads it.
    const LargeDatabaseFacts& f = LargeDatabase();
    const QVariantList key{f.year, f.period};
    RawConnection db(context.books());
    db.run(QStringLiteral("SELECT 發票日期, 字軌, 發票八碼, 客戶統編, 狀態, 未稅, 稅金, 電子發票, "
                          "隨機碼, 含稅, 稅率 FROM 銷項 WHERE 年度 = ? AND 月份 = ? ORDER BY 字軌, "
                          "發票八碼"),
           key);
    db.run(
        QStringLiteral("SELECT 發票日期, 字軌, 發票八碼, 廠商統編, 稅別, 未稅, 稅金, 憑證種類 "
                       "FROM 進項 WHERE 年度 = ? AND 月份 = ? ORDER BY 發票日期, 字軌, 發票八碼"),
        key);
    // Both allowance tables are given the alias a and have a 折讓日期 column, so one condition serves
    // both statements below.
    const RangeCondition period = RangeRows(SalesRange::OfPeriod(f.year, f.period),
                                            QStringLiteral("折讓日期"), QStringLiteral("a."));
    // Values are bound in the order of the question marks: those of the period first, then the
    // status to leave out. The list is copied because period is const and << appends in place.
    const QVariantList live = QVariantList(period.values) << QStringLiteral("作廢");
    // The LEFT JOIN keeps an allowance whose sale is not found, with nulls in the sale's columns.
    // The IS NULL test is needed because comparing a null status with <> gives null, which would
    // drop the row.
    db.run(
        QStringLiteral("SELECT a.折讓單號, a.折讓日期, a.字軌, a.發票八碼, s.客戶統編, s.客戶名稱, "
                       "s.狀態, a.金額, a.稅金, s.電子發票 FROM 折讓 a LEFT JOIN 銷項 s ON "
                       "s.字軌 = a.字軌 AND s.發票八碼 = a.發票八碼 AND s.發票日期 = a.發票日期 "
                       "WHERE ") +
            period.sql +
            QStringLiteral(" AND (a.狀態 IS NULL OR a.狀態 <> ?) ORDER BY a.折讓日期, "
                           "a.折讓單號, a.字軌, a.發票八碼, a.序號"),
        live);
    db.run(QStringLiteral("SELECT a.流水號, a.折讓日期, a.字軌, a.發票八碼, a.廠商統編, a.廠商, "
                          "p.稅別, a.未稅, a.稅金, p.憑證種類 FROM 進項折讓 a LEFT JOIN 進項 p ON "
                          "p.流水號 = a.進項流水號 WHERE ") +
               period.sql +
               QStringLiteral(" AND (a.狀態 IS NULL OR a.狀態 <> ?) ORDER BY a.折讓日期, a.字軌, "
                              "a.發票八碼, a.流水號"),
           live);
    QFile written(ReportFolder() + QStringLiteral("12345676.TXT"));
    if (!written.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("bench: no media file"));
    // Written under another name, so the program's own file stays as it is for the next run.
    RawReplaceFile(ReportFolder() + QStringLiteral("raw.TXT"), written.readAll());
}

// The counterpart of PerBox: the read alone, without the statistics line. The limit of 250 ends it
// at the box's last number.
void RawPerBox(Context& context) {
    const LargeDatabaseFacts& f = LargeDatabase();
    RawConnection db(context.books());
    db.run(QStringLiteral("SELECT 發票日期, 字軌, 發票八碼, 客戶統編, 客戶名稱, 未稅, "
                          "稅金, 狀態, 流水號 FROM 銷項 WHERE 發票八碼 >= ? AND "
                          "年度 = ? AND 月份 = ? AND 字軌 = ? ORDER BY 發票八碼 LIMIT ?"),
           {f.firstNumber, f.year, f.period, f.track, 250});
}

void RawAmountCalculation(Context& context) {
    const LargeDatabaseFacts& f = LargeDatabase();
    RawConnection db(context.books());
    // A table name cannot be bound as a value, so it is put into the text; year and period are
    // bound. With the two reads below, this makes four statements.
    for (const char* table : {"銷項", "進項"}) {
        db.run(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 年度 = ? AND 月份 = ?")
                   .arg(QString::fromUtf8(table)),
               {f.year, f.period});
    }
    db.run(QStringLiteral("SELECT 發票日期, 客戶統編, 字軌, 發票八碼, 未稅, 稅金, "
                          "狀態, 客戶名稱 FROM 銷項 WHERE 年度 = ? AND 月份 = ?"),
           {f.year, f.period});
    db.run(QStringLiteral("SELECT 發票日期, 廠商, 字軌, 發票八碼, 未稅, 稅金, 稅別 "
                          "FROM 進項 WHERE 年度 = ? AND 月份 = ?"),
           {f.year, f.period});
}

void RawSearch(Context& context) {
    RawConnection db(context.books());
    QStringList names;
    // The year comes first because its question mark stands before those of the six LIKE patterns
    // added in the loop.
    QVariantList values{LargeDatabase().year};
    // Gives 品名1 LIKE ? to 品名6 LIKE ?. They are joined with OR inside brackets, since AND binds
    // tighter and the year would otherwise limit only the first of them.
    for (int n = 1; n <= 6; ++n) {
        names << QStringLiteral("品名%1 LIKE ?").arg(n);
        values << QStringLiteral("%保溫%");
    }
    // The e-invoice mark too: the list shows an e-invoice's upload beside it.
    db.run(QStringLiteral("SELECT 發票日期, 年度, 月份, 字軌, 發票八碼, 客戶名稱, "
                          "客戶統編, 未稅, 稅金, 含稅, 狀態, 流水號, 電子發票 FROM 銷項 "
                          "WHERE 流水號 > 0 AND 年度 = ? AND (") +
               names.join(QStringLiteral(" OR ")) + QStringLiteral(") ORDER BY 發票日期, 發票八碼"),
           values);
}

// The values are order, name, preparation, run, number of runs, bare counterpart and server limit.
// The registrar adds them to the list before main starts, and main sorts by order because the
// files' statics have no fixed sequence. Of 21 runs the median is the eleventh time; a server
// median above 1.5 times the file's is listed as a miss.
const BenchRegistrar perBox(
    {610, QStringLiteral("per_box_calculation"), {}, PerBox, 21, RawPerBox, 1.5});
const BenchRegistrar amounts({620,
                              QStringLiteral("amount_calculation"),
                              {},
                              AmountCalculation,
                              21,
                              RawAmountCalculation,
                              1.5});
const BenchRegistrar search(
    {630, QStringLiteral("invoice_search"), {}, Search, 21, RawSearch, 1.5});
// The preparation runs untimed before each run, but only its first call reads the box. There is no
// bare counterpart, so the raw columns show dashes.
const BenchRegistrar boxReport({640,
                                QStringLiteral("box_report"),
                                [](Context& context) { BenchBox(context); },
                                BoxReport,
                                21,
                                {},
                                1.5});
const BenchRegistrar mediaFile(
    {650, QStringLiteral("media_file"), {}, MediaFileOfPeriod, 21, RawMediaFile, 1.5});

}  // namespace
