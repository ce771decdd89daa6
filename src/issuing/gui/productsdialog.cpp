/*
 * Looks after the product list: searching, editing, deleting, and CSV import and export. Selecting
 * a row copies it into the edit boxes and its serial into serial_, which decides whether saving
 * adds a product (empty) or changes one (filled). Saving, deleting and importing go to the books
 * first and then run search, so the list is reread from there and not patched in place. Refusals
 * and database errors are shown in a message box and end the action before anything is logged.
 */
#include "issuing/gui/productsdialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "common/gui/controls.h"
#include "common/gui/filechooser.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/gui/twips.h"
#include "common/wait.h"
#include "core/context.h"
#include "db/database.h"
#include "issuing/products.h"

using Controls::Label;
using Controls::TextBox;

namespace {

// Positions and sizes are in twips. The edit row hangs below the list: 600 + 4200 + 240 puts
// kEditTop at 5040, so a change of the list's height moves the boxes and buttons with it.
constexpr int kLeft = 180;
constexpr int kWidth = 10800;
constexpr int kListTop = 600;
constexpr int kListHeight = 4200;
constexpr int kEditTop = kListTop + kListHeight + 240;

// Column numbers of the list. TextsOf and the setColumns call in buildList must keep this same
// order, since showSelected reads the cells back by these numbers.
enum Column { kCode, kBarcode, kName, kPrice, kTaxType, kCost, kStock, kSerial };

QStringList TextsOf(const Product& p) {
    return {p.code, p.barcode, p.name, p.price, p.taxType, p.cost, p.stock, p.serial};
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width = 1500) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Without this, Return in a text box could also press one of the dialog's buttons. Here Return
    // is meant to search from the search box and to save from the cost box.
    button->setAutoDefault(false);
    PlaceTwips(button, left, top, width, 420);
    return button;
}

}  // namespace

ProductsDialog::ProductsDialog(Context& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("ProductsWindow"));
    setWindowTitle(QStringLiteral("商品資料"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The order matters: search needs the list and, when nothing is found, clears the edit boxes
    // through newProduct, so both parts must be built before it runs.
    buildList();
    buildEditBoxes();
    setFixedSize(Twips(kLeft + kWidth + kLeft), Twips(kEditTop + 1800));
    search();
}

void ProductsDialog::buildList() {
    Label(this, QStringLiteral("代碼、條碼或品名"), kLeft, 180, 1800);
    search_ = TextBox(this, QStringLiteral("productSearch"), kLeft + 1800, 150, 3000);
    QPushButton* find = Button(this, QStringLiteral("productFind"), QStringLiteral("搜尋"),
                               kLeft + 4920, 120, 1000);
    // Import and export are placed from the right edge: 3060 is two buttons of 1500 and a gap of
    // 60.
    QPushButton* import = Button(this, QStringLiteral("productImport"), QStringLiteral("匯入CSV"),
                                 kLeft + kWidth - 3060, 120);
    QPushButton* exporting = Button(this, QStringLiteral("productExport"),
                                    QStringLiteral("匯出CSV"), kLeft + kWidth - 1500, 120);
    list_ = new ReportList(this);
    list_->setObjectName(QStringLiteral("productList"));
    // The third value marks the price, cost and stock columns. The serial column has width 0: the
    // operator does not see it, but showSelected can still read the row's serial from it.
    list_->setColumns({{QStringLiteral("商品代碼"), 1500},
                       {QStringLiteral("條碼"), 1800},
                       {QStringLiteral("品名"), 3000},
                       {QStringLiteral("售價"), 1050, true},
                       {QStringLiteral("稅別"), 750},
                       {QStringLiteral("成本"), 1050, true},
                       {QStringLiteral("庫存"), 1050, true},
                       {QStringLiteral("流水號"), 0}});
    PlaceTwips(list_, kLeft, kListTop, kWidth, kListHeight);
    connect(search_, &QLineEdit::returnPressed, this, &ProductsDialog::search);
    connect(find, &QPushButton::clicked, this, &ProductsDialog::search);
    connect(import, &QPushButton::clicked, this, &ProductsDialog::importFile);
    connect(exporting, &QPushButton::clicked, this, &ProductsDialog::exportFile);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &ProductsDialog::showSelected);
}

void ProductsDialog::buildEditBoxes() {
    // Puts a title at kEditTop and its text box 270 below. The boxes are spaced by 120, for
    // example 1500 wide at kLeft and the next at kLeft + 1620, and the cost box ends at 9600 +
    // 1200 = 10800, level with the list's right edge.
    const auto box = [this](const QString& title, const QString& name, int left, int width) {
        Label(this, title, left, kEditTop, width);
        return TextBox(this, name, left, kEditTop + 270, width);
    };
    code_ = box(QStringLiteral("商品代碼"), QStringLiteral("productCode"), kLeft, 1500);
    barcode_ = box(QStringLiteral("條碼"), QStringLiteral("productBarcode"), kLeft + 1620, 1800);
    name_ = box(QStringLiteral("品名"), QStringLiteral("productName"), kLeft + 3540, 3600);
    price_ = box(QStringLiteral("售價(含稅)"), QStringLiteral("productPrice"), kLeft + 7260, 1200);
    Label(this, QStringLiteral("稅別"), kLeft + 8580, kEditTop, 900);
    taxType_ = new QComboBox(this);
    taxType_->setObjectName(QStringLiteral("productTaxType"));
    // These words are what gets stored as the tax type, because productInBoxes takes the combo's
    // text and not its index.
    taxType_->addItems({QStringLiteral("應稅"), QStringLiteral("零稅"), QStringLiteral("免稅")});
    PlaceTwips(taxType_, kLeft + 8580, kEditTop + 270, 900, Controls::kBoxHeight);
    cost_ = box(QStringLiteral("單位成本"), QStringLiteral("productCost"), kLeft + 9600, 1200);
    price_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cost_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    const int top = kEditTop + 840;
    QPushButton* add =
        Button(this, QStringLiteral("productNew"), QStringLiteral("新增商品"), kLeft, top);
    QPushButton* save =
        Button(this, QStringLiteral("productSave"), QStringLiteral("儲存"), kLeft + 1620, top);
    QPushButton* remove =
        Button(this, QStringLiteral("productDelete"), QStringLiteral("刪除"), kLeft + 3240, top);
    connect(add, &QPushButton::clicked, this, &ProductsDialog::newProduct);
    connect(save, &QPushButton::clicked, this, &ProductsDialog::saveProduct);
    connect(remove, &QPushButton::clicked, this, &ProductsDialog::deleteProduct);
    connect(cost_, &QLineEdit::returnPressed, this, &ProductsDialog::saveProduct);
}

void ProductsDialog::search() {
    QList<Product> products;
    try {
        // The busy cursor ends with the try block, so it is gone before an error message is shown.
        // After an error the list keeps its former rows.
        BusyCursor busy;
        products = FindProducts(context_.books(), search_->text());
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
        return;
    }
    QList<QStringList> rows;
    for (const Product& product : products) rows << TextsOf(product);
    list_->refill(rows);
    // With nothing found, the boxes are emptied for a new entry, so a product that is no longer
    // listed cannot be changed by accident through an old serial_.
    if (products.isEmpty()) newProduct();
}

void ProductsDialog::showSelected() {
    const int row = list_->selectedRow();
    // Clearing the selection also fires the signal. The boxes and serial_ are then left alone;
    // emptying them is the task of newProduct.
    if (row < 0) return;
    serial_ = list_->text(row, kSerial);
    code_->setText(list_->text(row, kCode));
    barcode_->setText(list_->text(row, kBarcode));
    name_->setText(list_->text(row, kName));
    price_->setText(list_->text(row, kPrice));
    // The combo is not editable, so a text that matches none of its items changes nothing. The
    // words in the list must be the same as those added in buildEditBoxes.
    taxType_->setCurrentText(list_->text(row, kTaxType));
    cost_->setText(list_->text(row, kCost));
}

void ProductsDialog::newProduct() {
    list_->clearSelection();
    // An empty serial_ is what makes the next save add a product instead of changing the one shown
    // before.
    serial_.clear();
    for (QLineEdit* box : {code_, barcode_, name_, price_, cost_}) box->clear();
    taxType_->setCurrentIndex(0);
    code_->setFocus();
}

Product ProductsDialog::productInBoxes() const {
    // The values follow the order of Product's members, which differs from the column order: the
    // serial comes first here and last in the list. Code and barcode lose blanks at their ends,
    // name and price are passed as typed, and the stock is left out because it has no box.
    return {serial_,       code_->text().trimmed(), barcode_->text().trimmed(),
            name_->text(), price_->text(),          taxType_->currentText(),
            cost_->text()};
}

void ProductsDialog::saveProduct() {
    const Product product = productInBoxes();
    QString refusal;
    try {
        // SaveProduct reports bad input through its return value and database trouble by throwing.
        // Both are brought into refusal, so the boxes keep their text for correction in either
        // case.
        refusal = SaveProduct(context_.books(), product);
    } catch (const DbError& error) {
        refusal = error.message();
    }
    if (!refusal.isEmpty()) {
        MessageBox::inform(this, refusal);
        return;
    }
    context_.log().write(
        (product.serial.isEmpty() ? QStringLiteral("商品--新增") : QStringLiteral("商品--修改")) +
        product.name + QStringLiteral("(代碼") + product.code + u')');
    // Searching for the saved code brings the product into view even if the former search text
    // would not have matched it. Setting the text does not start a search by itself.
    search_->setText(product.code);
    search();
}

void ProductsDialog::deleteProduct() {
    // Nothing chosen from the list means there is nothing to delete.
    if (serial_.isEmpty()) return;
    // Taken before the deletion, as the search afterwards may empty the boxes while the log still
    // needs name and code. The deletion itself goes by serial_ alone.
    const Product product = productInBoxes();
    if (!MessageBox::ask(this, QStringLiteral("確定要刪除商品") + product.name + u'?',
                         QStringLiteral("警告"))) {
        return;
    }
    try {
        DeleteProduct(context_.books(), serial_);
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
        return;
    }
    context_.log().write(QStringLiteral("商品--刪除") + product.name + QStringLiteral("(代碼") +
                         product.code + u')');
    search();
}

void ProductsDialog::importFile() {
    const QString path =
        FileChooser::open(this, QStringLiteral("匯入商品"), QStringLiteral("CSV 檔 (*.csv)"));
    if (path.isEmpty()) return;
    ProductImport result;
    {
        BusyCursor busy;
        // The outcome has three forms: failure when the import as a whole did not work, refusals
        // when lines of the file are wrong, and otherwise the counts of added and changed
        // products. They are tested in that order.
        result = ImportProducts(context_.books(), path);
    }
    if (!result.failure.isEmpty()) {
        MessageBox::inform(this, QStringLiteral("商品沒有匯入: ") + result.failure);
        return;
    }
    if (!result.refusals.isEmpty()) {
        constexpr int kShown = 20;
        // Keeps the message box to a size that fits the screen. With 25 refusals the first 20 are
        // listed and a last line gives the total of 25; with exactly 20 there is no extra line.
        QStringList lines = result.refusals.mid(0, kShown);
        if (result.refusals.size() > kShown) {
            lines << QStringLiteral("…共") + QString::number(result.refusals.size()) +
                         QStringLiteral("行有錯");
        }
        MessageBox::inform(this, QStringLiteral("檔案有錯, 商品都沒有匯入:\n") + lines.join(u'\n'));
        return;
    }
    const QString done = QStringLiteral("商品--匯入新增") + QString::number(result.added) +
                         QStringLiteral("筆, 修改") + QString::number(result.changed) +
                         QStringLiteral("筆");
    context_.log().write(done);
    MessageBox::inform(this, done);
    // The former search text is dropped first, so that it does not narrow the list shown after the
    // import.
    search_->clear();
    search();
}

void ProductsDialog::exportFile() {
    const QString path =
        FileChooser::save(this, QStringLiteral("匯出商品"), QStringLiteral("商品.csv"),
                          QStringLiteral("CSV 檔 (*.csv)"));
    if (path.isEmpty()) return;
    QString error;
    try {
        // Reads from the books and not from the list, and the search text is not passed on, so
        // what is currently searched for does not limit the file. A returned error and a thrown
        // one lead to the same message.
        error = ExportProducts(context_.books(), path);
    } catch (const DbError& fault) {
        error = fault.message();
    }
    if (!error.isEmpty()) {
        MessageBox::inform(this, QStringLiteral("商品沒有匯出: ") + error);
        return;
    }
    context_.log().write(QStringLiteral("商品--匯出") + path);
    MessageBox::inform(this, QStringLiteral("商品已匯出到") + path);
}
