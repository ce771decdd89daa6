/*
 * Lets the operator choose the invoice printer, cash drawer and customer display from a scan of
 * the COM ports and installed printers. The constructor offers the COM names and the stored
 * settings; scan() replaces them with what listPorts() and listPrinters() find. The two lists then
 * serve as the record of that scan: confirm() reads their cells back as text and
 * DeviceChoiceRefusal() weighs them against the boxes. Before a scan the lists are empty, so only
 * a port conflict can refuse the choices. testPort() hands its work to the device queue and gets
 * the result in a second function.
 */
#include "devices/gui/portsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

#include "common/gui/controls.h"
#include "common/gui/inputhold.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/gui/twips.h"
#include "common/wait.h"
#include "core/context.h"
#include "devices/devicequeue.h"
#include "devices/gui/printerfacts.h"
#include "devices/ports.h"

namespace {

// This text lacks "COM", so two or three boxes may hold it without counting as a conflict.
const QString kNotUsed = QStringLiteral("不使用");
const QString kUsable = QStringLiteral("正常");
// Both shown and compared: listPorts() writes it into the status cell, and the double-click
// handler and DeviceChoiceRefusal() look for exactly this text. Translating a cell without this
// constant would let unusable ports through.
const QString kUnusable = QStringLiteral("無法使用");
// An offline printer's cell holds a single space instead, and whatever differs from this text
// counts as not connected.
const QString kOnline = QStringLiteral("是");

// Columns of the printer list that the window reads back.
constexpr int kName = 0;
// Counts from 0 in the order given to setColumns(), so 4 is the fifth column, "連線". Inserting a
// column before it means changing this number and the cell order in listPrinters().
constexpr int kOnlineCell = 4;

// The small row icons: "是" and "否" for the ports, "預設" and "空白" for the printers.
enum class RowIcon { Yes, No, Default, Blank };

QIcon MakeIcon(RowIcon kind) {
    constexpr int kSize = 32;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    // A transparent icon still takes up the icon's room, so the names of ordinary printers line up
    // with the default one's.
    if (kind == RowIcon::Blank) return QIcon(pixmap);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Yes and Default share the tick and differ only in colour, green against blue; No is red with
    // a cross.
    const QColor fill = kind == RowIcon::Yes  ? QColor(0x2e, 0x8b, 0x3e)
                        : kind == RowIcon::No ? QColor(0xc0, 0x39, 0x2b)
                                              : QColor(0x1f, 0x5f, 0xbf);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(2, 2, kSize - 4, kSize - 4);
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (kind == RowIcon::No) {
        painter.drawLine(10, 10, 22, 22);
        painter.drawLine(22, 10, 10, 22);
    } else {
        QPainterPath tick;
        tick.moveTo(9, 16);
        tick.lineTo(14, 21);
        tick.lineTo(23, 11);
        painter.drawPath(tick);
    }
    return QIcon(pixmap);
}

const QIcon& Icon(RowIcon kind) {
    // Built on the first call, not at program start, because a QPixmap needs the running GUI
    // application. The array follows the order of RowIcon, whose value is the index below.
    static const QIcon icons[] = {MakeIcon(RowIcon::Yes), MakeIcon(RowIcon::No),
                                  MakeIcon(RowIcon::Default), MakeIcon(RowIcon::Blank)};
    return icons[static_cast<int>(kind)];
}

QComboBox* ChoiceBox(QWidget* parent, const QString& name, int left, int top, int width) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    PlaceTwips(box, left, top, width, Controls::kBoxHeight);
    return box;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption, int left) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    PlaceTwips(button, left, 90, 1200, 415);
    return button;
}

// Selects the entry of that text; a text the box does not hold leaves it as it is.
void SelectText(QComboBox* box, const QString& text) {
    // The whole text must match, so "COM1" does not pick "COM10".
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) box->setCurrentIndex(index);
}

QStringList AllComPorts() {
    QStringList ports;
    for (int n = 1; n <= kComPortCount; ++n) ports << QStringLiteral("COM%1").arg(n);
    return ports;
}

}  // namespace

QString DeviceChoiceRefusal(const DeviceChoices& choices, const QList<ListedPort>& ports,
                            const QList<ListedPrinter>& printers) {
    const QString chosen[] = {choices.printer, choices.drawer, choices.display};
    for (int i = 0; i < 3; ++i) {
        // Only COM ports are exclusive here: LPT1 or "不使用" may stand in several boxes.
        if (!chosen[i].contains(QLatin1String("COM"))) continue;
        // The remainder wraps round to the two other choices: for i = 2 they are 0 and 1. With the
        // printer and the drawer both on COM3, i = 0 already finds the conflict.
        if (chosen[i] == chosen[(i + 1) % 3] || chosen[i] == chosen[(i + 2) % 3])
            return QStringLiteral("連接埠衝突");
    }
    for (const ListedPort& port : ports) {
        // A port that is not in the list is not refused, which covers a stored port shown before a
        // scan.
        if (port.status == kUnusable &&
            (port.name == choices.printer || port.name == choices.drawer ||
             port.name == choices.display))
            return QStringLiteral("連接埠無法使用");
    }
    for (const ListedPrinter& printer : printers) {
        // Matches by name, so a choice of a COM port or LPT1 passes unless an installed printer
        // bears that very name.
        if (printer.name == choices.printer && printer.online != kOnline)
            return QStringLiteral("印表機未連線");
    }
    return {};
}

PortSettingsDialog::PortSettingsDialog(Context& context, QWidget* parent)
    : QDialog(parent), context_(context), devices_(std::make_unique<DeviceQueue>()) {
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("設定連接埠"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Twips(13095), Twips(6000));
    setFont(Controls::ControlFont());
    buildControls();

    // No port is opened here: the COM names are offered unchecked, and only a scan narrows them to
    // the usable ones.
    fillChoices(AllComPorts(), {QStringLiteral("LPT1")});
    // The stored choices are shown, so that 確定 pressed just to leave erases no device; a
    // stored printer or port the boxes do not offer before a scan becomes an entry of its own.
    const AppSettingsRecord& stored = context_.settings();
    for (const auto& [box, value] : {std::pair{printer_, stored.InvoicePrinter},
                                     {drawer_, stored.CashDrawerPort},
                                     {display_, stored.CustomerDisplayPort}}) {
        if (box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
            box->addItem(value);
        }
        SelectText(box, value);
    }
    checkLine_->setChecked(stored.CheckComConnection == QLatin1String("1"));
    // Read back from the boxes rather than from the stored record, so that confirm() later
    // compares like with like. It has to follow the loop above, which sets the boxes.
    opened_ = choices();
    openedChecked_ = checkLine_->isChecked();
    // There is no port to test until scan() has filled the list and enables the button.
    testButton_->setEnabled(false);
}

// Defined here because the header only declares DeviceQueue and InputHold, and unique_ptr needs
// the complete types to delete them.
PortSettingsDialog::~PortSettingsDialog() = default;

void PortSettingsDialog::buildControls() {
    Controls::TitleBox(this, QStringLiteral("電子錢櫃"), 90, 120, 1500);
    drawer_ = ChoiceBox(this, QStringLiteral("Combo2"), 1590, 120, 1200);
    Controls::TitleBox(this, QStringLiteral("來客顯示器"), 2940, 120, 1500);
    display_ = ChoiceBox(this, QStringLiteral("Combo3"), 4440, 120, 1200);
    Controls::TitleBox(this, QStringLiteral("發票列印設備"), 90, 570, 1500);
    printer_ = ChoiceBox(this, QStringLiteral("Combo1"), 1590, 570, 7230);

    checkLine_ = new QCheckBox(QStringLiteral("使用 COM PORT 列印時連線檢查"), this);
    checkLine_->setObjectName(QStringLiteral("Check1"));
    PlaceTwips(checkLine_, 5730, 90, 3075, 405);

    QPushButton* scanButton =
        Button(this, QStringLiteral("Command3"), QStringLiteral("掃瞄連接埠"), 8970);
    testButton_ = Button(this, QStringLiteral("Command1"), QStringLiteral("COM 測試"), 10350);
    QPushButton* ok = Button(this, QStringLiteral("Command2"), QStringLiteral("確定"), 11760);
    Controls::TitleBox(this, QStringLiteral("在下方表格中按二下選取列印設備連接埠"), 8970, 600,
                       4020);

    printers_ = new ReportList(this);
    printers_->setObjectName(QStringLiteral("ListView7"));
    // The order is shared with the cells that listPrinters() adds and with kName and kOnlineCell.
    // The columns of width 0 still need their cell, or the later ones would shift.
    printers_->setColumns({{QStringLiteral("印表機"), 3750},
                           {QStringLiteral("驅動程式"), 0},
                           {QStringLiteral("解析度"), 1200},
                           {QStringLiteral("連接埠"), 2700},
                           {QStringLiteral("連線"), 600},
                           {QStringLiteral("紙張"), 0},
                           {QStringLiteral("方向"), 600},
                           {QStringLiteral("色彩"), 1050}});
    // Dragging a header changes only the visual order; the logical column numbers behind kName and
    // kOnlineCell stay the same.
    printers_->header()->setSectionsMovable(true);
    PlaceTwips(printers_, 60, 990, 10170, 4890);

    ports_ = new ReportList(this);
    ports_->setObjectName(QStringLiteral("ListView9"));
    ports_->setColumns({{QStringLiteral("連接埠"), 1200}, {QStringLiteral("狀態"), 1200}});
    ports_->setHeaderHidden(true);
    PlaceTwips(ports_, 10320, 990, 2700, 4890);

    connect(scanButton, &QPushButton::clicked, this, &PortSettingsDialog::scan);
    connect(testButton_, &QPushButton::clicked, this, &PortSettingsDialog::testPort);
    connect(ok, &QPushButton::clicked, this, &PortSettingsDialog::confirm);
    connect(printers_, &ReportList::rowDoubleClicked, this, [this] {
        // The printer box holds the name because scan() fills the box and this list from the same
        // names.
        if (printers_->rowCount() > 0 && printers_->selectedRow() >= 0)
            SelectText(printer_, printers_->text(printers_->selectedRow(), kName));
    });
    connect(ports_, &ReportList::rowDoubleClicked, this, [this] {
        const int row = ports_->selectedRow();
        // An unusable port is not taken over. A usable one goes to the printer box only; drawer
        // and display are chosen in their own boxes.
        if (row >= 0 && ports_->text(row, 1) != kUnusable)
            SelectText(printer_, ports_->text(row, 0));
    });
    // The test button names the port it would test, whether picked by click or by key.
    connect(ports_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // The current item is null when the list loses its rows, and the caption then stays as it
        // was. Moving to the row of COM3 gives "COM3 測試".
        if (current) testButton_->setText(current->text(0) + QStringLiteral(" 測試"));
    });
}

void PortSettingsDialog::fillChoices(const QStringList& serialPorts, const QStringList& printers) {
    // "不使用" comes first in each of the boxes, so index 0 means no device.
    const QStringList serial = QStringList{kNotUsed} + serialPorts;
    for (QComboBox* box : {drawer_, display_}) {
        box->clear();
        box->addItems(serial);
    }
    // LPT1 first among the invoice printer's devices, the installed printers last.
    printer_->clear();
    // Expects LPT1 as the first of the printers. With the ports COM1 and COM3 and the printers
    // LPT1 and P, the box reads 不使用, LPT1, COM1, COM3, P.
    printer_->addItems(QStringList{kNotUsed} + printers.mid(0, 1) + serialPorts + printers.mid(1));
    for (QComboBox* box : {printer_, drawer_, display_}) box->setCurrentIndex(0);
}

DeviceChoices PortSettingsDialog::choices() const {
    return {printer_->currentText(), drawer_->currentText(), display_->currentText()};
}

QString PortSettingsDialog::selectedPort() const {
    const int row = ports_->selectedRow();
    // Empty when no row is selected, which testPort() takes as nothing to test.
    return row >= 0 ? ports_->text(row, 0) : QString();
}

void PortSettingsDialog::scan() {
    // A scan takes the tick away, so a later confirm() stores "0" for the line check unless the
    // operator ticks it again.
    checkLine_->setChecked(false);
    QStringList usable;
    // LPT1 must be the first entry, since fillChoices() puts that one ahead of the serial ports.
    QStringList printers{QStringLiteral("LPT1")};
    QString defaultPrinter;
    {
        // Lives only in this block, so the busy cursor ends once both lists are read.
        const BusyCursor hourglass;
        listPorts(&usable);
        listPrinters(&printers, &defaultPrinter);
    }
    fillChoices(usable, printers);
    // The default printer is only a fallback: the stored printer is selected further down and
    // replaces it if the box holds it. Drawer and display have no such fallback and stay at "不使用"
    // when their stored port is not usable.
    SelectText(printer_, defaultPrinter);

    const AppSettingsRecord& s = context_.settings();
    SelectText(drawer_, s.CashDrawerPort);
    SelectText(display_, s.CustomerDisplayPort);
    SelectText(printer_, s.InvoicePrinter);
    if (ports_->rowCount() > 0) {
        testButton_->setText(selectedPort() + QStringLiteral(" 測試"));
        testButton_->setEnabled(true);
    }
    context_.log().write(QStringLiteral("連接埠--掃瞄"));
}

void PortSettingsDialog::listPorts(QStringList* usable) {
    ports_->beginRefill();
    const QList<PortFault> found = ScanComPorts();
    for (int n = 1; n <= found.size(); ++n) {
        const QString name = QStringLiteral("COM%1").arg(n);
        // The scan's entries start at 0 and the ports at 1, so COM1 is found.at(0).
        const bool ok = found.at(n - 1).error == 0;
        QTreeWidgetItem* row = ports_->addRow({name, ok ? kUsable : kUnusable});
        row->setIcon(0, Icon(ok ? RowIcon::Yes : RowIcon::No));
        // Why a port cannot be used, where the operator points at it.
        for (int c = 0; c < 2; ++c) row->setToolTip(c, found.at(n - 1).reason);
        // Unusable ports remain visible in the list with their reason but are not offered in the
        // boxes.
        if (ok) usable->append(name);
    }
}

void PortSettingsDialog::listPrinters(QStringList* names, QString* defaultName) {
    printers_->beginRefill();
    for (const PrinterFacts& facts : ListPrinters()) {
        names->append(facts.name);
        // The cells follow the columns set in buildControls(). The online cell is what confirm()
        // reads back to refuse a disconnected printer.
        QTreeWidgetItem* row = printers_->addRow(
            {facts.name, facts.driver, facts.resolution, facts.port,
             facts.offline ? QStringLiteral(" ") : kOnline, PaperSizeText(facts.paperCode),
             OrientationText(facts.landscape), ColourText(facts.monochrome)});
        row->setIcon(kName, Icon(facts.isDefault ? RowIcon::Default : RowIcon::Blank));
        if (facts.isDefault) {
            // The row just added is the last one, hence the count less one. Without a default
            // printer no row is selected here and defaultName is left untouched.
            printers_->selectRow(printers_->rowCount() - 1);
            *defaultName = facts.name;
        }
    }
}

void PortSettingsDialog::testPort() {
    if (ports_->rowCount() == 0) return;
    const QString port = selectedPort();
    if (port.isEmpty()) return;
    if (!MessageBox::ask(this,
                         QStringLiteral("確定要測試 ") + port + QStringLiteral(" 的連線能力嗎?"),
                         QStringLiteral("警告")))
        return;
    // Set before the work is queued, so that no second test or closing click comes in between; the
    // result function lifts it.
    testHold_ = std::make_unique<InputHold>(this);
    const int number = PortNumberOf(port);
    devices_->run(
        [number](DeviceLinks& links) {
            // The check comes first because it tells apart a missing, busy or forbidden port. Only
            // then is the port opened the way the printer uses it, with DTR and RTS raised, and a
            // failure there supplies its own number and text.
            PortFault fault = CheckComPort(number);
            QString openError;
            if (fault.error == 0 && !links.printer.open(number, true, &openError)) {
                fault = {links.printer.errorNumber(), openError};
            }
            if (fault.error == 0) {
                // Reached only with the port open, so the close below always has its matching
                // open.
                DevicePause(1000);
                links.printer.close();
            }
            return fault;
        },
        [this, port](const PortFault& fault) {
            // The input must be released before the message appears, on success and on fault
            // alike.
            testHold_.reset();
            if (fault.error == 0) {
                MessageBox::inform(this, port + QStringLiteral(" 正常"));
            } else {
                MessageBox::inform(this, QStringLiteral("COM PORT 錯誤, 代碼 ") +
                                             QString::number(fault.error) + u'\n' + fault.reason);
            }
        });
}

void PortSettingsDialog::confirm() {
    QList<ListedPort> ports;
    // Both lists are read as they stand on the screen, so the choices are judged by the last scan
    // and no port is opened again.
    for (int i = 0; i < ports_->rowCount(); ++i)
        ports.append({ports_->text(i, 0), ports_->text(i, 1)});
    QList<ListedPrinter> printers;
    for (int i = 0; i < printers_->rowCount(); ++i)
        printers.append({printers_->text(i, kName), printers_->text(i, kOnlineCell)});
    const DeviceChoices chosen = choices();
    const QString refusal = DeviceChoiceRefusal(chosen, ports, printers);
    if (!refusal.isEmpty()) {
        MessageBox::inform(this, refusal);
        return;
    }
    // Confirmed unchanged, the settings file stays as it is, byte for byte.
    if (chosen != opened_ || checkLine_->isChecked() != openedChecked_) {
        // A copy is changed, so the fields this window does not show go back to saveSettings() as
        // they were.
        AppSettingsRecord s = context_.settings();
        s.CashDrawerPort = chosen.drawer;
        s.CustomerDisplayPort = chosen.display;
        s.InvoicePrinter = chosen.printer;
        s.CheckComConnection = checkLine_->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        // An empty text means saved. Otherwise the window stays open with the choices, and neither
        // the log entry nor accept() is reached.
        if (const QString failure = context_.saveSettings(s); !failure.isEmpty()) {
            MessageBox::inform(this, failure);
            return;
        }
    }
    context_.log().write(QStringLiteral("連接埠--設定"));
    accept();
}
