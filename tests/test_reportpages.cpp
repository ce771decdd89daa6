#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QtTest>

#include "common/cp950.h"
#include "common/gui/messagebox.h"
#include "common/gui/pageview.h"
#include "fixture.h"
#include "nospace.h"
#include "reports/gui/reportview.h"
#include "reports/reportpages.h"

namespace {

// A box of rows from 00000001: every tenth taxable (100 and 5), every seventh void, the rest
// blank; the first row's buyer has a name with markup.
QList<BoxRow> Rows(int count) {
    QList<BoxRow> rows;
    for (int i = 1; i <= count; ++i) {
        BoxRow row{QStringLiteral("115-11-20"),
                   QStringLiteral("WW"),
                   QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')),
                   QString(),
                   QString(),
                   QStringLiteral("0"),
                   QStringLiteral("0"),
                   QStringLiteral("空白"),
                   QString()};
        if (i % 10 == 0) {
            row.status = QStringLiteral("應稅");
            row.amount = QStringLiteral("100");
            row.tax = QStringLiteral("5");
        } else if (i % 7 == 0) {
            row.status = QStringLiteral("作廢");
        }
        rows << row;
    }
    rows[0].buyer = QStringLiteral("<b>&\"");
    return rows;
}

const QString kBreak =
    QStringLiteral("<table style=\"page-break-after:always\"><tr><td></td></tr></table>");

QList<int> BreakRowsBefore(const QStringList& lines) {
    // The number of data rows listed before each page-break line.
    QList<int> rows;
    int seen = 0;
    for (const QString& line : lines) {
        if (line == QStringLiteral("<tr>")) ++seen;
        if (line == kBreak) rows << seen - (rows.size() + 1);  // less the head rows so far
    }
    return rows;
}

// The box report of a whole box of Rows, written where the filing window writes it; empty when
// it could not be written.
QString WriteFullBox() {
    const QString box = ReportFolder() + QStringLiteral("onebox.htm");
    const QString failure = WriteReportFile(
        box, BoxReportLines(QStringLiteral("好好"), Rows(250), QDate(2026, 12, 15)));
    return failure.isEmpty() ? box : QString();
}

QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    // The face shares glyphs between ideographs and their radical forms, and the PDF's text
    // layer may name either; the page shows the same character.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// The height in points of the tallest word on the PDF's first page.
double TallestWordPoints(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-l"),
                                          QStringLiteral("1"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"[^\"]*\" yMin=\"([^\"]*)\" xMax=\"[^\"]*\" "
                       "yMax=\"([^\"]*)\""));
    double tallest = 0;
    auto hits = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (hits.hasNext()) {
        const auto hit = hits.next();
        tallest = std::max(tallest, hit.captured(2).toDouble() - hit.captured(1).toDouble());
    }
    return tallest;
}

}  // namespace

class ReportPagesTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void boxReportBreaksEveryFiftyRows_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("breaks");
        QTest::newRow("120 rows") << 120 << QList<int>{50, 100, 120};
        QTest::newRow("exactly 100 rows") << 100 << QList<int>{50, 100};
    }
    void boxReportBreaksEveryFiftyRows() {
        QFETCH(int, count);
        QFETCH(QList<int>, breaks);
        const QStringList lines =
            BoxReportLines(QStringLiteral("好<好>"), Rows(count), QDate(2026, 12, 15));
        // Head, nine lines a row, a head again after each inner break, and the foot.
        const int inner = static_cast<int>(breaks.size()) - 1;
        QCOMPARE(lines.size(), 22 + 10 + 9 * count + inner * 12 + 27);
        QCOMPARE(BreakRowsBefore(lines), breaks);
        QCOMPARE(lines.at(0), QStringLiteral("<html><head><title>好&lt;好&gt;-發票記錄</title>"));
        QCOMPARE(lines.at(5), QStringLiteral("<Script Language=VBScript>"));
        QCOMPARE(lines.at(16),
                 QStringLiteral("<meta http-equiv=\"content-language\" content=\"zh-tw\" />"));
        QCOMPARE(lines.mid(32, 9),
                 (QStringList{"<tr>", "<td>115-11-20</span></td>", "<td>WW</td>",
                              "<td>00000001</td>", "<td>&lt;b&gt;&amp;&quot;</td>", "<td>0</td>",
                              "<td>0</td>", "<td>空白</td>", "</tr>"}));
        const int taxable = count / 10;
        int voided = 0;
        for (int i = 1; i <= count; ++i) voided += i % 10 != 0 && i % 7 == 0;
        const QStringList foot = lines.mid(lines.size() - 24, 11);
        QCOMPARE(foot.at(0), QStringLiteral("<tr><td>發票範圍: WW00000001 ~ WW%1</td></tr>")
                                 .arg(count, 8, 10, QLatin1Char('0')));
        QCOMPARE(
            foot.mid(1, 10),
            (QStringList{
                QStringLiteral("<tr><td>應稅張數:  %1張</td></tr>").arg(taxable),
                "<tr><td>免稅張數:  0張</td></tr>", "<tr><td>零稅張數:  0張</td></tr>",
                QStringLiteral("<tr><td>作廢張數:  %1張</td></tr>").arg(voided),
                QStringLiteral("<tr><td>空白張數:  %1張</td></tr>").arg(count - taxable - voided),
                QStringLiteral("<tr><td>合計張數: %1</td></tr>").arg(count),
                QStringLiteral("<tr><td>合計銷售額: %1</td></tr>").arg(F2(taxable * 100)),
                "<tr><td>合計免稅額: 0.00</td></tr>", "<tr><td>合計零稅額: 0.00</td></tr>",
                QStringLiteral("<tr><td>合計總稅額: %1.00</td></tr>").arg(taxable * 5)}));
        QVERIFY(lines.at(lines.size() - 9).startsWith(QStringLiteral("製表日期: ")));
        QCOMPARE(lines.last(), QStringLiteral("</html>"));
    }

    void statisticsReportAsWritten() {
        const CompanyData company{QStringLiteral("<b>&\""), QStringLiteral("123456789"),
                                  QStringLiteral("12345676"), QStringLiteral("02-1234567"),
                                  QStringLiteral("台北市")};
        const QList<QStringList> rows{{"115", "11-12", "WW00000001", "WW00000250", "3", "1", "1",
                                       "1", "244", "250", "1234567", "400", "700", "75"}};
        const QStringList totals{"3", "1", "1", "1", "244", "250", "1234567", "400", "700", "0"};
        const QStringList lines =
            StatisticsReportLines(company, rows, totals, QStringLiteral("115-12-15"));
        QStringList expected{"<html><head><title>&lt;b&gt;&amp;&quot;-發票統計</title>",
                             "<style type=text/css>",
                             "span {font-family:Verdana; font-size:12px; style=line-height:150%;}",
                             "</style>",
                             "<meta http-equiv=\"content-language\" content=\"zh-tw\" />",
                             "</head>",
                             "<body>",
                             "<p align=center>",
                             "<span>營業人使用三聯式統一發票明細表</span>",
                             "<p>",
                             "<table border=0 width=100% cellpadding=4 bordercolor=#111111 "
                             "style=border-collapse:collapse>",
                             "<tr><td><span>公司名稱: &lt;b&gt;&amp;&quot;</span></td></tr>",
                             "<tr><td><span>稅籍編號: 123456789</span></td></tr>",
                             "<tr><td><span>統一編號: 12345676</span></td></tr>",
                             "<tr><td><span>電話號碼: 02-1234567</span></td></tr>",
                             "<tr><td><span>公司地址: 台北市</span></td></tr>",
                             "</table>",
                             "<table border=1 width=100% cellpadding=4 bordercolor=#111111 "
                             "style=border-collapse:collapse>",
                             "<tr>"};
        for (const char* t :
             {"年度", "月份", "起始號碼", "結束號碼", "應稅", "免稅", "零稅", "作廢", "空白",
              "合計", "總銷售額", "免稅總額", "零稅總額", "稅金總額"}) {
            expected << QStringLiteral("<td align=center><span>%1</span></td>")
                            .arg(QString::fromUtf8(t));
        }
        expected << "</tr>"
                 << "<tr>";
        for (int c = 0; c < 14; ++c) {
            expected << QStringLiteral("<td align=%1><span>%2</span></td>")
                            .arg(c < 9 ? "center" : "right", rows.at(0).at(c));
        }
        expected
            << "</tr>"
            << "</table>"
            << "<table border=0 width=100% cellpadding=4 bordercolor=#111111 "
               "style=border-collapse:collapse>"
            << "<tr><td><span>應稅張數:3張</td></tr>"
            << "<tr><td><span>免稅張數:1張</td></tr>"
            << "<tr><td><span>零稅張數:1張</td></tr>"
            << "<tr><td><span>作廢張數:1張</td></tr>"
            << "<tr><td><span>空白張數:244張</td></tr>"
            << "<tr><td><span>總計張數:250張</td></tr>"
            << "<tr><td></td></tr>"
            << "<tr><td><span>總銷售額: 1,234,567元</span></td></tr>"
            << "<tr><td><span>總免稅額: 400元</span></td></tr>"
            << "<tr><td><span>總零稅額: 700元</span></td></tr>"
            << "<tr><td><span>合計稅額: 0元</span></td></tr>"
            << "</table>"
            << "<table border=0 width=100% cellpadding=4 bordercolor=#111111 "
               "style=border-collapse:collapse>"
            << "<tr>"
            << "<td>"
            << "<span>製表日期: 115-12-15 "
            << "</td>"
            << "<td align=right>"
            << "<input type=button value=\"列印...\" onclick=\"window.print(); return false;\">"
            << "</td>"
            << "</tr>"
            << "</table>"
            << "</body></html>";
        QCOMPARE(lines, expected);
        // With no statistics rows: the head row and no data rows.
        const QStringList empty =
            StatisticsReportLines(company, {}, QStringList(10, "0"), "115-12-15");
        QCOMPARE(empty.size(), expected.size() - 16);
    }

    void pagesAreWrittenInCodePage950WithCrLf() {
        TestAppFolder app;
        const QString path = ReportFolder() + QStringLiteral("onebox.htm");
        QDir(app.path()).rmdir(QStringLiteral("HTM"));  // a folder removed by hand is made again
        QCOMPARE(WriteReportFile(path, {QStringLiteral("發票"), QStringLiteral("a")}), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), Cp950Encode(QStringLiteral("發票")) + "\r\na\r\n");
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));  // a folder in the file's place cannot be replaced
        QVERIFY(WriteReportFile(path, {QStringLiteral("a")})
                    .startsWith(QStringLiteral("報表無法寫入")));
    }

    // The pages carry no charset line: the view reads them as code page 950; the statistics
    // report's button and the box report print to the printer chosen, page breaks kept.
    void viewShowsAndPrintsThePages() {
        TestAppFolder app;
        const CompanyData company{QStringLiteral("<b>&\" 好好商行"), {}, {}, {}, {}};
        const QString path = ReportFolder() + QStringLiteral("amount.htm");
        QCOMPARE(WriteReportFile(
                     path, StatisticsReportLines(company, {}, QStringList(10, "0"), "115-12-15")),
                 QString());
        ReportView view(QStringLiteral("WebBrowser2"), nullptr);
        view.resize(800, 600);
        view.show();
        QVERIFY(view.showReport(path, QStringLiteral("統計報表_115-12-15.pdf")));
        QCOMPARE(view.shownReport(), path);
        const QString text = view.toPlainText();
        QVERIFY2(text.contains(QStringLiteral("營業人使用三聯式統一發票明細表")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("公司名稱: <b>&\" 好好商行")), qPrintable(text));

        const QString printed = app.file("printed.pdf");
        int printers = 0;
        ReportView::setPrinterChooser([&](QPrinter& printer, QWidget*) {
            ++printers;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        });
        Q_EMIT view.anchorClicked(QUrl(QStringLiteral("page:print")));
        QCOMPARE(printers, 1);
        QVERIFY(PdfText(printed).contains(QStringLiteral("營業人使用三聯式統一發票明細表")));

        // The box report prints once shown: the list on one page, the figures on the next.
        QList<BoxRow> rows{
            {"115-11-20", "WW", "00000001", "12345676", "", "100", "5", "應稅", "1"}};
        const QString box = ReportFolder() + QStringLiteral("onebox.htm");
        QCOMPARE(
            WriteReportFile(box, BoxReportLines(QStringLiteral("好好"), rows, QDate(2026, 12, 15))),
            QString());
        QVERIFY(view.showReport(box, QStringLiteral("單盒報表_WW00000001.pdf"), true));
        QCOMPARE(printers, 2);
        ReportView::setPrinterChooser({});
        const QStringList pages = PdfText(printed).split(u'\f', Qt::SkipEmptyParts);
        QVERIFY2(pages.size() >= 2 && pages.at(0).contains(QStringLiteral("12345676")) &&
                     !pages.at(0).contains(QStringLiteral("發票範圍")) &&
                     pages.at(1).contains(QStringLiteral("發票範圍")),
                 qPrintable(pages.join(QStringLiteral("\n----\n"))));

        // A page that cannot be read is said so, and nothing is offered for saving.
        QVERIFY(!view.showReport(app.file("HTM/none.htm"), QStringLiteral("x.pdf")));
        QCOMPARE(MessageBox::takeShown().at(0).text.left(8), QStringLiteral("報表無法讀取: "));
        QCOMPARE(view.saveAsPdf(), QString());
        QCOMPARE(MessageBox::takeShown().at(0).text, QStringLiteral("請先顯示報表"));
    }

    // A whole box of 250 rows shows at once: the page's face was once set cell by cell, with the
    // page laid out again after each, and the window froze for minutes.
    void fullBoxShowsAtOnce() {
        TestAppFolder app;
        const QString box = WriteFullBox();
        QVERIFY(!box.isEmpty());
        ReportView view(QStringLiteral("WebBrowser1"), nullptr);
        view.resize(800, 600);
        view.show();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(view.showReport(box, QStringLiteral("單盒報表_WW00000001.pdf")));
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    }

    // Saving as PDF offers the report's name in the documents folder, then in the folder of the
    // last save, and replaces an existing file only when the operator says so.
    void pdfGoesWhereTheOperatorSays() {
        TestAppFolder app;
        const QString path = ReportFolder() + QStringLiteral("amount.htm");
        QCOMPARE(WriteReportFile(
                     path, StatisticsReportLines({QStringLiteral("好好商行"), {}, {}, {}, {}}, {},
                                                 QStringList(10, "0"), "115-12-15")),
                 QString());
        ReportView view(QStringLiteral("WebBrowser2"), nullptr);
        QVERIFY(view.showReport(path, PdfFileName(QStringLiteral("統計報表"), "115-12-15")));
        QStringList offered;
        QString answer;
        ReportView::setPdfPathChooser([&](QWidget*, const QString& suggested) {
            offered << suggested;
            return answer;
        });
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        answer = app.file("out/統計");  // the suffix is added
        QVERIFY(QDir().mkpath(app.file("out")));
        const QString pdf = app.file("out/統計.pdf");
        QCOMPARE(view.saveAsPdf(), pdf);
        QCOMPARE(MessageBox::takeShown().at(0).text, QStringLiteral("已另存 PDF 檔: ") + pdf);
        QVERIFY(PdfText(pdf).contains(QStringLiteral("公司名稱: 好好商行")));
        // Printed as large as it is seen (text laid out in pixels once came out a point high),
        // and without the page's own print button.
        QVERIFY2(TallestWordPoints(pdf) > 7, qPrintable(QString::number(TallestWordPoints(pdf))));
        QVERIFY(!PdfText(pdf).contains(QStringLiteral("列印...")));

        // Cancelled in the dialog, then cancelled at the replace question: the file stays.
        answer.clear();
        QCOMPARE(view.saveAsPdf(), QString());
        QFile::resize(pdf, 10);
        answer = pdf;
        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        QCOMPARE(view.saveAsPdf(), QString());
        QCOMPARE(QFileInfo(pdf).size(), 10);
        QCOMPARE(MessageBox::takeShown().at(0).text, pdf + QStringLiteral(" 已經存在, 要取代嗎?"));
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        {
            // On a full disk the older file stays whole and the operator is told.
            REQUIRE_NO_SPACE();
            const NoSpace full;
            QCOMPARE(view.saveAsPdf(), QString());
        }
        QCOMPARE(QFileInfo(pdf).size(), 10);
        QVERIFY(MessageBox::takeShown().at(1).text.startsWith(QStringLiteral("PDF 檔無法寫入")));
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        QCOMPARE(view.saveAsPdf(), pdf);
        QVERIFY(QFileInfo(pdf).size() > 1000);
        ReportView::setPdfPathChooser({});

        const QString name = QStringLiteral("統計報表_115-12-15.pdf");
        QCOMPARE(offered, QStringList({documents + u'/' + name, app.file("out/") + name,
                                       app.file("out/") + name, app.file("out/") + name,
                                       app.file("out/") + name}));
    }

    // The help page is UTF-8 and draws its inline pictures: small in running text, larger in
    // tables; none of the picture's markup shows as text.
    void pageViewDrawsInlinePictures() {
        TestAppFolder app;
        const QString svg = QStringLiteral(
            "viewBox=\"0 0 24 24\"><rect x=\"2\" y=\"2\" width=\"20\" height=\"20\" "
            "fill=\"#1e88e5\"/></svg>");
        QFile page(app.file("page.htm"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write((QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><p>按 "
                                   "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"i\" ") +
                    svg +
                    QStringLiteral(" 列印</p><table><tr><td><svg "
                                   "xmlns=\"http://www.w3.org/2000/svg\" ") +
                    svg + QStringLiteral("</td><td>說明</td></tr></table></body></html>"))
                       .toUtf8());
        page.close();
        PageView view;
        QVERIFY(view.showFile(page.fileName()));
        QVERIFY2(!view.toPlainText().contains(QStringLiteral("rect")),
                 qPrintable(view.toPlainText()));
        QVERIFY(view.toPlainText().contains(QStringLiteral("說明")));
        QStringList sizes;
        for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
                if (!image.isValid()) continue;
                const QImage drawn = view.document()
                                         ->resource(QTextDocument::ImageResource, image.name())
                                         .value<QImage>();
                QCOMPARE(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2),
                         QColor("#1e88e5"));
                sizes << QStringLiteral("%1:%2").arg(image.width()).arg(drawn.width());
            }
        }
        QCOMPARE(sizes, QStringList({"20:40", "28:56"}));
    }

    // A whole box prints fifty rows to a sheet and the figures on a sheet of their own, on the
    // printer and in a saved PDF alike (last: its saving moves the folder a save starts in): a
    // sheet of rows once came out a line too tall, and its page break then left every other sheet
    // blank.
    void fullBoxPrintsFiftyRowsASheet_data() {
        QTest::addColumn<bool>("saved");
        QTest::newRow("printer") << false;
        QTest::newRow("saved PDF") << true;
    }
    void fullBoxPrintsFiftyRowsASheet() {
        QFETCH(bool, saved);
        TestAppFolder app;
        const QString box = WriteFullBox();
        QVERIFY(!box.isEmpty());
        ReportView view(QStringLiteral("WebBrowser1"), nullptr);
        const QString pdf = app.file("box.pdf");
        ReportView::setPrinterChooser([&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        ReportView::setPdfPathChooser([&](QWidget*, const QString&) { return pdf; });
        QVERIFY(view.showReport(box, QStringLiteral("單盒報表_WW00000001.pdf"), !saved));
        if (saved) QCOMPARE(view.saveAsPdf(), pdf);
        ReportView::setPrinterChooser({});
        ReportView::setPdfPathChooser({});
        MessageBox::takeShown();

        const QStringList sheets = PdfText(pdf).split(u'\f');
        QStringList faults;
        for (int sheet = 0; sheet < 5; ++sheet) {
            const QString text = sheets.value(sheet);
            for (int row : {50 * sheet + 1, 50 * sheet + 50}) {
                if (!text.contains(QStringLiteral("%1").arg(row, 8, 10, QLatin1Char('0')))) {
                    faults << QStringLiteral("row %1 not on sheet %2").arg(row).arg(sheet + 1);
                }
            }
        }
        if (!sheets.value(5).contains(QStringLiteral("發票範圍")))
            faults << "no figures on sheet 6";
        if (!sheets.mid(6).join(QString()).trimmed().isEmpty())
            faults << "sheets after the figures";
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_MAIN(ReportPagesTest)
#include "test_reportpages.moc"
