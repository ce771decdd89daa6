/*
 * Corrects single stock rows and adds up the value of the stock. A keyword search fills the list,
 * a double click copies a row into the edit frame, and updateRow sends the edited texts to
 * UpdateStockRow and then mirrors the result in the list. The frame keeps its own copy of the row,
 * with the serial number as its identity, so it outlives a new search that no longer lists that
 * row. An empty serial box means that no row has been picked. The valuation uses neither the list
 * nor the frame.
 */
#include "purchases/gui/stockadjust.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/gui/twips.h"
#include "common/wait.h"
#include "core/context.h"
#include "db/database.h"
#include "purchases/gui/formparts.h"
#include "purchases/stockstore.h"

using namespace FormParts;

namespace {

constexpr int kLeft = 180;
constexpr int kListWidth = 11460;
constexpr int kFrameTop = 5040;
constexpr int kFrameHeight = 1830;

// Columns of the stock list, in the order of the search.
enum StockColumn {
    // Used as indexes into the list columns and into the texts of a row, so this order must match
    // setColumns in buildSearch and the rows SearchStock returns; kSerial is 8.
    kPurchased,
    kName,
    kQuantity,
    kPrice,
    kSupplier,
    kTrack,
    kNumber,
    kShipped,
    kSerial
};

}  // namespace

StockAdjustDialog::StockAdjustDialog(Context& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("留抵調整"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    buildSearch();
    buildEditFrame();
    // 180 + 11460 + 180 = 11820 twips wide and 5040 + 1830 + 180 = 7050 high.
    setFixedSize(Twips(kLeft + kListWidth + kLeft), Twips(kFrameTop + kFrameHeight + kLeft));
}

void StockAdjustDialog::buildSearch() {
    Label(this, QStringLiteral("輸入品名關鍵字"), kLeft, 180, 1560);
    keyword_ = TextBox(this, QStringLiteral("Text1"), kLeft + 1560, 180, 3000);
    QPushButton* value = Button(this, QStringLiteral("Command1"), QStringLiteral("統計留抵金額"),
                                kLeft + kListWidth - 1800, 120, 1800, 450);

    rows_ = new ReportList(this);
    rows_->setObjectName(QStringLiteral("ListView1"));
    // The last column has width 0: the serial number is not seen in the list but is read by
    // pickRow and updateRow.
    rows_->setColumns({{QStringLiteral("進貨日期"), 1200},
                       {QStringLiteral("品名"), 3600},
                       {QStringLiteral("數量"), 900, true},
                       {QStringLiteral("單價"), 900, true},
                       {QStringLiteral("廠商"), 1500},
                       {QStringLiteral("字軌"), 600},
                       {QStringLiteral("發票八碼"), 1200},
                       {QStringLiteral("出貨日期"), 1200},
                       {QStringLiteral("流水號"), 0}});
    // The height 5040 - 720 - 120 = 4200 ends the list 120 twips above the edit frame.
    PlaceTwips(rows_, kLeft, 720, kListWidth, kFrameTop - 720 - 120);

    connect(keyword_, &QLineEdit::returnPressed, this, &StockAdjustDialog::search);
    connect(rows_, &ReportList::rowDoubleClicked, this, &StockAdjustDialog::pickRow);
    connect(value, &QPushButton::clicked, this, &StockAdjustDialog::valueStock);
}

void StockAdjustDialog::buildEditFrame() {
    auto* frame = new QGroupBox(QStringLiteral("調整留抵"), this);
    PlaceTwips(frame, kLeft, kFrameTop, kListWidth, kFrameHeight);
    // Each box has its label above it; the first row shows where the row came from, the second
    // what may be corrected.
    const auto place = [frame](const QString& title, const QString& name, int left, int top,
                               int width, Box kind) {
        // Positions count from the frame's corner, not the dialog's. The label sits 270 twips
        // higher than its box: at 360 for the first row and 1050 for the second.
        Label(frame, title, left, top - 270, width);
        return TextBox(frame, name, left, top, width, kind);
    };
    constexpr int kSourceTop = 630;
    purchased_ = place(QStringLiteral("進貨日期"), QStringLiteral("Text6"), 180, kSourceTop, 1200,
                       Box::ReadOnly);
    supplier_ = place(QStringLiteral("廠商"), QStringLiteral("Text5"), 1560, kSourceTop, 3000,
                      Box::ReadOnly);
    track_ = place(QStringLiteral("字軌"), QStringLiteral("Text9"), 4740, kSourceTop, 600,
                   Box::ReadOnly);
    number_ = place(QStringLiteral("發票八碼"), QStringLiteral("Text10"), 5520, kSourceTop, 1200,
                    Box::ReadOnly);
    shipped_ = place(QStringLiteral("出貨日期"), QStringLiteral("Text11"), 6900, kSourceTop, 1200,
                     Box::ReadOnly);
    serial_ = place(QStringLiteral("流水號"), QStringLiteral("Text12"), 8280, kSourceTop, 1000,
                    Box::ReadOnly);
    constexpr int kEditTop = 1320;
    name_ =
        place(QStringLiteral("品名"), QStringLiteral("Text2"), 180, kEditTop, 4380, Box::Editable);
    quantity_ = place(QStringLiteral("留抵數"), QStringLiteral("Text3"), 4740, kEditTop, 1380,
                      Box::Editable);
    price_ = place(QStringLiteral("單一進價"), QStringLiteral("Text4"), 6300, kEditTop, 1380,
                   Box::Editable);
    // setAlignment replaces the whole alignment, so the vertical centring has to be given again
    // along with the right alignment.
    quantity_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    price_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The left edge 11460 - 180 - 1800 = 9480 leaves 180 twips between the button and the frame's
    // right edge.
    QPushButton* update = Button(frame, QStringLiteral("Command3"), QStringLiteral("更新資料"),
                                 kListWidth - 180 - 1800, kEditTop - 120, 1800, 450);
    connect(update, &QPushButton::clicked, this, &StockAdjustDialog::updateRow);
}

void StockAdjustDialog::search() {
    const QString keyword = keyword_->text();
    // An empty keyword leaves the current list alone.
    if (keyword.isEmpty()) return;
    rows_->beginRefill();
    // The list is hidden while it fills to avoid repainting, and must be shown again on the error
    // path as well.
    rows_->hide();
    try {
        BusyCursor busy;
        for (const QStringList& row : SearchStock(context_.books(), keyword)) rows_->addRow(row);
    } catch (const DbError& error) {
        rows_->show();
        MessageBox::inform(this, error.message());
        return;
    }
    rows_->show();
    // Cleared only after success; after a DbError the keyword stays for another try.
    keyword_->clear();
}

void StockAdjustDialog::pickRow() {
    const int row = rows_->selectedRow();
    // Without a selected row the frame keeps what it holds.
    if (row < 0) return;
    const QStringList texts = rows_->rowTexts(row);
    purchased_->setText(texts.at(kPurchased));
    name_->setText(texts.at(kName));
    quantity_->setText(texts.at(kQuantity));
    price_->setText(texts.at(kPrice));
    supplier_->setText(texts.at(kSupplier));
    track_->setText(texts.at(kTrack));
    number_->setText(texts.at(kNumber));
    shipped_->setText(texts.at(kShipped));
    // This number ties the frame to its stock row. updateRow refuses to work without it and uses
    // it to find the row again, whatever the list shows by then.
    serial_->setText(texts.at(kSerial));
}

void StockAdjustDialog::updateRow() {
    if (serial_->text().isEmpty()) return;
    int listed = -1;
    // Looks for the picked row in the present list; a search made since the pick may have dropped
    // it, and then listed stays -1.
    for (int i = 0; i < rows_->rowCount() && listed < 0; ++i) {
        if (rows_->text(i, kSerial) == serial_->text()) listed = i;
    }
    // The list still holds the quantity from before the edit. With 10 in the list and 8 typed,
    // UpdateStockRow gets 8 as the quantity and 10 as the shown one; for a row no longer listed
    // both are 8.
    const QString shown = listed < 0 ? quantity_->text() : rows_->text(listed, kQuantity);
    QString refusal;
    // Starts as the typed quantity and is passed by address, so UpdateStockRow can put another
    // value there; the list then shows that value instead of the typed one.
    QString stored = quantity_->text();
    try {
        BusyCursor busy;
        refusal = UpdateStockRow(context_.books(),
                                 {serial_->text(), name_->text(), quantity_->text(), price_->text(),
                                  supplier_->text(), shown},
                                 &stored);
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
        return;
    }
    // On a refusal, as on a DbError, the frame and the list stay unchanged, so the edit can be
    // corrected and sent again.
    if (!refusal.isEmpty()) {
        MessageBox::inform(this, refusal);
        return;
    }
    // The row is changed in place because the search can't simply be repeated: its keyword was
    // cleared when it succeeded. Quantity and price pass through StockNumberText, the other texts
    // go in as they are.
    if (listed >= 0) {
        QTreeWidgetItem* item = rows_->row(listed);
        item->setText(kPurchased, purchased_->text());
        item->setText(kName, name_->text());
        item->setText(kQuantity, StockNumberText(stored));
        item->setText(kPrice, StockNumberText(price_->text()));
        item->setText(kSupplier, supplier_->text());
        item->setText(kTrack, track_->text());
        item->setText(kNumber, number_->text());
        item->setText(kShipped, shipped_->text());
    }
    context_.log().write(QStringLiteral("調整--留抵調整"));
    // Clearing the serial number with the rest ends the edit: another click on the button does
    // nothing until a row is picked again.
    for (QLineEdit* box :
         {name_, quantity_, price_, supplier_, purchased_, track_, number_, shipped_, serial_}) {
        box->clear();
    }
    MessageBox::inform(this, QStringLiteral("更新完成"));
}

void StockAdjustDialog::valueStock() {
    // Asked first because the calculation can take long; declining leaves no log entry.
    if (!MessageBox::ask(this, QStringLiteral("這樣會耗費大量的運算時間, 您確定嗎?"),
                         QStringLiteral("警告"))) {
        return;
    }
    double sum = 0.0;
    try {
        // The cursor object belongs to the try block, so it is gone before either message box
        // opens.
        BusyCursor busy;
        sum = StockValuation(context_.books());
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
        return;
    }
    // Reached only when the sum was computed, so a failed valuation isn't logged.
    context_.log().write(QStringLiteral("調整--統計留抵金額"));
    MessageBox::inform(this, StockValuationText(sum));
}
