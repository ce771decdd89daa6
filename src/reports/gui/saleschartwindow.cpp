/*
 * Reads the sales figures of a chosen range and shows them as four tabs, a bar chart above a table
 * in each, then writes the same four to a PDF file. showCharts keeps the figures, range and
 * grouping it has drawn; savePdf builds fresh charts and tables from that state and does not read
 * the database again. MakeSalesChart, SalesTableTitles and SalesTableRows serve both ways out, so
 * screen and PDF follow the same rules. Titles and rows are made separately and must agree column
 * by column for a pane.
 */
#include "reports/gui/saleschartwindow.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QValueAxis>

#include "common/gui/controls.h"
#include "common/gui/messagebox.h"
#include "common/gui/pageview.h"
#include "common/gui/reportlist.h"
#include "common/numbers.h"
#include "common/textfile.h"
#include "common/wait.h"
#include "core/context.h"
#include "db/database.h"
#include "reports/gui/salesrangebox.h"
#include "reports/gui/savepath.h"

namespace {

struct PaneFacts {
    const char16_t* tab;
    const char16_t* name;  // of its chart view, and of its table after "List"
};
// Indexed by the Pane values, so the entries must stay in the order of that enum; a swap here
// would put a tab's title and object names on another pane's chart.
constexpr PaneFacts kPanes[SalesChartWindow::kPaneCount] = {
    {u"每日或每月", u"ByTime"},
    {u"品名前 20 名", u"ByItem"},
    {u"客戶前 20 名", u"ByCustomer"},
    {u"銷售額與稅額", u"ByTax"},
};

QString Amount(double value) {
    return GroupedTwoDecimals(value);
}

QString Count(double value) {
    return GeneralNumber(value);
}

// A customer's bar: the name, and the business number that tells two of one name apart.
QString CustomerLabel(const SalesLine& line) {
    // Either part may be missing: a line without a number gives the bare name, one without a name
    // the bare number. The category axis keeps a repeated text once, so two customers of one name
    // need the number to have a label apiece.
    if (line.detail.isEmpty()) return line.label;
    return line.label.isEmpty() ? line.detail : line.label + u' ' + line.detail;
}

// Animation is off because ChartImage renders a chart right after it is built, when an animated
// one could still be on its way to its final shape. The caller owns the chart returned.
QChart* NewChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// The order matters: the series and both axes must belong to the chart before they are attached to
// one another, and the rounding of the value axis comes last, when its range already follows the
// series. The chart takes ownership of the series and the axes.
void AddAxes(QChart* chart, QAbstractBarSeries* series, const QStringList& categories,
             Qt::Alignment categoryAt, Qt::Alignment valueAt) {
    chart->addSeries(series);
    auto* names = new QBarCategoryAxis;
    names->append(categories);
    auto* values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(names, categoryAt);
    chart->addAxis(values, valueAt);
    series->attachAxis(names);
    series->attachAxis(values);
    values->applyNiceNumbers();
}

// Stacks tax upon the untaxed amount, so a bar's height is the total with tax. One pass fills both
// sets and the names, which keeps the bars and their labels at the same index. A day label is cut
// at its dashes and the parts read as numbers to lose leading zeros: "115-01-15" gives "01" and
// "15", hence "1/15". Month labels are used as they are.
QChart* TimeChart(const SalesFigures& f, SalesBy by) {
    QChart* chart =
        NewChart(by == SalesBy::Day ? QStringLiteral("每日銷售") : QStringLiteral("每月銷售"));
    auto* untaxed = new QBarSet(QStringLiteral("銷售額"));
    auto* tax = new QBarSet(QStringLiteral("稅額"));
    QStringList days;
    for (const SalesLine& line : f.byTime) {
        *untaxed << line.untaxed;
        *tax << line.tax;
        // A day's bar is named by its month and day ("1/15"); the year is in the range.
        days << (by == SalesBy::Day ? QStringLiteral("%1/%2")
                                          .arg(line.label.section(u'-', 1, 1).toInt())
                                          .arg(line.label.section(u'-', 2, 2).toInt())
                                    : line.label);
    }
    auto* series = new QStackedBarSeries;
    series->append(untaxed);
    series->append(tax);
    AddAxes(chart, series, days, Qt::AlignBottom, Qt::AlignLeft);
    // The count is of bars, whether days or months: 31 still lie flat, 32 are turned upright.
    if (days.size() > 31) {
        // Two months of days stand upright in a small face, or they are cut to dots.
        QAbstractAxis* axis = chart->axes(Qt::Horizontal).first();
        QFont small = axis->labelsFont();
        small.setPointSize(7);
        axis->setLabelsFont(small);
        axis->setLabelsAngle(-90);
        axis->setTruncateLabels(false);
    }
    return chart;
}

// Draws untaxed amounts as one set of horizontal bars. Lines of 300, 200 and 100 are added as 100,
// 200, 300, which puts the 300 at the top. The names are added in the same reversed pass, so they
// stay beside their own bars.
QChart* RankChart(const QString& title, const QList<SalesLine>& lines, bool customers) {
    QChart* chart = NewChart(title);
    auto* amounts = new QBarSet(QStringLiteral("銷售額"));
    QStringList names;
    // The largest at the top: a horizontal bar chart draws its first category at the bottom.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        *amounts << it->untaxed;
        names << (customers ? CustomerLabel(*it) : it->label);
    }
    auto* series = new QHorizontalBarSeries;
    series->append(amounts);
    AddAxes(chart, series, names, Qt::AlignLeft, Qt::AlignBottom);
    // With a single set of bars the legend would merely repeat what the chart is about.
    chart->legend()->hide();
    return chart;
}

// Takes the net figures of a tax type, after allowances, whereas the table below the chart lists
// the gross, allowance and net amounts side by side.
QChart* TaxChart(const SalesFigures& f) {
    QChart* chart = NewChart(QStringLiteral("銷售額與稅額 (扣除折讓)"));
    auto* untaxed = new QBarSet(QStringLiteral("銷售額"));
    auto* tax = new QBarSet(QStringLiteral("稅額"));
    QStringList types;
    for (const TaxTypeFigures& t : f.byTaxType) {
        *untaxed << t.netUntaxed();
        *tax << t.netTax();
        types << t.type;
    }
    auto* series = new QBarSeries;
    series->append(untaxed);
    series->append(tax);
    AddAxes(chart, series, types, Qt::AlignBottom, Qt::AlignLeft);
    return chart;
}

// The four cells that end a row of the time and customer tables, in the order of their titles. The
// last is worked out here: 1000 untaxed and 50 tax show as 1050.
QStringList MoneyCells(const SalesLine& line) {
    return {Count(line.invoices), Amount(line.untaxed), Amount(line.tax),
            Amount(line.untaxed + line.tax)};
}

QString TableHtml(const QStringList& titles, const QList<QStringList>& rows) {
    QString html = QStringLiteral("<table border=1 cellspacing=0 cellpadding=3 width=100%><tr>");
    for (const QString& t : titles)
        html += QStringLiteral("<th>") + t.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>");
    for (const QStringList& row : rows) {
        html += QStringLiteral("<tr>");
        // Commas are taken out before the test, so a grouped amount such as "1,234.00" still
        // counts as a figure. An empty cell is treated as a name. The cells are escaped because
        // customer and item names may hold characters such as "&" or "<".
        for (qsizetype c = 0; c < row.size(); ++c) {
            // Names left, figures right.
            const bool figure = !row.at(c).isEmpty() && IsNumber(QString(row.at(c)).remove(u','));
            html += (figure ? QStringLiteral("<td align=right>") : QStringLiteral("<td>")) +
                    row.at(c).toHtmlEscaped() + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// A chart drawn on its own scene into an image of the given size.
QImage ChartImage(QChart* chart, const QSize& size) {
    // The scene takes ownership of the chart and deletes it on return, so the caller must pass a
    // chart made for this call and not use it afterwards. A chart that a window's view still shows
    // must not be given.
    QGraphicsScene scene;
    scene.addItem(chart);
    chart->resize(size);
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the background is painted before the scene is drawn
    // over it.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Source and target are the same rectangle, so one scene unit becomes one pixel and the chart
    // fills the image without scaling.
    scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    return image;
}

}  // namespace

// Gives a new chart that the caller must hand to an owner: the chart view in showCharts, the scene
// in ChartImage. The tax pane leaves the switch for the last return, so a chart comes back on
// every path.
QChart* MakeSalesChart(SalesChartWindow::Pane pane, const SalesFigures& figures, SalesBy by) {
    switch (pane) {
        case SalesChartWindow::kTimePane:
            return TimeChart(figures, by);
        case SalesChartWindow::kItemPane:
            return RankChart(QStringLiteral("品名前 20 名 (品項小計)"), figures.byItem, false);
        case SalesChartWindow::kCustomerPane:
            return RankChart(QStringLiteral("客戶前 20 名 (銷售額)"), figures.byCustomer, true);
        case SalesChartWindow::kTaxPane:
        case SalesChartWindow::kPaneCount:
            break;
    }
    return TaxChart(figures);
}

// The titles must match the cells of SalesTableRows in number and order: five for time and for
// items, seven for customers, eight for tax types. A column added here needs its cell there too.
QStringList SalesTableTitles(SalesChartWindow::Pane pane, SalesBy by) {
    switch (pane) {
        case SalesChartWindow::kTimePane:
            return {by == SalesBy::Day ? QStringLiteral("日期") : QStringLiteral("月份"),
                    QStringLiteral("張數"), QStringLiteral("銷售額"), QStringLiteral("稅額"),
                    QStringLiteral("總計")};
        case SalesChartWindow::kItemPane:
            return {QStringLiteral("名次"), QStringLiteral("品名"), QStringLiteral("筆數"),
                    QStringLiteral("數量"), QStringLiteral("金額")};
        case SalesChartWindow::kCustomerPane:
            return {QStringLiteral("名次"), QStringLiteral("客戶名稱"), QStringLiteral("客戶統編"),
                    QStringLiteral("張數"), QStringLiteral("銷售額"),   QStringLiteral("稅額"),
                    QStringLiteral("總計")};
        case SalesChartWindow::kTaxPane:
        case SalesChartWindow::kPaneCount:
            break;
    }
    return {QStringLiteral("課稅別"),   QStringLiteral("張數"),       QStringLiteral("銷售額"),
            QStringLiteral("稅額"),     QStringLiteral("折讓銷售額"), QStringLiteral("折讓稅額"),
            QStringLiteral("淨銷售額"), QStringLiteral("淨稅額")};
}

// Builds the body rows first, then a row for what lies beyond the ranking where there is any, then
// the total. The time and customer tables take their total from f.total(); the item and tax tables
// add theirs up here.
QList<QStringList> SalesTableRows(SalesChartWindow::Pane pane, const SalesFigures& f) {
    QList<QStringList> rows;
    const SalesLine total = f.total();
    switch (pane) {
        case SalesChartWindow::kTimePane:
            for (const SalesLine& line : f.byTime)
                rows << QStringList{line.label} + MoneyCells(line);
            rows << QStringList{total.label} + MoneyCells(total);
            return rows;
        case SalesChartWindow::kItemPane: {
            int rank = 0;
            // The sums start from the items outside the ranking, so the total covers them as well:
            // 10 left over and ranked quantities of 5 and 3 give 18.
            double quantity = f.otherItems.quantity, amount = f.otherItems.untaxed;
            for (const SalesLine& line : f.byItem) {
                rows << QStringList{QString::number(++rank), line.label, Count(line.invoices),
                                    Count(line.quantity), Amount(line.untaxed)};
                quantity += line.quantity;
                amount += line.untaxed;
            }
            // For the leftover items this count is shown as the number of items in the label, and
            // zero means that the ranking holds them all, so the row is left out.
            if (f.otherItems.invoices > 0) {
                rows << QStringList{
                    QString(),
                    f.otherItems.label + QStringLiteral(" (%1 項)").arg(f.otherItems.invoices),
                    QString(), Count(f.otherItems.quantity), Amount(f.otherItems.untaxed)};
            }
            rows << QStringList{QString(), QStringLiteral("合計"), QString(), Count(quantity),
                                Amount(amount)};
            return rows;
        }
        case SalesChartWindow::kCustomerPane: {
            int rank = 0;
            for (const SalesLine& line : f.byCustomer) {
                rows << QStringList{QString::number(++rank), line.label, line.detail} +
                            MoneyCells(line);
            }
            // Nothing beyond the ranked customers, no row; the total below comes from f.total()
            // and does not depend on this one.
            if (f.otherCustomers.invoices > 0) {
                rows << QStringList{QString(), f.otherCustomers.label, QString()} +
                            MoneyCells(f.otherCustomers);
            }
            rows << QStringList{QString(), total.label, QString()} + MoneyCells(total);
            return rows;
        }
        case SalesChartWindow::kTaxPane:
        case SalesChartWindow::kPaneCount:
            break;
    }
    TaxTypeFigures sum{QStringLiteral("合計")};
    for (const TaxTypeFigures& t : f.byTaxType) {
        sum.invoices += t.invoices;
        sum.untaxed += t.untaxed;
        sum.tax += t.tax;
        sum.allowanceUntaxed += t.allowanceUntaxed;
        sum.allowanceTax += t.allowanceTax;
    }
    // The sum joins a copy of the list, so it passes through the same loop as the tax types and
    // its net cells come from the same two methods. The figures themselves stay unchanged.
    QList<TaxTypeFigures> all = f.byTaxType;
    all << sum;
    for (const TaxTypeFigures& t : all) {
        rows << QStringList{t.type,
                            Count(t.invoices),
                            Amount(t.untaxed),
                            Amount(t.tax),
                            Amount(t.allowanceUntaxed),
                            Amount(t.allowanceTax),
                            Amount(t.netUntaxed()),
                            Amount(t.netTax())};
    }
    // The count of voided invoices follows the total as a short row of two cells; it has no
    // amounts and is not part of the sum above.
    rows << QStringList{QStringLiteral("作廢"), Count(f.voided)};
    return rows;
}

SalesChartWindow::SalesChartWindow(Context& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("SalesChartWindow"));
    setWindowTitle(QStringLiteral("銷售圖表"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(1100, 760);

    range_ = new SalesRangeBox(this);
    grouping_ = new QComboBox(this);
    grouping_->setObjectName(QStringLiteral("ComboGrouping"));
    grouping_->addItems({QStringLiteral("每日"), QStringLiteral("每月")});
    auto* show = new QPushButton(QStringLiteral("顯示圖表(&S)"), this);
    show->setObjectName(QStringLiteral("ShowCharts"));
    auto* pdf = new QPushButton(QStringLiteral("另存 PDF 檔"), this);
    pdf->setObjectName(QStringLiteral("SavePdf"));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("ChartTabs"));
    // The chart view and the table are children of the splitter, which the tab widget takes over,
    // so the arrays hold plain pointers that need no deleting. The index also serves as the tab's
    // number, which is how setTabText and tabText find a pane later.
    for (int p = 0; p < kPaneCount; ++p) {
        auto* split = new QSplitter(Qt::Vertical);
        charts_[p] = new QChartView(split);
        charts_[p]->setObjectName(QStringLiteral("Chart") + QString::fromUtf16(kPanes[p].name));
        charts_[p]->setRenderHint(QPainter::Antialiasing);
        // The picture first: the table below it scrolls.
        charts_[p]->setMinimumHeight(360);
        tables_[p] = new ReportList(split);
        tables_[p]->setObjectName(QStringLiteral("List") + QString::fromUtf16(kPanes[p].name));
        // Spare height is shared three to two between chart and table.
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 2);
        tabs_->addTab(split, QString::fromUtf16(kPanes[p].tab));
    }

    auto* top = new QHBoxLayout;
    top->addWidget(range_);
    auto* side = new QVBoxLayout;
    side->addWidget(grouping_);
    side->addWidget(show);
    side->addWidget(pdf);
    top->addLayout(side);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs_, 1);
    setFont(Controls::ControlFont());

    connect(show, &QPushButton::clicked, this, &SalesChartWindow::showCharts);
    connect(pdf, &QPushButton::clicked, this, &SalesChartWindow::savePdf);
    Controls::CloseWindowOnEscape(this);
    // The window opens on the current period's figures.
    showCharts();
}

// Checks the range, reads the figures, then redraws the four panes. A refused range or a database
// error returns before anything shown is changed, so the earlier charts stay up with the state
// that belongs to them.
void SalesChartWindow::showCharts() {
    const SalesRange range = range_->range();
    if (const QString refusal = range.refusal(); !refusal.isEmpty()) {
        MessageBox::inform(this, refusal);
        return;
    }
    // The combo box was filled with days first and months second, so index 1 stands for months and
    // other values fall back to days.
    const SalesBy by = grouping_->currentIndex() == 1 ? SalesBy::Month : SalesBy::Day;
    {
        BusyCursor busy;
        try {
            // An exception here skips the assignment, so figures_ still agrees with shownRange_
            // and shownBy_.
            figures_ = ReadSalesFigures(context_.books(), range, by);
        } catch (const DbError& error) {
            MessageBox::inform(this, error.message());
            return;
        }
    }
    // These are the values savePdf goes by. If the operator changes the range box or grouping
    // without pressing the show button, the PDF still carries what is on the screen.
    shown_ = true;
    shownRange_ = range;
    shownBy_ = by;
    for (int p = 0; p < kPaneCount; ++p) {
        const auto pane = static_cast<Pane>(p);
        QChart* old = charts_[p]->chart();
        // setChart takes the new chart and releases the former one to the caller, which is why it
        // is fetched beforehand and deleted afterwards. The first time round that is the empty
        // chart the view was created with.
        charts_[p]->setChart(MakeSalesChart(pane, figures_, by));
        delete old;
        QList<ReportList::Column> columns;
        const QStringList titles = SalesTableTitles(pane, by);
        for (qsizetype c = 0; c < titles.size(); ++c) {
            // The first columns name the line; the figures follow, right-aligned.
            const bool name = c == 0 || (pane != kTimePane && pane != kTaxPane && c <= 2);
            // In the customer table column 0, the rank, is 1400 wide, the name and business number
            // are 2400, and the four figures after them 1400 again. In the time and tax tables
            // column 0 alone is a name.
            columns << ReportList::Column{titles.at(c), name && c > 0 ? 2400 : 1400, !name};
        }
        tables_[p]->setColumns(columns);
        tables_[p]->refill(SalesTableRows(pane, figures_));
    }
    // Replaces the neutral title of the first tab with the grouping now shown; savePdf reads its
    // headings from the tabs and so gets the same wording.
    tabs_->setTabText(kTimePane,
                      by == SalesBy::Day ? QStringLiteral("每日銷售") : QStringLiteral("每月銷售"));
    context_.log().write(QStringLiteral("圖表--銷售圖表 (") + range.nameText() + u')');
}

// Puts the panes into one HTML document and prints that into memory; the file is touched once the
// whole PDF exists. Cancelling the dialog returns without a message, and the log entry is written
// after a successful save.
void SalesChartWindow::savePdf() {
    if (!shown_) {
        MessageBox::inform(this, QStringLiteral("請先顯示圖表"));
        return;
    }
    const QString path = ChooseSavePath(
        this, QStringLiteral("另存 PDF 檔"),
        QStringLiteral("銷售圖表_") + shownRange_.nameText() + QStringLiteral(".pdf"),
        QStringLiteral("PDF 檔 (*.pdf)"), QStringLiteral(".pdf"));
    if (path.isEmpty()) return;
    QByteArray bytes;
    {
        BusyCursor busy;
        // One page a chart with its table below; a long table runs on to the next pages.
        QTextDocument document;
        QFont font = Controls::ControlFont(9);
        // The control font's own family stays first; the others stand in for characters it lacks.
        font.setFamilies(QStringList{font.family()} + PageView::SansFamilies());
        document.setDefaultFont(font);
        QString html = QStringLiteral("<html><body>");
        for (int p = 0; p < kPaneCount; ++p) {
            const auto pane = static_cast<Pane>(p);
            const QString picture = QStringLiteral("chart%1.png").arg(p);
            // The resource name must equal the img source below, or the document finds no picture.
            // The chart is drawn at 960 by 540 and shown at 640 by 360, the same proportions with
            // one and a half times the pixels each way.
            document.addResource(QTextDocument::ImageResource, QUrl(picture),
                                 ChartImage(MakeSalesChart(pane, figures_, shownBy_), {960, 540}));
            // The break stands before the second and later panes; one before the first would open
            // the document with an empty page.
            if (p > 0) html += QStringLiteral("<p style=\"page-break-before: always\"></p>");
            html += QStringLiteral("<h3>") + windowTitle() + u' ' + shownRange_.nameText() + u' ' +
                    tabs_->tabText(p).toHtmlEscaped() + QStringLiteral("</h3>") +
                    QStringLiteral("<p><img src=\"%1\" width=640 height=360></p>").arg(picture) +
                    TableHtml(SalesTableTitles(pane, shownBy_), SalesTableRows(pane, figures_));
        }
        document.setHtml(html + QStringLiteral("</body></html>"));
        // The buffer writes straight into bytes, which outlives this block; writer and buffer are
        // gone by the time ReplaceFile reads it.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(windowTitle() + u' ' + shownRange_.nameText());
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        document.print(&writer);
    }
    QString error;
    if (!ReplaceFile(path, bytes, &error)) {
        MessageBox::inform(this, QStringLiteral("PDF 檔無法寫入: ") +
                                     QDir::toNativeSeparators(path) + u'\n' + error);
        return;
    }
    context_.log().write(QStringLiteral("圖表--另存 PDF 檔 (") + shownRange_.nameText() + u')');
    MessageBox::inform(this, QStringLiteral("已另存 PDF 檔: ") + QDir::toNativeSeparators(path));
}
