/*
 * Builds the dialog for the accountant's exports and carries out both of them. The two handlers
 * follow the same path: take the range from range_, stop if it is refused, ask for a save path,
 * read the rows under a busy cursor, write the file, then log and announce the row count. Reading
 * finishes before writing starts, so a database error leaves the chosen file untouched. The table
 * choice matters to the CSV export alone; the workbook takes all the sheets that
 * ReadExportSheets() returns.
 */
#include "reports/gui/exportwindow.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/gui/controls.h"
#include "common/gui/messagebox.h"
#include "common/textfile.h"
#include "common/wait.h"
#include "core/context.h"
#include "db/database.h"
#include "reports/accountantexport.h"
#include "reports/gui/salesrangebox.h"
#include "reports/gui/savepath.h"

ExportWindow::ExportWindow(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("AccountantExportWindow"));
    setWindowTitle(QStringLiteral("匯出帳務資料"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    range_ = new SalesRangeBox(this);
    table_ = new QComboBox(this);
    table_->setObjectName(QStringLiteral("ComboTable"));
    // The entries follow the order of ExportTables(), because exportCsv() turns the combo index
    // back into a table through that same list.
    for (ExportTable table : ExportTables()) table_->addItem(ExportTableName(table));
    auto* csv = new QPushButton(QStringLiteral("匯出 CSV 檔(&C)"), this);
    csv->setObjectName(QStringLiteral("ExportCsv"));
    auto* workbook = new QPushButton(QStringLiteral("匯出 Excel 檔 (全部資料)(&X)"), this);
    workbook->setObjectName(QStringLiteral("ExportXlsx"));
    auto* note =
        new QLabel(QStringLiteral("CSV 檔一次一種資料; Excel 檔把六種資料各放一個工作表。\n"
                                  "日期同時寫民國日期與西元日期, 金額為數字。"),
                   this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("CSV 資料"), table_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(range_);
    layout->addLayout(form);
    layout->addWidget(csv);
    layout->addWidget(workbook);
    layout->addWidget(note);
    setFont(Controls::ControlFont());

    connect(csv, &QPushButton::clicked, this, &ExportWindow::exportCsv);
    connect(workbook, &QPushButton::clicked, this, &ExportWindow::exportWorkbook);
    Controls::CloseWindowOnEscape(this);
}

void ExportWindow::exportCsv() {
    // Read once, so that the check, the offered file name, the query and the log entry all use the
    // same range.
    const SalesRange range = range_->range();
    if (const QString refusal = range.refusal(); !refusal.isEmpty()) {
        MessageBox::inform(this, refusal);
        return;
    }
    const ExportTable table = ExportTables().at(table_->currentIndex());
    const QString path =
        ChooseSavePath(this, QStringLiteral("匯出 CSV 檔"),
                       ExportFileName(ExportTableName(table), range, QStringLiteral(".csv")),
                       QStringLiteral("CSV 檔 (*.csv)"), QStringLiteral(".csv"));
    // An empty path ends the export with no message and no log entry.
    if (path.isEmpty()) return;
    ExportSheet sheet;
    QString error;
    {
        // The block ends the life of the busy cursor before the closing message. The sheet is
        // declared outside it because its name and row count are still needed afterwards.
        BusyCursor busy;
        try {
            sheet = ReadExportSheet(context_.books(), table, range);
        } catch (const DbError& fault) {
            MessageBox::inform(this, fault.message());
            return;
        }
        if (!ReplaceFile(path, SheetCsvBytes(sheet), &error)) {
            MessageBox::inform(this, QStringLiteral("CSV 檔無法寫入: ") +
                                         QDir::toNativeSeparators(path) + u'\n' + error);
            return;
        }
    }
    // The two-string arg() fills %1 and %2 in one pass; the count then takes the lowest marker
    // left, which is %3.
    context_.log().write(QStringLiteral("匯出--CSV 檔 %1 %2 (%3 筆)")
                             .arg(sheet.name, range.nameText())
                             .arg(sheet.rows.size()));
    MessageBox::inform(this, QStringLiteral("已匯出 %1 筆: ").arg(sheet.rows.size()) +
                                 QDir::toNativeSeparators(path));
}

void ExportWindow::exportWorkbook() {
    const SalesRange range = range_->range();
    if (const QString refusal = range.refusal(); !refusal.isEmpty()) {
        MessageBox::inform(this, refusal);
        return;
    }
    const QString path =
        ChooseSavePath(this, QStringLiteral("匯出 Excel 檔"),
                       ExportFileName(QStringLiteral("帳務資料"), range, QStringLiteral(".xlsx")),
                       QStringLiteral("Excel 活頁簿 (*.xlsx)"), QStringLiteral(".xlsx"));
    if (path.isEmpty()) return;
    // Declared outside the block because the sheets themselves are gone by the time the count is
    // logged.
    qsizetype rows = 0;
    {
        BusyCursor busy;
        QList<ExportSheet> sheets;
        try {
            sheets = ReadExportSheets(context_.books(), range);
        } catch (const DbError& fault) {
            MessageBox::inform(this, fault.message());
            return;
        }
        // WriteWorkbook() reports failure through its returned text, where empty means success,
        // while ReplaceFile() above returns a bool and fills an error string.
        if (const QString error = WriteWorkbook(path, sheets); !error.isEmpty()) {
            MessageBox::inform(this, QStringLiteral("Excel 檔無法寫入: ") +
                                         QDir::toNativeSeparators(path) + u'\n' + error);
            return;
        }
        // The count covers all sheets together: sheets of 10, 0 and 5 rows are announced as 15.
        for (const ExportSheet& sheet : sheets) rows += sheet.rows.size();
    }
    context_.log().write(
        QStringLiteral("匯出--Excel 檔 %1 (%2 筆)").arg(range.nameText()).arg(rows));
    MessageBox::inform(this,
                       QStringLiteral("已匯出 %1 筆: ").arg(rows) + QDir::toNativeSeparators(path));
}
