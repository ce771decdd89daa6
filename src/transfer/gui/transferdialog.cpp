/*
 * Moves customer and stock lists between text files and the database through two tabs built alike.
 * One set of routines serves both: each takes the tab's Page and what differs, such as a row
 * converter or a log text. Data enters from the file selected in the folder part, waits as text
 * rows in the upper list, and is written to the database on request. The other way, the lower list
 * is filled from the database and then exported as listed, so listing has to come before
 * exporting. Rows still waiting in an upper list make closing ask first.
 */
#include "transfer/gui/transferdialog.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>

#include "common/gui/controls.h"
#include "common/gui/filechooser.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/gui/twips.h"
#include "common/textfile.h"
#include "common/wait.h"
#include "core/context.h"
#include "core/settings.h"
#include "db/database.h"
#include "transfer/gui/transferparts.h"
#include "transfer/recordfiles.h"
#include "transfer/textfiles.h"

using namespace TransferParts;

namespace {

constexpr int kMargin = 120;
constexpr int kTabWidth = 5640;
constexpr int kTabHeight = 7200;
constexpr int kListWidth = 5160;
constexpr int kFolderLeft = kMargin + kTabWidth + 180;
constexpr int kFolderWidth = 4560;
// Files larger than this are not customer or stock lists.
constexpr qint64 kRecordFileReadLimit = 256 * 1024 * 1024;

// The home folder stands in when the reported desktop folder does not exist.
QString DesktopFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return WithTrailingSeparator(QDir(desktop).exists() ? desktop : QDir::homePath());
}

// Takes the cell texts of a list as they stand, hidden columns included, which is why exportList
// trims the records.
QList<QStringList> ListRows(const ReportList* list) {
    QList<QStringList> rows;
    for (int i = 0; i < list->rowCount(); ++i) rows << list->rowTexts(i);
    return rows;
}

void ShowCount(QLineEdit* box, const ReportList* list) {
    box->setText(QString::number(list->rowCount()));
}

// The cell order here, number then name, is the one the customer columns show and
// WriteCustomerRows reads back by position; change all three together.
QList<QStringList> CustomerRowsOfFile(const QByteArray& bytes) {
    QList<QStringList> rows;
    for (const CustomerRecord& r : ReadCustomerFile(bytes).records) {
        rows << QStringList{r.businessNumber, r.name};
    }
    return rows;
}

// Name, quantity and price, in the order the stock columns and WriteStockRows expect. No number is
// parsed here; the cells stay text.
QList<QStringList> StockRowsOfFile(const QByteArray& bytes) {
    QList<QStringList> rows;
    for (const StockRecord& r : ReadStockFile(bytes).records) {
        rows << QStringList{r.name, r.quantity, r.price};
    }
    return rows;
}

// The way back from list cells to records. at() needs the cell to exist, so each row must have at
// least two, and three in the stock version below.
int WriteCustomerRows(const Books& books, const QList<QStringList>& rows) {
    QList<CustomerRecord> entries;
    for (const QStringList& row : rows) entries << CustomerRecord{row.at(0), row.at(1)};
    return WriteCustomers(books, entries);
}

int WriteStockRows(const Books& books, const QList<QStringList>& rows) {
    QList<StockRecord> entries;
    for (const QStringList& row : rows) entries << StockRecord{row.at(0), row.at(1), row.at(2)};
    return WriteStock(books, entries);
}

}  // namespace

// What differs between the two tabs: object names, columns and two tool tips. The constructor
// fills it by position from brace lists, so a member added or moved here shifts the meaning of the
// later values in both lists, and two swapped const char* names would still compile.
struct TransferDialog::PageNames {
    const char* imported;
    QList<ReportList::Column> importColumns;
    const char *read, *importedCount, *write, *drop;
    const char* stored;
    QList<ReportList::Column> storedColumns;
    const char *list, *storedCount, *exportButton;
    QString listTip, exportTip;
};

TransferDialog::TransferDialog(Context& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("Form15"));
    setWindowTitle(QStringLiteral("匯入匯出"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Twips(kFolderLeft + kFolderWidth + kMargin), Twips(kTabHeight + 2 * kMargin));

    tabs_ = new QTabWidget(this);
    PlaceTwips(tabs_, kMargin, kMargin, kTabWidth, kTabHeight);
    auto* customerPage = new QWidget;
    auto* stockPage = new QWidget;
    tabs_->addTab(customerPage, QStringLiteral("客戶"));
    tabs_->addTab(stockPage, QStringLiteral("留抵"));
    const QList<ReportList::Column> customerColumns{{QStringLiteral("客戶統編"), 1200},
                                                    {QStringLiteral("客戶名稱"), 3600}};
    // The two extra columns have a width of 0: they carry values of the stored customers without
    // showing them, and exportList cuts them off again.
    customers_ = buildPage(
        customerPage,
        {"ListView1", customerColumns, "Command6", "Text6", "Command1", "Command5", "ListView3",
         customerColumns + QList<ReportList::Column>{{QStringLiteral("累計金額"), 0},
                                                     {QStringLiteral("最後日期"), 0}},
         "Command2", "Text7", "Command4", QStringLiteral("查看客戶資料"),
         QStringLiteral("匯出客戶資料")});
    const QList<ReportList::Column> stockColumns{{QStringLiteral("品名"), 3000},
                                                 {QStringLiteral("數量"), 900, true},
                                                 {QStringLiteral("單價"), 900, true}};
    stock_ = buildPage(stockPage,
                       {"ListView2", stockColumns, "Command3", "Text2", "Command11", "Command8",
                        "ListView5", stockColumns, "Command10", "Text1", "Command9",
                        QStringLiteral("查看留抵資料"), QStringLiteral("匯出留抵資料")});
    // Must run before the folder box, the file list and the export name are used below.
    buildFolderPart();

    // The lambdas pass the member Page itself, not a copy; exportList depends on that, as it tells
    // the tabs apart by address.
    connect(customers_.readButton, &QPushButton::clicked, this, [this] {
        readFile(customers_, QStringLiteral("匯入匯出--客戶資料匯入"), CustomerRowsOfFile);
    });
    connect(stock_.readButton, &QPushButton::clicked, this, [this] {
        readFile(stock_, QStringLiteral("匯入匯出--商品資料匯入"), StockRowsOfFile);
    });
    connect(customers_.dropButton, &QPushButton::clicked, this,
            [this] { dropEntry(customers_, QStringLiteral("匯入匯出--客戶資料刪除一筆(")); });
    connect(stock_.dropButton, &QPushButton::clicked, this,
            [this] { dropEntry(stock_, QStringLiteral("匯入匯出--商品資料刪除一筆(")); });
    connect(customers_.writeButton, &QPushButton::clicked, this, [this] {
        writeEntries(customers_,
                     {WriteCustomerRows, QStringLiteral("匯入匯出--客戶資料存檔(%1筆)"),
                      QStringLiteral("客戶資料寫入完成"), QStringLiteral("客戶資料沒有寫入: ")});
    });
    connect(stock_.writeButton, &QPushButton::clicked, this, [this] {
        writeEntries(stock_,
                     {WriteStockRows, QStringLiteral("匯入匯出--商品資料存檔(%1筆)"),
                      QStringLiteral("留抵資料寫入完成"), QStringLiteral("留抵資料沒有寫入: ")});
    });
    connect(customers_.listButton, &QPushButton::clicked, this, [this] {
        listDatabase(customers_, QStringLiteral("匯入匯出--客戶資料列出(%1筆)"), DatabaseCustomers);
    });
    connect(stock_.listButton, &QPushButton::clicked, this, [this] {
        listDatabase(stock_, QStringLiteral("匯入匯出--商品資料列出(%1筆)"), DatabaseStock);
    });
    connect(customers_.exportButton, &QPushButton::clicked, this,
            [this] { exportList(customers_, QStringLiteral("匯入匯出--客戶資料匯出")); });
    connect(stock_.exportButton, &QPushButton::clicked, this,
            [this] { exportList(stock_, QStringLiteral("匯入匯出--商品資料匯出")); });

    folder_->setText(DesktopFolder());
    ListTextFiles();
    exportName_->setText(QStringLiteral("output.txt"));
    tabs_->setCurrentIndex(0);
}

// Lays out one tab from top to bottom: import list at 120, its buttons at 120 + 2460 + 90 = 2670,
// stored list at 2670 + 600 + 150 = 3420, its buttons at 3420 + 2460 + 90 = 5970. The lists are
// children of the page widget, so the pointers in the returned Page do not own them.
TransferDialog::Page TransferDialog::buildPage(QWidget* page, const PageNames& names) {
    Page controls;
    const auto list = [page](const char* name, const QList<ReportList::Column>& columns, int top) {
        auto* view = new ReportList(page);
        view->setObjectName(QLatin1String(name));
        view->setColumns(columns);
        PlaceTwips(view, kMargin, top, kListWidth, 2460);
        return view;
    };
    const auto count = [page](const char* name, int top) {
        Controls::Label(page, QStringLiteral("筆數"), kMargin + kListWidth - 1500, top + 135, 480);
        QLineEdit* box =
            ReadOnlyBox(page, QLatin1String(name), kMargin + kListWidth - 1020, top + 135, 1020);
        box->setAlignment(Qt::AlignRight);
        return box;
    };
    constexpr int kImportTop = kMargin;
    constexpr int kImportButtons = kImportTop + 2460 + 90;
    constexpr int kStoredTop = kImportButtons + 600 + 150;
    constexpr int kStoredButtons = kStoredTop + 2460 + 90;
    controls.imported = list(names.imported, names.importColumns, kImportTop);
    controls.readButton =
        PictureButton(page, QLatin1String(names.read), QStringLiteral("transfer-file-read"),
                      QStringLiteral("文字檔匯入"), kMargin, kImportButtons);
    controls.writeButton =
        PictureButton(page, QLatin1String(names.write), QStringLiteral("transfer-db-write"),
                      QStringLiteral("寫入資料庫"), kMargin + 720, kImportButtons);
    controls.dropButton =
        PictureButton(page, QLatin1String(names.drop), QStringLiteral("transfer-entry-drop"),
                      QStringLiteral("刪除一筆"), kMargin + 1440, kImportButtons);
    controls.importedCount = count(names.importedCount, kImportButtons);

    controls.stored = list(names.stored, names.storedColumns, kStoredTop);
    controls.listButton =
        PictureButton(page, QLatin1String(names.list), QStringLiteral("transfer-db-list"),
                      names.listTip, kMargin, kStoredButtons);
    controls.exportButton =
        PictureButton(page, QLatin1String(names.exportButton), QStringLiteral("transfer-export"),
                      names.exportTip, kMargin + 720, kStoredButtons);
    controls.storedCount = count(names.storedCount, kStoredButtons);
    return controls;
}

void TransferDialog::buildFolderPart() {
    Controls::Label(this, QStringLiteral("目錄"), kFolderLeft, 330, kFolderWidth);
    folder_ = ReadOnlyBox(this, QStringLiteral("Text8"), kFolderLeft, 660, kFolderWidth - 480);
    auto* pick = new QPushButton(QStringLiteral("..."), this);
    pick->setObjectName(QStringLiteral("Command7"));
    // Keeps Enter in the export name box from pressing this button.
    pick->setAutoDefault(false);
    PlaceTwips(pick, kFolderLeft + kFolderWidth - 420, 660, 420, Controls::kBoxHeight);
    files_ = new ReportList(this);
    files_->setObjectName(QStringLiteral("ListView4"));
    files_->setColumns({{QStringLiteral("純文字檔"), 4200}});
    PlaceTwips(files_, kFolderLeft, 1110, kFolderWidth, 5220);
    Controls::Label(this, QStringLiteral("匯出檔名"), kFolderLeft, 6480, kFolderWidth);
    exportName_ = Controls::TextBox(this, QStringLiteral("Text9"), kFolderLeft, 6810, kFolderWidth);
    connect(pick, &QPushButton::clicked, this, &TransferDialog::chooseFolder);
}

void TransferDialog::chooseFolder() {
    const QString picked = FileChooser::folder(this);
    if (picked.isEmpty()) return;
    folder_->setText(WithTrailingSeparator(picked));
    context_.log().write(QStringLiteral("匯入匯出--變更目錄(") + folder_->text() + u')');
    ListTextFiles();
}

void TransferDialog::ListTextFiles() {
    files_->hide();
    files_->beginRefill();
    {
        BusyCursor busy;
        // The :: is needed: inside the class the plain name finds this member, which takes no
        // folder.
        for (const QString& name : ::ListTextFiles(folder_->text())) files_->addRow({name});
    }
    files_->show();
}

// An empty result means no file is selected, which readFile takes as nothing to do.
QString TransferDialog::selectedFilePath() const {
    const int row = files_->selectedRow();
    if (row < 0) return {};
    return WithTrailingSeparator(folder_->text()) + files_->text(row, 0);
}

// Adds the file's rows to those already waiting, so several files can be gathered before one
// write; reading the same file twice lists its rows twice.
void TransferDialog::readFile(Page& page, const QString& message, RowsOfFile rowsOf) {
    const QString path = selectedFilePath();
    if (path.isEmpty()) return;
    // Declared outside the block so that the busy scope has ended before a message box can open.
    std::optional<QByteArray> bytes;
    {
        BusyCursor busy;
        bytes = ReadFileStart(path, kRecordFileReadLimit);
        if (bytes) {
            for (const QStringList& row : rowsOf(*bytes)) page.imported->addRow(row);
        }
    }
    if (!bytes) {
        MessageBox::inform(this, QStringLiteral("無法讀取檔案 ") + QDir::toNativeSeparators(path));
        return;
    }
    ShowCount(page.importedCount, page.imported);
    context_.log().write(message + files_->text(files_->selectedRow(), 0));
}

void TransferDialog::dropEntry(Page& page, const QString& message) {
    const int row = page.imported->selectedRow();
    if (row < 0) return;
    // Logged before the removal because the text comes from the row itself. The message ends in an
    // open bracket, giving for example 刪除一筆(12345678).
    context_.log().write(message + page.imported->text(row, 0) + u')');
    page.imported->removeSelectedRow();
    ShowCount(page.importedCount, page.imported);
}

// Hands all waiting rows to the database in one call and empties the list only if that call
// returned. The count it returned replaces %1 in the log text: 12 gives (12筆).
void TransferDialog::writeEntries(Page& page, const Writing& writing) {
    if (page.imported->rowCount() == 0) return;
    int written = 0;
    try {
        BusyCursor busy;
        written = writing.write(context_.books(), ListRows(page.imported));
    } catch (const DbError& error) {
        // The entries stay listed, so nothing is lost.
        MessageBox::inform(this, writing.failed + error.message());
        return;
    }
    context_.log().write(writing.logged.arg(written));
    MessageBox::inform(this, writing.done);
    // Emptied so that a second press does not write the same rows again and closing no longer asks
    // about them.
    page.imported->beginRefill();
    ShowCount(page.importedCount, page.imported);
}

// Replaces the stored list by a fresh reading. The rows are fetched before the list is touched, so
// on an error the old rows and count remain.
void TransferDialog::listDatabase(Page& page, const QString& message, StoredRows rows) {
    QList<QStringList> listed;
    try {
        BusyCursor busy;
        listed = rows(context_.books());
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
        return;
    }
    page.stored->refill(listed);
    context_.log().write(message.arg(page.stored->rowCount()));
    ShowCount(page.storedCount, page.stored);
}

// Exports the rows held in the stored list, not a new reading of the database. The checks on name
// and characters come before the write, so a refusal there leaves the disk untouched.
void TransferDialog::exportList(const Page& page, const QString& message) {
    const QString name = exportName_->text();
    if (page.stored->rowCount() == 0 || !ExportNameIsAccepted(name)) return;
    if (const QString refusal = ExportNameRefusal(name); !refusal.isEmpty()) {
        MessageBox::inform(this, refusal + QStringLiteral(", 沒有匯出"));
        return;
    }
    // A customer row of four cells, number, name, total and date, is cut to the first two; a stock
    // row keeps its three.
    QList<QStringList> records = ListRows(page.stored);
    // The hidden running total and date of a customer stay out of the file.
    for (QStringList& record : records) record = record.mid(0, &page == &customers_ ? 2 : 3);
    // One character that the text file cannot hold stops the whole export, and the message lists
    // what was found.
    const QString unwritable = UnexportableCharacters(records);
    if (!unwritable.isEmpty()) {
        MessageBox::inform(this,
                           QStringLiteral("下列字元無法寫入純文字檔, 沒有匯出: ") + unwritable);
        return;
    }
    const QString failure =
        WriteFileWhole(WithTrailingSeparator(folder_->text()) + name, ExportFileBytes(records));
    if (!failure.isEmpty()) {
        MessageBox::inform(this, failure);
        return;
    }
    context_.log().write(message + name);
    ListTextFiles();
    MessageBox::inform(this, QStringLiteral("資料匯出完成"));
}

// Runs for Esc and the title bar button too, through QDialog::reject. Returning without calling
// the base leaves the window open and the waiting rows in place. The stored lists do not count, as
// they can be listed again from the database.
void TransferDialog::done(int result) {
    const bool unwritten = customers_.imported->rowCount() > 0 || stock_.imported->rowCount() > 0;
    if (unwritten && !MessageBox::ask(this, QStringLiteral("這樣會失去畫面上的資料,您確定嗎?"),
                                      QStringLiteral("警告"))) {
        return;
    }
    QDialog::done(result);
}
