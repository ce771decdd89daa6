/*
 * Builds two HTML reports as lists of lines and writes such a list to disk in code page 950.
 * BoxReportLines counts its rows itself through CountBox, while StatisticsReportLines prints rows
 * and totals the caller has already worked out. Both pass company and row texts through Esc. The
 * list entries carry no line ends, since WriteReportFile adds them. CompanyDataRefusal tests the
 * company texts separately and is not called by the page builders.
 */
#include "reports/reportpages.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <utility>

#include "common/cp950.h"
#include "common/numbers.h"
#include "common/textfile.h"
#include "core/program.h"

namespace {

// Counts invoice rows only; the heading row of each page comes on top.
constexpr int kRowsPerPage = 50;

// Every value from the books or the company boxes goes into a page escaped, so that a name
// with "<" or "&" shows as typed and never as markup.
QString Esc(const QString& text) {
    return text.toHtmlEscaped();
}

// A double quote as a ready QString, so that quoted attributes can be joined from literals without
// escapes.
const QString& Q() {
    static const QString quote(QLatin1Char('"'));
    return quote;
}

}  // namespace

QString ContentLanguageLine() {
    return QStringLiteral("<meta http-equiv=") + Q() + QStringLiteral("content-language") + Q() +
           QStringLiteral(" content=") + Q() + QStringLiteral("zh-tw") + Q() +
           QStringLiteral(" />");
}

// The onclick value holds a space, so without its quotes the attribute would end after the first
// statement.
QString PrintButtonLine() {
    return QStringLiteral("<input type=button value=") + Q() + QStringLiteral("列印...") + Q() +
           QStringLiteral(" onclick=") + Q() + QStringLiteral("window.print(); return false;") +
           Q() + u'>';
}

namespace {

// Only %1 is replaced by arg. The percent sign in "width=100%" has no digit after it and stays as
// it is.
QString PlainTable(int cellPadding) {
    return QStringLiteral(
               "<table border=0 width=100% cellpadding=%1 bordercolor=#111111 "
               "style=border-collapse:collapse>")
        .arg(cellPadding);
}

// An empty table whose style forces a new page after it. It has to stand between tables, so the
// caller closes the open one first.
QString PageBreakLine() {
    return QStringLiteral("<table style=") + Q() + QStringLiteral("page-break-after:always") + Q() +
           QStringLiteral("><tr><td></td></tr></table>");
}

// Opens the invoice table and writes its heading row, leaving the closing tag to the caller. It is
// used again after each page break so that the next page has headings too. The column order must
// match the order of the cells in BoxReportLines.
QStringList BoxListHead() {
    return {QStringLiteral("<table border=1 width=100% cellpadding=1 bordercolor=#111111 "
                           "style=border-collapse:collapse>"),
            QStringLiteral("<tr>"),
            QStringLiteral("<td>發票日期</td>"),
            QStringLiteral("<td>字軌</td>"),
            QStringLiteral("<td>發票號碼</td>"),
            QStringLiteral("<td>買受人</td>"),
            QStringLiteral("<td>銷售額</td>"),
            QStringLiteral("<td>稅額</td>"),
            QStringLiteral("<td>狀態</td>"),
            QStringLiteral("</tr>")};
}

// The title goes in unescaped, so it has to be fixed text and not a value from the books.
QString CountLine(const QString& title, int count) {
    return QStringLiteral("<tr><td>") + title + QStringLiteral(": ") + u' ' +
           QString::number(count) + QStringLiteral("張</td></tr>");
}

}  // namespace

QString F2(double value) {
    return GroupedTwoDecimals(value);
}

// The locale is fixed, so the thousands are grouped with commas whatever the machine's regional
// settings: 1234567 gives 1,234,567.
QString F0(double value) {
    static const QLocale grouped(QLocale::English, QLocale::UnitedStates);
    return grouped.toString(value, 'f', 0);
}

QString PdfFileName(const QString& report, const QString& covering) {
    return report + u'_' + covering + QStringLiteral(".pdf");
}

// Ends in a slash so that a file name can be appended directly. AppFolder has to end in a
// separator as well, because none is put in between.
QString ReportFolder() {
    return AppFolder() + QStringLiteral("HTM/");
}

// The rows are printed in the order given, and the first and last of them supply the invoice range
// at the end. The caller therefore has to sort them beforehand.
QStringList BoxReportLines(const QString& companyName, const QList<BoxRow>& rows,
                           const QDate& today) {
    // In a viewer that runs VBScript, setting X to Nothing ends the object, and its
    // Class_Terminate then opens printing. The outer table and cell opened at the end of this list
    // stay open around all the invoice tables and are closed in the last lines of the page.
    QStringList lines{
        QStringLiteral("<html><head><title>") + Esc(companyName) +
            QStringLiteral("-發票記錄</title>"),
        QStringLiteral("<style type=text/css>"),
        QStringLiteral("span {font-family:Tahoma; font-size:12px; style=line-height:120%;}"),
        QStringLiteral("td {font-family:Tahoma; font-size:12px; style=line-height:120%;}"),
        QStringLiteral("</style>"),
        QStringLiteral("<Script Language=VBScript>"),
        QStringLiteral("Class SennowClass"),
        QStringLiteral("Private Sub Class_Initialize"),
        QStringLiteral("End Sub"),
        QStringLiteral("Private Sub Class_Terminate"),
        QStringLiteral("window.print()"),
        QStringLiteral("End Sub"),
        QStringLiteral("End Class"),
        QStringLiteral("Set X = New SennowClass"),
        QStringLiteral("Set X = Nothing"),
        QStringLiteral("</Script>"),
        ContentLanguageLine(),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<table border=0 width=680 cellpadding=0 bordercolor=#111111 "
                       "style=border-collapse:collapse>"),
        QStringLiteral("<tr valign=top>"),
        QStringLiteral("<td>")};
    lines << BoxListHead();
    const qsizetype n = rows.size();
    // i counts from 1, so that it is the number of rows written so far when the page break is
    // tested.
    for (qsizetype i = 1; i <= n; ++i) {
        const BoxRow& row = rows.at(i - 1);
        lines << QStringLiteral("<tr>")
              << QStringLiteral("<td>") + Esc(row.date) + QStringLiteral("</span></td>");
        // The cells follow the headings of BoxListHead from the second column on; the date was
        // written above.
        for (const QString* cell :
             {&row.track, &row.number, &row.buyer, &row.amount, &row.tax, &row.status}) {
            lines << QStringLiteral("<td>") + Esc(*cell) + QStringLiteral("</td>");
        }
        lines << QStringLiteral("</tr>");
        // With 50 rows there is no break here, with 51 there is one after row 50, and with 100
        // still only one. Without the i < n test, a full last page would be followed by a page
        // holding nothing but headings.
        if (i % kRowsPerPage == 0 && i < n) {
            lines << QStringLiteral("</table>") << PageBreakLine() << BoxListHead();
        }
    }
    const BoxFigures f = CountBox(rows);
    // An empty list gives empty texts, because first() and last() need at least one element. The
    // last row's track is printed before both numbers, as in AB12345000 ~ AB12345049, so the range
    // reads properly only when all rows share one track.
    const QString track = rows.isEmpty() ? QString() : Esc(rows.last().track);
    const QString first = rows.isEmpty() ? QString() : Esc(rows.first().number);
    const QString last = rows.isEmpty() ? QString() : Esc(rows.last().number);
    // The summary starts on a page of its own, even when there are no rows. The date at its foot
    // follows the default locale's short format, unlike the ROC date of the statistics report.
    lines << QStringLiteral("</table>") << PageBreakLine() << PlainTable(4)
          << QStringLiteral("<tr><td>發票範圍: ") + track + first + QStringLiteral(" ~ ") + track +
                 last + QStringLiteral("</td></tr>")
          << CountLine(QStringLiteral("應稅張數"), f.taxable)
          << CountLine(QStringLiteral("免稅張數"), f.exempt)
          << CountLine(QStringLiteral("零稅張數"), f.zeroRated)
          << CountLine(QStringLiteral("作廢張數"), f.voided)
          << CountLine(QStringLiteral("空白張數"), f.blank)
          << QStringLiteral("<tr><td>合計張數: ") + QString::number(f.rows) +
                 QStringLiteral("</td></tr>")
          << QStringLiteral("<tr><td>合計銷售額: ") + F2(f.untaxedSum) +
                 QStringLiteral("</td></tr>")
          << QStringLiteral("<tr><td>合計免稅額: ") + F2(f.exemptSum) + QStringLiteral("</td></tr>")
          << QStringLiteral("<tr><td>合計零稅額: ") + F2(f.zeroSum) + QStringLiteral("</td></tr>")
          << QStringLiteral("<tr><td>合計總稅額: ") + F2(f.taxSum) + QStringLiteral("</td></tr>")
          << QStringLiteral("</table>") << PlainTable(4) << QStringLiteral("<tr>")
          << QStringLiteral("<td>")
          << QStringLiteral("製表日期: ") + QLocale().toString(today, QLocale::ShortFormat)
          << QStringLiteral("</td>") << QStringLiteral("</tr>") << QStringLiteral("</table>")
          << QStringLiteral("</td>") << QStringLiteral("</tr>") << QStringLiteral("</table>")
          << QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines;
}

// The totals are read by position: 0 to 5 are counts and 6 to 9 are sums. A change in the order of
// the filing window's boxes has to be made here too.
QStringList StatisticsReportLines(const CompanyData& company,
                                  const QList<QStringList>& statisticsRows,
                                  const FilingTotals& totals, const QString& todayRoc) {
    QStringList lines{
        QStringLiteral("<html><head><title>") + Esc(company.name) +
            QStringLiteral("-發票統計</title>"),
        QStringLiteral("<style type=text/css>"),
        QStringLiteral("span {font-family:Verdana; font-size:12px; style=line-height:150%;}"),
        QStringLiteral("</style>"),
        ContentLanguageLine(),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<p align=center>"),
        QStringLiteral("<span>營業人使用三聯式統一發票明細表</span>"),
        QStringLiteral("<p>"),
        PlainTable(4),
        QStringLiteral("<tr><td><span>公司名稱: ") + Esc(company.name) +
            QStringLiteral("</span></td></tr>"),
        QStringLiteral("<tr><td><span>稅籍編號: ") + Esc(company.taxRegistration) +
            QStringLiteral("</span></td></tr>"),
        QStringLiteral("<tr><td><span>統一編號: ") + Esc(company.businessNumber) +
            QStringLiteral("</span></td></tr>"),
        QStringLiteral("<tr><td><span>電話號碼: ") + Esc(company.phone) +
            QStringLiteral("</span></td></tr>"),
        QStringLiteral("<tr><td><span>公司地址: ") + Esc(company.address) +
            QStringLiteral("</span></td></tr>"),
        QStringLiteral("</table>"),
        QStringLiteral("<table border=1 width=100% cellpadding=4 bordercolor=#111111 "
                       "style=border-collapse:collapse>"),
        QStringLiteral("<tr>")};
    // These fourteen titles have to stay in step with kCells and with the order of the cells in
    // each statistics row.
    for (const char16_t* title :
         {u"年度", u"月份", u"起始號碼", u"結束號碼", u"應稅", u"免稅", u"零稅", u"作廢", u"空白",
          u"合計", u"總銷售額", u"免稅總額", u"零稅總額", u"稅金總額"}) {
        lines << QStringLiteral("<td align=center><span>") + QString::fromUtf16(title) +
                     QStringLiteral("</span></td>");
    }
    lines << QStringLiteral("</tr>");
    // Columns 0 to 8, from the year to the blank count, are centred; columns 9 to 13, from the row
    // total on, are aligned right.
    constexpr int kCentredCells = 9;
    constexpr int kCells = 14;
    for (const QStringList& row : statisticsRows) {
        lines << QStringLiteral("<tr>");
        for (int c = 0; c < kCells; ++c) {
            // value() gives empty text past the end of a row, so a short row still fills all its
            // columns, while cells after the fourteenth are dropped.
            lines << (c < kCentredCells ? QStringLiteral("<td align=center><span>")
                                        : QStringLiteral("<td align=right><span>")) +
                         Esc(row.value(c)) + QStringLiteral("</span></td>");
        }
        lines << QStringLiteral("</tr>");
    }
    // Counts are printed as the text the box holds, without grouping. A missing total shows as
    // empty.
    const auto count = [&](const char16_t* title, int index) {
        return QStringLiteral("<tr><td><span>") + QString::fromUtf16(title) + u':' +
               Esc(totals.value(index)) + QStringLiteral("張</td></tr>");
    };
    // Sums go through a number and F0, so 1234567 in the box is printed as 1,234,567 with no
    // decimals.
    const auto sum = [&](const char16_t* title, int index) {
        return QStringLiteral("<tr><td><span>") + QString::fromUtf16(title) + QStringLiteral(": ") +
               F0(Val(totals.value(index))) + QStringLiteral("元</span></td></tr>");
    };
    lines << QStringLiteral("</table>") << PlainTable(4) << count(u"應稅張數", 0)
          << count(u"免稅張數", 1) << count(u"零稅張數", 2) << count(u"作廢張數", 3)
          << count(u"空白張數", 4) << count(u"總計張數", 5) << QStringLiteral("<tr><td></td></tr>")
          << sum(u"總銷售額", 6) << sum(u"總免稅額", 7) << sum(u"總零稅額", 8)
          << sum(u"合計稅額", 9) << QStringLiteral("</table>") << PlainTable(4)
          << QStringLiteral("<tr>") << QStringLiteral("<td>")
          << QStringLiteral("<span>製表日期: ") + todayRoc + u' ' << QStringLiteral("</td>")
          << QStringLiteral("<td align=right>") << PrintButtonLine() << QStringLiteral("</td>")
          << QStringLiteral("</tr>") << QStringLiteral("</table>")
          << QStringLiteral("</body></html>");
    return lines;
}

QString CompanyDataRefusal(const CompanyData& company) {
    // Pointers are enough here, since the array lives no longer than the call and company outlasts
    // it.
    const std::pair<const char16_t*, const QString*> boxes[] = {
        {u"公司全名", &company.name},
        {u"稅籍編號", &company.taxRegistration},
        {u"統編", &company.businessNumber},
        {u"電話", &company.phone},
        {u"地址", &company.address}};
    for (const auto& [what, text] : boxes) {
        // The first box with a refusal ends the check, so the operator is told about one box at a
        // time, in the order of the list.
        if (QString refusal = UnprintableRefusal(QString::fromUtf16(what), *text);
            !refusal.isEmpty()) {
            return refusal;
        }
    }
    return {};
}

QString WriteReportFile(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    // The whole page is encoded in memory before the folder or the file is touched. The last line
    // gets its CR LF as well.
    for (const QString& line : lines) bytes += Cp950Encode(line) + "\r\n";
    // The folder is installed with the program; one removed by hand is made again.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Filled by ReplaceFile and shown below the path, so that the operator sees the cause along
    // with the place.
    QString error;
    if (ReplaceFile(path, bytes, &error)) return {};
    return QStringLiteral("報表無法寫入: ") + QDir::toNativeSeparators(path) + u'\n' + error;
}
