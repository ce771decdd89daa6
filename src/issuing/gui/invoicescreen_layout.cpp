// The invoice screen's controls, their places in twips, and the resize rule.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

#include "common/gui/reportlist.h"
#include "common/gui/twips.h"
#include "core/program.h"
#include "db/pendingqueue.h"
#include "issuing/gui/invoicescreen.h"
#include "issuing/gui/screenparts.h"

using namespace ScreenParts;

namespace {

// Creates the screen's widgets, keeps those needed later in members of InvoiceScreen, and spreads
// spare window space over the right-hand side. The widgets fall into a top strip, an invoice panel
// on the left, and the log, lists and queue buttons on the right. The panel has to exist before
// its frames and the keeping row are built on it, and setUpLists needs both the panel's item list
// and the three lists on the right. The constants below serve twice: the build methods place
// controls by them, and resizeEvent computes the moved positions from the same values, so a change
// here reaches both.
constexpr int kPanelTop = 750;
constexpr int kPanelWidth = 6600;
// With the e-invoice keeping row, the status line and the e-invoice attention line.
constexpr int kPanelHeight = 9810;
// The panel is 6600 wide, so 90 twips stay free between it and the right side.
constexpr int kRightLeft = 6690;
// Also the width limit in resizeEvent: a window no wider than this has no room for the version and
// printer read-outs.
constexpr int kVersionLeft = 9480;
// The blocks on the right follow each other 75 twips apart: the customer list ends at 2580 + 2655
// = 5235 and the stock list starts at 5310; that one ends at 7665 and the buttons start at 7740. A
// changed height means moving the tops below it.
constexpr int kCustomersTop = 2580;
constexpr int kCustomersHeight = 2655;
constexpr int kStockTop = 5310;
constexpr int kStockHeight = 2355;
constexpr int kQueueButtonTop = 7740;
constexpr int kHideStockTop = 7860;
// With its height this gives the laid-out bottom edge, 8400 + 2685 = 11085 twips. Only window
// height beyond that is shared out by resizeEvent.
constexpr int kPendingTop = 8400;
constexpr int kPendingHeight = 2685;
// Space kept free at the window's right edge when the controls there are stretched.
constexpr int kEdgeGap = 15;

// The height can be given separately for a caption of two lines, as the reprint box needs.
QCheckBox* CheckBox(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width, int height = kBoxHeight) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    PlaceTwips(box, left, top, width, height);
    return box;
}

// Controls placed in a frame count their left and top from the frame's corner, not from the
// panel's.
QGroupBox* Frame(QWidget* parent, int left, int top, int width, int height) {
    auto* frame = new QGroupBox(parent);
    PlaceTwips(frame, left, top, width, height);
    return frame;
}

// The list comes without columns; setUpLists adds them.
ReportList* List(QWidget* parent, const QString& name, int left, int top, int width, int height) {
    auto* list = new ReportList(parent);
    list->setObjectName(name);
    PlaceTwips(list, left, top, width, height);
    return list;
}

constexpr int kPanelBoxLeft = 1050;
// Inside the frames the captions carry a key hint ("[A1]") and need more room.
constexpr int kFrameBoxLeft = 1200;

// A box with its caption on the left.
QLineEdit* LabelledBox(QWidget* parent, const QString& caption, const QString& name, int top,
                       int width = 4950, int boxLeft = kPanelBoxLeft) {
    // The caption starts at 60 and ends 30 twips before the box: with the box at 1050 it is 960
    // wide and ends at 1020.
    Label(parent, caption, 60, top, boxLeft - 90);
    return TextBox(parent, name, boxLeft, top, width);
}

// A picture button of the screen takes the focus when clicked, so that the box being left (the
// rate, the date) finishes its work before the button's.
QToolButton* ScreenButton(QWidget* parent, const QString& name, const QString& icon,
                          const QString& toolTip, int left, int top,
                          int size = kPictureButtonSize) {
    QToolButton* button = PictureButton(parent, name, icon, toolTip, left, top, size);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// Top and size are fixed because the two buttons form a pair: the first covers 4440 to 5190 and
// the second starts at 5250.
QPushButton* SignButton(QWidget* parent, const QString& name, const QString& caption, QChar sign,
                        const QString& toolTip, int left) {
    auto* button = new QPushButton(SignIcon(sign), caption, parent);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    PlaceTwips(button, left, 540, 750, 690);
    return button;
}

}  // namespace

void InvoiceScreen::buildTopStrip() {
    void_ = ScreenButton(this, QStringLiteral("Command9"), QStringLiteral("void"),
                         QStringLiteral("作廢"), 0, 60);
    search_ = ScreenButton(this, QStringLiteral("Command6"), QStringLiteral("search"),
                           QStringLiteral("搜尋發票"), 660, 60);
    defaults_ = ScreenButton(this, QStringLiteral("Command14"), QStringLiteral("defaults"),
                             QStringLiteral("發票內定值"), 1320, 60);
    jump_ = ScreenButton(this, QStringLiteral("Command8"), QStringLiteral("jump"),
                         QStringLiteral("跳到指定的發票號碼"), 1980, 60);
    print_ = ScreenButton(this, QStringLiteral("Command2"), QStringLiteral("print"),
                          QStringLiteral("列印"), 2670, 60);
    // The line break in the caption makes two lines, hence the height of 585. The & gives the box
    // the shortcut Alt+R.
    reprint_ = CheckBox(this, QStringLiteral("Check1"),
                        QStringLiteral("本次是重印發票\n只列印不記錄(&R)"), 3750, 60, 1665, 585);
    nearestBlank_ = ScreenButton(this, QStringLiteral("Command18"), QStringLiteral("nearest-blank"),
                                 QStringLiteral("尋找最接近的空白發票"), 6000, 60);
    ports_ = ScreenButton(this, QStringLiteral("Command10"), QStringLiteral("ports"),
                          QStringLiteral("設定連接埠"), 6690, 60);
    // Four read-outs in two columns, at tops 60 and 360. The right-hand pair, printer and version,
    // grows with the window; the left-hand pair keeps its width because the other column begins
    // right after it.
    drawerReadOut_ = ReadOut(this, QStringLiteral("Text26"), 7380, 60, 2040);
    displayReadOut_ = ReadOut(this, QStringLiteral("Text27"), 7380, 360, 2040);
    printerReadOut_ = ReadOut(this, QStringLiteral("Text29"), kVersionLeft, 60, 5310);
    versionReadOut_ = ReadOut(this, QStringLiteral("Text22"), kVersionLeft, 360, 5310);
    versionReadOut_->setText(QStringLiteral("版本 ") + VersionText());
}

void InvoiceScreen::buildInvoicePanel() {
    panel_ = new QWidget(this);
    PlaceTwips(panel_, 0, kPanelTop, kPanelWidth, kPanelHeight);

    // Each title stands 300 twips above its box and has the same left edge and width, so the two
    // must be moved together.
    TitleBox(panel_, QStringLiteral("年度"), 0, 30, 750);
    TitleBox(panel_, QStringLiteral("月份"), 780, 30, 900);
    TitleBox(panel_, QStringLiteral("字軌"), 1710, 30, 750);
    TitleBox(panel_, QStringLiteral("發票八碼"), 2490, 30, 1200);
    TitleBox(panel_, QStringLiteral("發票日期"), 4650, 30, 1350);
    // These four boxes are more than display: takePayment, showPayment, voidInvoice and
    // openAllowances build the invoice's key from their texts. Anything added to a text for looks
    // would change which invoice is sought.
    year_ = ReadOnlyBox(panel_, QStringLiteral("Text30"), 0, 330, 750, Qt::AlignCenter);
    period_ = ReadOnlyBox(panel_, QStringLiteral("Text31"), 780, 330, 900, Qt::AlignCenter);
    track_ = ReadOnlyBox(panel_, QStringLiteral("Text23"), 1710, 330, 750, Qt::AlignCenter);
    number_ = ReadOnlyBox(panel_, QStringLiteral("Text24"), 2490, 330, 1200, Qt::AlignCenter);

    // Created without entries. At 630 high it spans both the title row and the box row.
    taxType_ = new QComboBox(panel_);
    taxType_->setObjectName(QStringLiteral("Combo1"));
    taxType_->setFont(ControlFont(12));
    PlaceTwips(taxType_, 3720, 30, 900, 630);

    date_ = TextBox(panel_, QStringLiteral("Text17"), 4650, 330, 1350);
    date_->setAlignment(Qt::AlignCenter);
    today_ = ScreenButton(panel_, QStringLiteral("Command15"), QStringLiteral("today"),
                          QStringLiteral("日期設為今天"), 6090, 60, 415);
    // The buttons at 6090 stand clear of the heading boxes, which end at 1050 + 4950 = 6000. The
    // lower one ends at 1320 + 415 = 1735, just above the customer frame at 1740.
    previous_ = ScreenButton(panel_, QStringLiteral("Command1"), QStringLiteral("previous"),
                             QStringLiteral("翻到上一號"), 6090, 690, 415);
    next_ = ScreenButton(panel_, QStringLiteral("Command5"), QStringLiteral("next"),
                         QStringLiteral("翻到下一號"), 6090, 1320, 415);

    header1_ = LabelledBox(panel_, QStringLiteral("抬頭一"), QStringLiteral("Text12"), 690);
    header2_ = LabelledBox(panel_, QStringLiteral("抬頭二"), QStringLiteral("Text13"), 1050);
    header3_ = LabelledBox(panel_, QStringLiteral("抬頭三"), QStringLiteral("Text14"), 1410);

    // The blocks below are stacked by fixed tops: the customer frame ends at 2715, the item frame
    // runs from 2730 to 4485, the list from 4560 to 6915, and the remarks begin at 6960.
    buildCustomerFrame(panel_);
    buildItemFrame(panel_);
    items_ = List(panel_, QStringLiteral("ListView1"), 0, 4560, kPanelWidth, 2355);
    buildTotalsBlock(panel_);
}

void InvoiceScreen::buildCustomerFrame(QWidget* panel) {
    QGroupBox* frame = Frame(panel, 0, 1740, kPanelWidth, 975);
    customerName_ = LabelledBox(frame, QStringLiteral("客戶名稱[A1]"), QStringLiteral("Text15"),
                                180, 4800, kFrameBoxLeft);
    businessNumber_ = LabelledBox(frame, QStringLiteral("客戶統編[A2]"), QStringLiteral("Text16"),
                                  570, 1650, kFrameBoxLeft);
    Label(frame, QStringLiteral("客戶代碼"), 3000, 570, 900, Qt::AlignRight);
    // Read-only because the code comes from a lookup or a fetched pending invoice. customerEdited
    // sets it back to "0" when the typed name and number no longer stand for a customer.
    customerCode_ = ReadOnlyBox(frame, QStringLiteral("Text25"), 3960, 570, 2040, Qt::AlignRight);
}

void InvoiceScreen::buildItemFrame(QWidget* panel) {
    QGroupBox* frame = Frame(panel, 0, 2730, kPanelWidth, 1755);
    itemName_ = LabelledBox(frame, QStringLiteral("發票品名[B1]"), QStringLiteral("Text21"), 180,
                            3150, kFrameBoxLeft);
    Label(frame, QStringLiteral("商品代碼"), 4380, 180, 900, Qt::AlignRight);
    itemCode_ = ReadOnlyBox(frame, QStringLiteral("Text20"), 5340, 180, 660, Qt::AlignRight);
    // "0" stands here until takeOverStock or sellByCode puts in the code of a product.
    itemCode_->setText(QStringLiteral("0"));
    quantity_ = LabelledBox(frame, QStringLiteral("數量[B2]"), QStringLiteral("Text8"), 540, 1050,
                            kFrameBoxLeft);
    Label(frame, QStringLiteral("單價[B3]"), 2340, 540, 900, Qt::AlignRight);
    price_ = TextBox(frame, QStringLiteral("Text9"), 3300, 540, 1050);
    // This box takes the purchase price of a stock row picked in the list; the selling price above
    // it is not filled by that.
    cost_ = LabelledBox(frame, QStringLiteral("單成本[B4]"), QStringLiteral("Text28"), 900, 1050,
                        kFrameBoxLeft);
    // Shortcuts are Alt+P for adding and Alt+M for deleting an item.
    addItem_ = SignButton(frame, QStringLiteral("Command3"), QStringLiteral("(&P)"), u'+',
                          QStringLiteral("新增一個發票項目"), 4440);
    deleteItem_ = SignButton(frame, QStringLiteral("Command7"), QStringLiteral("(&M)"), u'-',
                             QStringLiteral("刪除一個發票項目"), 5250);

    // Not only the operator's choice: sellByCode sets it to suit the scanned product's price
    // before it adds the item.
    priceIncludesTax_ = CheckBox(frame, QStringLiteral("Check3"),
                                 QStringLiteral("以含稅金額反算(&U)"), 2400, 900, 1980);
    // When checked, a search without a single clear hit moves the focus on to the next box by
    // itself; see searchCustomers and searchStock.
    quickEntry_ = CheckBox(frame, QStringLiteral("Check2"), QStringLiteral("專業級快速輸入(&Q)"),
                           120, 1290, 2220);
    checkBusinessNumber_ =
        CheckBox(frame, QStringLiteral("Check6"), QStringLiteral("統編檢查(&C)"), 2400, 1290, 1980);
    // Read each time an item is prepared from a scanned code or a pending invoice is fetched.
    forceInteger_ =
        CheckBox(frame, QStringLiteral("Check5"), QStringLiteral("強制整數(&I)"), 4440, 1290, 1560);
}

void InvoiceScreen::buildTotalsBlock(QWidget* panel) {
    remark1_ = LabelledBox(panel, QStringLiteral("備註一"), QStringLiteral("Text6"), 6960);
    remark2_ = LabelledBox(panel, QStringLiteral("備註二"), QStringLiteral("Text18"), 7320);

    Label(panel, QStringLiteral("項數"), 60, 7680, 960);
    itemCount_ = ReadOnlyBox(panel, QStringLiteral("Text7"), 1050, 7680, 1200, Qt::AlignCenter);
    rate_ = LabelledBox(panel, QStringLiteral("稅率"), QStringLiteral("Text2"), 8040, 1200);
    rate_->setAlignment(Qt::AlignCenter);
    Label(panel, QStringLiteral("狀態"), 60, 8400, 960);
    // Other methods decide by this text: IsIssuedStatus reads it for payments, detail slips and
    // allowances, and fetchPending compares it with the word for a blank invoice. It must hold the
    // bare status word.
    status_ = ReadOnlyBox(panel, QStringLiteral("Text32"), 1050, 8400, 1200, Qt::AlignCenter);
    kind_ = Label(panel, QString(), 2300, 8400, 700);
    kind_->setObjectName(QStringLiteral("InvoiceKind"));
    paymentLine_ = Label(panel, QString(), 60, 9150, kPanelWidth - 60);
    paymentLine_->setObjectName(QStringLiteral("PaymentLine"));
    statusLine_ = Label(panel, QString(), 60, 9150, kPanelWidth - 60);
    statusLine_->setObjectName(QStringLiteral("StatusLine"));
    // palette() hands out a copy, so the changed colour shows only after setPalette. The same copy
    // serves the attention line below.
    QPalette red = statusLine_->palette();
    red.setColor(QPalette::WindowText, QColor(0xd0, 0, 0));
    statusLine_->setPalette(red);
    // The strip from 2300 to 3000 between the left boxes and the totals' captions holds this
    // label, the invoice kind at 8400 and the allowance button that buildKeepingRow puts at 7680.
    // Wider texts would run into the captions.
    uploadStatus_ = Label(panel, QString(), 2300, 8040, 700);
    uploadStatus_->setObjectName(QStringLiteral("UploadStatusText"));
    attention_ = Label(panel, QString(), 60, 9480, kPanelWidth - 60);
    attention_->setObjectName(QStringLiteral("EInvoiceAttention"));
    attention_->setPalette(red);

    // The totals use the tops 7680, 8040 and 8400, level with the item count, the rate and the
    // status on the left.
    Label(panel, QStringLiteral("未稅總額："), 3000, 7680, 1440, Qt::AlignRight);
    untaxed_ = ReadOnlyBox(panel, QStringLiteral("Text3"), 4500, 7680, 1500, Qt::AlignRight);
    Label(panel, QStringLiteral("營業稅："), 3000, 8040, 1440, Qt::AlignRight);
    tax_ = ReadOnlyBox(panel, QStringLiteral("Text4"), 4500, 8040, 1500, Qt::AlignRight);
    Label(panel, QStringLiteral("含稅總價："), 3000, 8400, 1440, Qt::AlignRight);
    total_ = ReadOnlyBox(panel, QStringLiteral("Text5"), 4500, 8400, 1500, Qt::AlignRight);
}

void InvoiceScreen::buildRightSide() {
    logBox_ = new QPlainTextEdit(this);
    logBox_->setObjectName(QStringLiteral("Text10"));
    logBox_->setReadOnly(true);
    // Lines are appended one by one all day; nobody undoes them.
    logBox_->setUndoRedoEnabled(false);
    // A bar that came and went would change the width of the text and wrap the lines anew.
    logBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Only a vertical scroll bar: long lines wrap at the box's edge.
    logBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    logBox_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaking anywhere is needed because a long run without spaces, such as a Chinese message or
    // a code, would otherwise be cut off at the edge with no bar to reach it.
    logBox_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Paint(logBox_, DarkShadowColour(), LightTextColour());
    PlaceTwips(logBox_, kRightLeft, kPanelTop, 8085, 1755);

    customers_ =
        List(this, QStringLiteral("ListView2"), kRightLeft, kCustomersTop, 8100, kCustomersHeight);
    stock_ = List(this, QStringLiteral("ListView3"), kRightLeft, kStockTop, 8115, kStockHeight);

    struct QueueButton {
        // A pointer to the member lets one loop create the buttons and store each where
        // connectLookupsAndQueue and resizeEvent expect it.
        QToolButton* InvoiceScreen::*member;
        const char* name;
        const char* icon;
        // The tool tips are Chinese and so UTF-16; names and icons are plain ASCII, for which
        // fromLatin1 is enough.
        const char16_t* toolTip;
        int left;
    };
    // A button added here also has to go into the list in resizeEvent, or it stays behind when the
    // row moves down.
    const QueueButton kButtons[] = {
        {&InvoiceScreen::fetchPending_, "Command11", "queue-fetch", u"提取一筆待印發票", 6720},
        {&InvoiceScreen::storePending_, "Command4", "queue-store", u"放入待印發票區", 7380},
        {&InvoiceScreen::importPending_, "Command19", "queue-import", u"文字檔匯入待印", 8250},
        {&InvoiceScreen::listPending_, "Command12", "queue-list", u"查看待印發票", 8910},
        {&InvoiceScreen::deletePending_, "Command13", "queue-delete", u"刪除一筆待印", 9570},
        {&InvoiceScreen::resetCustomers_, "Command16", "customer-reset", u"客戶交易金額歸零",
         10440},
        {&InvoiceScreen::purgeStock_, "Command17", "stock-purge", u"刪除留抵數低於零的商品", 11100},
    };
    for (const QueueButton& b : kButtons) {
        this->*b.member =
            ScreenButton(this, QString::fromLatin1(b.name), QString::fromLatin1(b.icon),
                         QString::fromUtf16(b.toolTip), b.left, kQueueButtonTop);
    }
    // Stands 120 twips below the buttons' top; resizeEvent moves it by the same amount as them.
    // searchStock reads it at each search, so a change shows with the next one.
    hideNonPositiveStock_ =
        CheckBox(this, QStringLiteral("Check4"), QStringLiteral("留抵數量低於零不顯示(&Z)"), 11790,
                 kHideStockTop, 2880);
    pending_ =
        List(this, QStringLiteral("ListView4"), kRightLeft, kPendingTop, 8115, kPendingHeight);
}

void InvoiceScreen::setUpLists() {
    // Column numbers are used directly elsewhere: sellByCode and fetchPending write all six in
    // this order, and RowOfSameLine compares 0, 2 and 5. Cost and code have width 0, so they
    // travel with the row without taking space.
    items_->setColumns({{QStringLiteral("內容"), 3000},
                        {QStringLiteral("數量"), 900, true},
                        {QStringLiteral("單價"), 1200, true},
                        {QStringLiteral("成本"), 0},
                        {QStringLiteral("小計"), 1200, true},
                        {QStringLiteral("編號"), 0}});
    // CustomerRowAt reads the five columns back in this order. The last, of width 0, is the
    // customer code that takeOverCustomer needs.
    customers_->setColumns({{QStringLiteral("客戶名稱"), 3000},
                            {QStringLiteral("客戶統編"), 1500},
                            {QStringLiteral("交易累計"), 1800},
                            {QStringLiteral("交易日期"), 1200},
                            {QStringLiteral("流水號"), 0}});
    // StockRowAt rebuilds a row from these nine columns by position, so a new or moved column has
    // to be changed there and in the row's texts() as well.
    stock_->setColumns({{QStringLiteral("品名"), 3000},
                        {QStringLiteral("留底"), 1050, true},
                        {QStringLiteral("進價"), 1050, true},
                        {QStringLiteral("進貨日期"), 1200},
                        {QStringLiteral("廠商"), 1200},
                        {QStringLiteral("字軌"), 0},
                        {QStringLiteral("發票八碼"), 0},
                        {QStringLiteral("出貨日期"), 1200},
                        {QStringLiteral("流水號"), 0}});
    // kPendingSerialColumn in the queue's methods is an index into these columns.
    pending_->setColumns(PendingListColumns());
}

void InvoiceScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    const int height = event->size().height();
    // The event's size is in pixels, so the twips constants are converted before they are
    // compared. In a narrower window the controls keep the widths they last had.
    if (width > Twips(kVersionLeft)) {
        const QList<QWidget*> stretched{logBox_,  customers_,      stock_,
                                        pending_, versionReadOut_, printerReadOut_};
        for (QWidget* control : stretched) {
            // Left edges differ, so each width is worked out from the control's own x; all of them
            // then end at the same distance from the window's edge.
            control->resize(width - control->x() - Twips(kEdgeGap), control->height());
        }
    }
    // Under 9000 twips the queue list would have less than 600 left, so the vertical layout stays
    // as it was.
    if (height <= Twips(kPendingTop + 600)) return;
    // Height beyond the laid-out screen goes in equal shares to the customer, stock and queue
    // lists; the invoice panel's boxes keep their places.
    const int share = std::max(0, height - Twips(kPendingTop + kPendingHeight)) / 3;
    // With 300 pixels to spare the share is 100: this list grows by 100, the stock list moves down
    // 100 and grows by 100, and the buttons and the queue list move down 200. In a window lower
    // than the layout the share is 0, never negative.
    customers_->resize(customers_->width(), Twips(kCustomersHeight) + share);
    stock_->setGeometry(stock_->x(), Twips(kStockTop) + share, stock_->width(),
                        Twips(kStockHeight) + share);
    // Two lists above the buttons have grown, hence twice the share.
    for (QWidget* control : {fetchPending_, storePending_, importPending_, listPending_,
                             deletePending_, resetCustomers_, purgeStock_}) {
        control->move(control->x(), Twips(kQueueButtonTop) + 2 * share);
    }
    hideNonPositiveStock_->move(hideNonPositiveStock_->x(), Twips(kHideStockTop) + 2 * share);
    // This list takes what is left down to the window's bottom edge, including the remainder of
    // the division: of 302 spare pixels it gets 102. In a window lower than the layout it is the
    // one that shrinks.
    pending_->setGeometry(pending_->x(), Twips(kPendingTop) + 2 * share, pending_->width(),
                          height - Twips(kPendingTop) - 2 * share);
    // The panel itself reaches the bottom edge; its contents are not moved, and what lies below
    // the edge is cut off.
    panel_->resize(panel_->width(), height - panel_->y());
}
