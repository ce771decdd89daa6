/*
 * Builds a SQLite file with ten years of made-up sales, purchases, stock, customers and products,
 * and tells the benches where its last, partly used box lies. Fill writes the tables through
 * InsertRows, working out nearly every value from the row number and drawing the rest from one
 * generator with a fixed seed, so each build gives the same data. LargeDatabase repeats Fill's
 * arithmetic without opening the file, so the two must be changed together. BuildLargeDatabaseOnce
 * fills a file under a temporary name and renames it when complete; later runs reuse it.
 */
#include "largedb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include "bench.h"
#include "common/roc.h"
#include "db/database.h"
#include "db/schema.h"

namespace {

// Ten years of six periods with 20 boxes each, 300000 sales rows in all. Fill divides by the
// literal 120 and 20, so another count changes the number of years, not the boxes in a period.
constexpr int kBoxes = 1200;
constexpr int kBoxSize = 250;
constexpr int kPurchases = 60000;
constexpr int kStockRows = 120000;
constexpr int kCustomers = 20000;
constexpr int kProducts = 100000;
// Part of the cached file's name. Raise it when Fill's data change, or the benches go on using the
// file built before.
constexpr int kLayoutVersion = 3;

// Rows pick goods by position, so a change of order or length changes the data. The search bench
// needs an entry containing 保溫.
const QStringList& Goods() {
    static const QStringList goods{
        QStringLiteral("紙杯"),   QStringLiteral("馬克杯"), QStringLiteral("保溫杯"),
        QStringLiteral("原子筆"), QStringLiteral("筆記本"), QStringLiteral("影印紙"),
        QStringLiteral("資料夾"), QStringLiteral("釘書機"), QStringLiteral("膠帶"),
        QStringLiteral("便利貼"), QStringLiteral("墨水匣"), QStringLiteral("計算機")};
    return goods;
}

// Two letters, the second changing fastest: box 0 is AA, 27 is BB, and after 676 boxes the tracks
// start again at AA.
QString BoxTrack(int box) {
    return QString(QChar(u'A' + box / 26 % 26)) + QChar(u'A' + box % 26);
}

// The function must give its values in the order of the columns, since they are bound by position.
// One prepared statement in one transaction serves all the rows, which spares a commit for each.
void InsertRows(Db& db, const QString& table, const QStringList& columns, int count,
                const std::function<QVariantList(int)>& values) {
    Transaction transaction(db);
    QSqlQuery query(db.handle());
    query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, ColumnList(columns), Placeholders(columns.size())));
    for (int i = 0; i < count; ++i) {
        const QVariantList row = values(i);
        for (int c = 0; c < row.size(); ++c) query.bindValue(c, row.at(c));
        if (!query.exec()) throw DbError(QStringLiteral("bench: insert failed"));
    }
    transaction.commit();
}

void Fill(const QString& path) {
    EnsureDatabase(path);
    Db db(FileBooks(path));
    // SQLite then does not wait for the disk, which speeds up the build. A power cut could damage
    // the file, but until the end it has only its temporary name.
    db.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    // Sales, stock and customers draw from this in turn, so one more draw, or another order of the
    // tables, changes all the values drawn after it.
    QRandomGenerator random(20261215);
    const QStringList sales = SalesColumns();
    InsertRows(db, QStringLiteral("銷項"), sales, kBoxes * kBoxSize, [&](int i) {
        // Row 299999 is in box 1199: year 105 + 9 = 114, period index 59 % 6 = 5, track UD, number
        // 10000000 + 249 + 1000 = 10001249. The 1000 is added from box 676 on, where tracks
        // repeat, to keep track and number unique together.
        const int box = i / kBoxSize;
        const int year = 105 + box / 120;
        const QString period = Periods().at(box / 20 % 6);
        // All boxes are fully issued but the last, which has 100 issued rows and 150 blank ones
        // left to issue.
        const bool issued = box < kBoxes - 1 || i % kBoxSize < 100;
        QVariantList v;
        // The exact names are tested before the prefixes, so 品名1 gets a product while 品名2 to 品名6
        // stay empty. A column that no branch names gets 0.0, so a new text column needs a branch
        // of its own.
        for (const QString& column : sales) {
            if (column == QStringLiteral("年度"))
                v << QString::number(year);
            else if (column == QStringLiteral("月份"))
                v << period;
            else if (column == QStringLiteral("字軌"))
                v << BoxTrack(box);
            else if (column == QStringLiteral("發票八碼"))
                v << EightDigit(10000000 + i % kBoxSize + box / 676 * 1000);
            else if (column == QStringLiteral("狀態"))
                v << (issued ? QStringLiteral("應稅") : QStringLiteral("空白"));
            else if (column == QStringLiteral("發票日期"))
                v << (issued ? QStringLiteral("%1-%2-15").arg(year).arg(period.left(2))
                             : QString(""));
            else if (column == QStringLiteral("客戶名稱"))
                v << (issued ? QStringLiteral("客戶%1").arg(random.bounded(kCustomers))
                             : QString(""));
            else if (column == QStringLiteral("品名1"))
                v << (issued ? Goods().at(random.bounded(Goods().size())) : QString(""));
            else if (column == QStringLiteral("數量1") || column == QStringLiteral("單價1") ||
                     column == QStringLiteral("小計1") || column == QStringLiteral("未稅") ||
                     column == QStringLiteral("含稅"))
                v << (issued ? 100.0 : 0.0);
            else if (column.startsWith(QStringLiteral("品名")) ||
                     column.startsWith(QStringLiteral("抬頭")) ||
                     column.startsWith(QStringLiteral("備註")) ||
                     column == QStringLiteral("客戶統編") || column == QStringLiteral("電子發票") ||
                     column == QStringLiteral("隨機碼"))
                v << QString("");
            else
                v << 0.0;
        }
        return v;
    });
    InsertRows(db, QStringLiteral("進項"), PurchaseColumns(), kPurchases, [&](int i) {
        // 6000 purchases a year, 500 a month. Row 59999 falls in year 105 + 9 = 114 and month 119
        // % 12 + 1 = 12; months below ten get a leading zero.
        const int year = 105 + i / 6000;
        const QString month = QStringLiteral("%1").arg(i / 500 % 12 + 1, 2, 10, QLatin1Char('0'));
        QVariantList v{QStringLiteral("供應商%1").arg(i % 300),
                       QStringLiteral("%1-%2-10").arg(year).arg(month),
                       BoxTrack(i % 500),
                       EightDigit(20000000 + i),
                       QString::number(year),
                       PeriodOfMonthText(month)};
        // Two of the six lines are filled, each 10 * 50 = 500. Their sum of 1000, the tax of 50
        // and the total of 1050 are set below to agree.
        for (int n = 1; n <= 6; ++n) {
            if (n <= 2)
                v << Goods().at((i + n) % Goods().size()) << 10.0 << 50.0 << 500.0;
            else
                v << QString("") << 0.0 << 0.0 << 0.0;
        }
        v << QStringLiteral("應稅") << 1000.0 << 0.05 << 50.0 << 1050.0 << QStringLiteral("")
          << QStringLiteral("");
        return v;
    });
    // Two stock rows for each purchase: i / 2 gives the track and number of purchase i / 2, and i
    // / 12000 its year. Twelve goods with 97 suffixes make 1164 names, about 103 rows each.
    // Quantities run from -5 to 49, so there is stock at zero and below to hide.
    InsertRows(db, QStringLiteral("留抵"), StockColumns(), kStockRows, [&](int i) {
        return QVariantList{QStringLiteral("%1-03-10").arg(105 + i / 12000),
                            Goods().at(i % Goods().size()) + QString::number(i % 97),
                            static_cast<double>(random.bounded(-5, 50)),
                            50.0,
                            QStringLiteral("供應商%1").arg(i % 300),
                            BoxTrack(i / 2 % 500),
                            EightDigit(20000000 + i / 2),
                            QStringLiteral(" ")};
    });
    // The names run from 客戶0 to 客戶19999, the same range the sales draw theirs from.
    InsertRows(db, QStringLiteral("客戶"), CustomerColumns(), kCustomers, [&](int i) {
        return QVariantList{QStringLiteral("客戶%1").arg(i), EightDigit(12345000 + i),
                            static_cast<double>(random.bounded(100000)),
                            QStringLiteral("114-01-01")};
    });
    InsertRows(db, QStringLiteral("商品"), ProductColumns(), kProducts, [&](int i) {
        return QVariantList{QStringLiteral("P%1").arg(i, 6, 10, QChar(u'0')),
                            ProductBarcode(i),
                            Goods().at(i % Goods().size()) + QString::number(i),
                            double(50 + i % 500),
                            QStringLiteral("應稅"),
                            double(30 + i % 300)};
    });
    // Stores statistics on the tables for SQLite's query planner, so it has to come after the
    // rows.
    db.exec(QStringLiteral("ANALYZE"));
}

}  // namespace

QString ProductBarcode(int product) {
    const QString digits = QStringLiteral("471%1").arg(product, 9, 10, QChar(u'0'));
    int sum = 0;
    // Counted from the right, the digits weigh 3, 1, 3 and so on. Product 0 has 471000000000, sum
    // 4 + 21 + 1 = 26, check digit 4. The outer remainder turns 10 into 0 when the sum ends in 0.
    // The product number must fit nine digits.
    for (int i = 0; i < 12; ++i) sum += (digits.at(11 - i).unicode() - u'0') * (i % 2 ? 1 : 3);
    return digits + QChar(u'0' + (10 - sum % 10) % 10);
}

const LargeDatabaseFacts& LargeDatabase() {
    static const LargeDatabaseFacts facts = [] {
        LargeDatabaseFacts f;
        const int box = kBoxes - 1;
        // Box 1199 gives year 114, the sixth period, track UD and first number 10001000.
        f.year = QString::number(105 + box / 120);
        f.period = Periods().at(box / 20 % 6);
        f.track = BoxTrack(box);
        f.firstNumber = EightDigit(10000000 + box / 676 * 1000);
        return f;
    }();
    return facts;
}

QString BuildLargeDatabaseOnce(const QString& cacheFolder) {
    QDir().mkpath(cacheFolder);
    const QString path = cacheFolder + QStringLiteral("/large-v%1.db").arg(kLayoutVersion);
    if (QFile::exists(path)) return path;
    QTextStream(stdout) << "building the large database (once) ..." << Qt::endl;
    // The process number keeps two runs that build at once out of each other's file. A leftover of
    // the same name is removed first, or its rows would stay beside the new ones.
    const QString partial =
        path + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    QFile::remove(partial);
    Fill(partial);
    // QFile::rename does not overwrite, so when another run has finished first, its file stays and
    // is the one used.
    QFile::rename(partial, path);
    return path;
}
