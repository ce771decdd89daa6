#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "common/gui/filechooser.h"
#include "fixture.h"
#include "linuxtool.h"
#include "reports/accountantexport.h"
#include "reports/amounts.h"
#include "reports/gui/exportwindow.h"
#include "reports/salesrange.h"
#include "saleskit.h"

namespace {

// Reads a file back with Python: a workbook with openpyxl, each cell as its type and value; a
// CSV file with the csv module, each record as its fields. The system's own Python, for which
// Debian's python3-openpyxl is installed, whatever other Python the PATH finds first.
QJsonValue ReadBack(const char* script, const QString& path) {
    const ToolRun p = RunTool(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"), QString::fromUtf8(script), path}, {}, 120000);
    if (!p.ok()) {
        qWarning("%s", p.err.constData());
        return {};
    }
    return QJsonDocument::fromJson(p.out).object().value(QStringLiteral("v"));
}

const char kWorkbook[] = R"(
import json, sys, datetime, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
def cell(v):
    if v is None: return ["empty", ""]
    if isinstance(v, datetime.datetime): return ["date", v.date().isoformat()]
    if isinstance(v, (int, float)): return ["number", v]
    return ["text", v]
print(json.dumps({"v": [[ws.title, [[cell(c.value) for c in row] for row in ws.iter_rows()]]
                        for ws in book.worksheets]}))
)";

const char kCsv[] = R"(
import csv, json, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    print(json.dumps({"v": list(csv.reader(f))}))
)";

SalesRange Period() {
    return SalesRange::OfPeriod(QStringLiteral("115"), QStringLiteral("11-12"));
}

int Column(const ExportSheet& sheet, const char* title) {
    return static_cast<int>(sheet.titles.indexOf(QString::fromUtf8(title)));
}

// The sums of a number column by the text of another.
QMap<QString, double> SumsBy(const ExportSheet& sheet, const char* key, const char* amount) {
    QMap<QString, double> sums;
    for (const QVariantList& row : sheet.rows) {
        sums[row.at(Column(sheet, key)).toString()] += row.at(Column(sheet, amount)).toDouble();
    }
    return sums;
}

QStringList Texts(const ExportSheet& sheet, const char* title) {
    QStringList texts;
    for (const QVariantList& row : sheet.rows) texts << row.at(Column(sheet, title)).toString();
    return texts;
}

// The file's bytes now: a file replaced whole is a new file under the old name.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Press(QWidget& window, const char* button) {
    QTest::mouseClick(window.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

}  // namespace

class ExportsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // The tables of a period: the issued sales less the allowances, and the purchases less the
    // allowances received, by tax type, are the amount calculation's figures.
    void tablesHoldTheReportsFigures_data() { AddEngineRows(); }
    void tablesHoldTheReportsFigures() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        SalesBooks(app.context());
        const QList<ExportSheet> sheets = ReadExportSheets(app.context().books(), Period());
        QCOMPARE(sheets.size(), 6);
        const ExportSheet& sales = sheets[0];
        const ExportSheet& items = sheets[1];
        const ExportSheet& voids = sheets[2];
        const ExportSheet& allowances = sheets[3];
        const ExportSheet& purchases = sheets[4];
        const ExportSheet& received = sheets[5];

        QCOMPARE(Texts(sales, "發票號碼"),
                 (QStringList{"WW00000001", "WW00000002", "WW00000003", "WW00000005"}));
        QCOMPARE(sales.rows[0].at(Column(sales, "發票日期")),
                 QVariant(QStringLiteral("115-11-20")));
        QCOMPARE(sales.rows[0].at(Column(sales, "發票日期(西元)")), QVariant(QDate(2026, 11, 20)));
        QCOMPARE(sales.rows[0].at(Column(sales, "總計")), QVariant(1050.0));
        QCOMPARE(Texts(items, "品名"),
                 (QStringList{"保溫杯", "茶壺", "茶壺", "保溫杯", "筆, 紅\"色\""}));
        QCOMPARE(Texts(items, "序號"), (QStringList{"1", "6", "1", "1", "2"}));
        QCOMPARE(Texts(voids, "發票號碼"), QStringList{"WW00000004"});
        QCOMPARE(Texts(allowances, "折讓單號"), (QStringList{"A1", "A1"}));
        QCOMPARE(Texts(allowances, "課稅別"), (QStringList{"應稅", "應稅"}));
        QCOMPARE(Texts(purchases, "憑證種類"), (QStringList{"三聯式", "三聯式"}));
        QCOMPARE(Texts(received, "原發票號碼"), QStringList{"QA00000011"});

        PeriodRows rows;
        const PeriodSums sums =
            SumPeriod(app.context().books(), QStringLiteral("115"), QStringLiteral("11-12"), &rows);
        const QMap<QString, double> sold = SumsBy(sales, "課稅別", "銷售額");
        const QMap<QString, double> taken = SumsBy(allowances, "課稅別", "折讓金額");
        QCOMPARE(float(sold["應稅"] - taken["應稅"]), sums.salesTaxable);
        QCOMPARE(float(SumsBy(sales, "課稅別", "稅額")["應稅"] -
                       SumsBy(allowances, "課稅別", "折讓稅額")["應稅"]),
                 sums.salesTax);
        QCOMPARE(float(sold["零稅"]), sums.salesZero);
        QCOMPARE(float(sold["免稅"]), sums.salesExempt);
        QCOMPARE(float(SumsBy(purchases, "課稅別", "未稅")["應稅"] -
                       SumsBy(received, "課稅別", "折讓金額")["應稅"]),
                 sums.purchTaxable);
        QCOMPARE(float(SumsBy(purchases, "課稅別", "未稅")["免稅"]), sums.purchExempt);
        QCOMPARE(sums.purchTaxable, 1800.0f);

        // Days rather than a period: the rows of their own dates.
        const SalesRange december =
            SalesRange::OfDates(QStringLiteral("115-12-01"), QStringLiteral("115-12-31"));
        QCOMPARE(
            Texts(ReadExportSheet(app.context().books(), ExportTable::Sales, december), "發票號碼"),
            (QStringList{"WW00000003", "WW00000005"}));
        QCOMPARE(
            ReadExportSheet(app.context().books(), ExportTable::Allowances, december).rows.size(),
            2);
        QCOMPARE(Texts(ReadExportSheet(app.context().books(), ExportTable::Purchases, december),
                       "發票號碼"),
                 QStringList{"QA00000012"});
    }

    // Through the window and back: the workbook read by openpyxl has numbers as numbers, days
    // as dates and numbers with leading zeros as texts; the CSV file read by Python's csv
    // module gives back every field, quotes and commas included; both offered names hold the
    // period.
    void filesAreWrittenAndReadBack() {
        TestAppFolder app;
        SalesBooks(app.context());
        ExportWindow window(app.context(), nullptr);
        QCOMPARE(window.objectName(), QStringLiteral("AccountantExportWindow"));
        window.findChild<QLineEdit*>(QStringLiteral("TextYear"))->setText(QStringLiteral("115"));
        window.findChild<QComboBox*>(QStringLiteral("ComboPeriod"))
            ->setCurrentText(QStringLiteral("11-12"));
        QString offered, answer;
        FileChooser::setAnswer([&](FileChooser::Kind, const QString& suggested) {
            offered = suggested;
            return answer;
        });

        answer = app.file("帳務");  // the suffix is added
        Press(window, "ExportXlsx");
        QCOMPARE(offered, QStringLiteral("帳務資料_115-11-12.xlsx"));
        QCOMPARE(ShownTexts(), QStringList{QStringLiteral("已匯出 15 筆: ") +
                                           QDir::toNativeSeparators(app.file("帳務.xlsx"))});
        const QJsonArray book = ReadBack(kWorkbook, app.file("帳務.xlsx")).toArray();
        QCOMPARE(book.size(), 6);
        QStringList names;
        for (const QJsonValue& sheet : book) names << sheet[0].toString();
        QCOMPARE(names, (QStringList{"銷項發票", "銷項明細", "作廢發票", "銷項折讓", "進項發票",
                                     "進項折讓"}));
        const QJsonArray sales = book[0][1].toArray();
        QCOMPARE(sales.size(), 5);
        const QStringList titles = [&] {
            QStringList t;
            for (const QJsonValue& c : sales[0].toArray()) t << c[1].toString();
            return t;
        }();
        const QJsonArray first = sales[1].toArray();
        const auto cell = [&](const char* title) {
            return first[titles.indexOf(QString::fromUtf8(title))].toArray();
        };
        QCOMPARE(cell("發票日期"), (QJsonArray{"text", "115-11-20"}));
        QCOMPARE(cell("發票日期(西元)"), (QJsonArray{"date", "2026-11-20"}));
        QCOMPARE(cell("發票號碼"), (QJsonArray{"text", "WW00000001"}));
        QCOMPARE(cell("客戶統編"), (QJsonArray{"text", "12345676"}));
        QCOMPARE(cell("銷售額"), (QJsonArray{"number", 1000}));
        QCOMPARE(cell("稅率"), (QJsonArray{"number", 0.05}));
        QCOMPARE(cell("備註1"), (QJsonArray{"empty", ""}));
        const QJsonArray received = book[5][1].toArray();
        QCOMPARE(received[1][0], (QJsonArray{"text", "115-12-06"}));
        QCOMPARE(received[1][1], (QJsonArray{"date", "2026-12-06"}));
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("匯出--Excel 檔 115-11-12 (15 筆)")), 1);

        window.findChild<QComboBox*>(QStringLiteral("ComboTable"))->setCurrentIndex(1);
        answer = app.file("明細.csv");
        Press(window, "ExportCsv");
        QCOMPARE(offered, QStringLiteral("銷項明細_115-11-12.csv"));
        QCOMPARE(ShownTexts(), QStringList{QStringLiteral("已匯出 5 筆: ") +
                                           QDir::toNativeSeparators(app.file("明細.csv"))});
        QFile csv(app.file("明細.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        csv.close();  // Windows replaces no file that is open
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(bytes.count("\r\n"), 6);
        QCOMPARE(bytes.count('\n'), 6);
        const QJsonArray records = ReadBack(kCsv, app.file("明細.csv")).toArray();
        QCOMPARE(records.size(), 6);
        QCOMPARE(records[0].toArray().first(), QJsonValue("發票日期"));
        QCOMPARE(records[1].toArray(),
                 (QJsonArray{"115-11-20", "2026-11-20", "WW00000001", "12345676", "應稅", "1",
                             "保溫杯", "2", "300", "0", "600"}));
        QCOMPARE(records[5].toArray().at(6), QJsonValue("筆, 紅\"色\""));

        // A file that cannot be written: said in words, nothing left behind; an existing one is
        // replaced only when the operator says so.
        answer = app.file("沒有這個資料夾/帳務.xlsx");
        Press(window, "ExportXlsx");
        QVERIFY(ShownTexts().value(0).startsWith(QStringLiteral("Excel 檔無法寫入: ")));
        QVERIFY(!QFileInfo::exists(answer));
        // Typed without its suffix, the name of an existing file: replaced only when the operator
        // says so (the dialog asked about the name as typed).
        answer = app.file("明細");
        window.findChild<QComboBox*>(QStringLiteral("ComboTable"))->setCurrentIndex(2);
        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        Press(window, "ExportCsv");
        QCOMPARE(ShownTexts(), QStringList{QDir::toNativeSeparators(answer) +
                                           QStringLiteral(".csv 已經存在, 要取代嗎?")});
        QCOMPARE(FileBytes(csv.fileName()), bytes);
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        Press(window, "ExportCsv");
        QCOMPARE(ShownTexts().value(1), QStringLiteral("已匯出 1 筆: ") +
                                            QDir::toNativeSeparators(answer) +
                                            QStringLiteral(".csv"));
        QCOMPARE(FileBytes(csv.fileName()).count("\r\n"), 2);

        // Days: the name holds both; a day the calendar lacks is refused.
        window.findChild<QRadioButton*>(QStringLiteral("OptionDates"))->setChecked(true);
        window.findChild<QLineEdit*>(QStringLiteral("TextFrom"))
            ->setText(QStringLiteral("115-12-01"));
        answer.clear();
        Press(window, "ExportCsv");
        QCOMPARE(offered, QStringLiteral("作廢發票_115-12-01至115-12-15.csv"));
        window.findChild<QLineEdit*>(QStringLiteral("TextTo"))
            ->setText(QStringLiteral("115-02-30"));
        Press(window, "ExportCsv");
        QCOMPARE(ShownTexts(),
                 QStringList{QStringLiteral("結束日期不正確, 請輸入民國日期, 例如 115-12-31")});
        FileChooser::setAnswer({});
    }
};

QTEST_MAIN(ExportsTest)
#include "test_exports.moc"
