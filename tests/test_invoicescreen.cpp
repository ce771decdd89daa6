/*
 * Runs the invoice screen on a temporary data folder and reads back what its boxes, lists and log
 * show. A test first saves settings and inserts sales, then builds the screen, which loads the
 * current invoice as it opens; ScreenControls finds the widgets by object name. After that,
 * changes come from clicks and typing, or through the shared context, by a saved record or an
 * emitted signal. Rows inserted directly into the books don't reach the screen until something
 * makes it load again.
 */
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QtTest>

#include "common/gui/messagebox.h"
#include "common/gui/twips.h"
#include "core/activitylog.h"
#include "core/program.h"
#include "core/settings.h"
#include "fixture.h"
#include "invoicescreen_testkit.h"
#include "issuing/pendingqueue.h"

namespace {

// An issued invoice with items 1 and 3 and nothing for item 2, so that a loader must cope with a
// gap. The subtotals fit their items: 12 x 9.52 is 114.24 and 3 x 95.24 is 285.72. Numbers are
// given as doubles, so 17.0 has to come out on the screen as "17".
QVariantMap IssuedColumns() {
    return {{QStringLiteral("發票日期"), QStringLiteral("115-12-01")},
            {QStringLiteral("抬頭1"), QStringLiteral("存的抬頭一")},
            {QStringLiteral("抬頭2"), QStringLiteral("存的抬頭二")},
            {QStringLiteral("抬頭3"), QStringLiteral("存的抬頭三")},
            {QStringLiteral("備註1"), QStringLiteral("存的備註一")},
            {QStringLiteral("備註2"), QStringLiteral("")},
            {QStringLiteral("客戶名稱"), QStringLiteral("大同文具行")},
            {QStringLiteral("客戶統編"), QStringLiteral("12345675")},
            {QStringLiteral("客戶編號"), 17.0},
            {QStringLiteral("稅率"), 0.05},
            {QStringLiteral("品名1"), QStringLiteral("原子筆")},
            {QStringLiteral("數量1"), 12.0},
            {QStringLiteral("單價1"), 9.52},
            {QStringLiteral("成本1"), 6.0},
            {QStringLiteral("小計1"), 114.24},
            {QStringLiteral("編號1"), 0.0},
            {QStringLiteral("品名3"), QStringLiteral("影印紙")},
            {QStringLiteral("數量3"), 3.0},
            {QStringLiteral("單價3"), 95.24},
            {QStringLiteral("成本3"), 70.0},
            {QStringLiteral("小計3"), 285.72},
            {QStringLiteral("編號3"), 5.0}};
}

// The width and height are converted on their own, not as the difference of two converted edges,
// so a rounding in the left or top can't change the expected size.
QRect TwipsRect(int left, int top, int width, int height) {
    return {Twips(left), Twips(top), Twips(width), Twips(height)};
}

// The picture is looked for as the texture of the Base brush that the viewport paints its
// background with. A brush of plain colour has a null texture, so this is false when no picture
// was loaded.
bool HasPicture(const ReportList* list) {
    return !list->viewport()->palette().brush(QPalette::Active, QPalette::Base).texture().isNull();
}

}  // namespace

// In each test the folder is declared before the screen. Locals are destroyed in reverse order, so
// the screen goes first, while the context it was built on still exists. Keep that order in new
// tests.
class InvoiceScreenTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // ---- The face.
    void toolTips_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("toolTip");
        // The rows are plain char arrays: the object name also serves as the row name in the test
        // output, and the tool tip has to be decoded as UTF-8 because it holds Chinese text.
        const char* const rows[][2] = {
            {"Command9", "作廢 (F12)"},
            {"Command6", "搜尋發票 (F3)"},
            {"Command14", "發票內定值"},
            {"Command8", "跳到指定的發票號碼 (F4)"},
            {"Command2", "列印 (F9)"},
            {"Command18", "尋找最接近的空白發票"},
            {"Command10", "設定連接埠"},
            {"Command15", "日期設為今天"},
            {"Command1", "翻到上一號 (F5)"},
            {"Command5", "翻到下一號 (F6)"},
            {"Command3", "新增一個發票項目"},
            {"Command7", "刪除一個發票項目"},
            {"Command11", "提取一筆待印發票 (F8)"},
            {"Command4", "放入待印發票區 (F7)"},
            {"Command19", "文字檔匯入待印"},
            {"Command12", "查看待印發票"},
            {"Command13", "刪除一筆待印"},
            {"Command16", "客戶交易金額歸零"},
            {"Command17", "刪除留抵數低於零的商品"},
        };
        for (const auto& row : rows) {
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromUtf8(row[1]);
        }
    }
    void toolTips() {
        QFETCH(QString, name);
        QFETCH(QString, toolTip);
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        // The search is by the common base class, as the names cover both picture buttons and
        // ordinary ones; the cast further down tells them apart.
        auto* button = screen.findChild<QAbstractButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), toolTip);
        // Picture buttons carry an icon and take the focus when clicked, so that the box being
        // left finishes its work before the button's.
        if (qobject_cast<QToolButton*>(button)) {
            QVERIFY(!button->icon().isNull());
            // A QToolButton takes the focus by Tab only unless told otherwise, so the screen has
            // to set this policy itself.
            QCOMPARE(button->focusPolicy(), Qt::StrongFocus);
        }
    }

    void placesAndCaptions() {
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        QCOMPARE(screen.objectName(), QStringLiteral("Form1"));
        QCOMPARE(c.button("Command9")->geometry(), TwipsRect(0, 60, 600, 600));
        QCOMPARE(c.button("Command10")->geometry(), TwipsRect(6690, 60, 600, 600));
        QCOMPARE(c.check("Check1")->geometry(), TwipsRect(3750, 60, 1665, 585));
        QCOMPARE(c.check("Check1")->text(), QStringLiteral("本次是重印發票\n只列印不記錄(&R)"));
        // The corner alone is compared, because the right edge of this box follows the window, as
        // the resizing test at the end checks.
        QCOMPARE(c.box("Text29")->geometry().topLeft(), QPoint(Twips(9480), Twips(60)));
        QCOMPARE(c.box("Text24")->geometry().topLeft(), QPoint(Twips(2490), Twips(330)));
        // Text24 sits in a panel, and geometry() counts from the parent. Its 330 twips are
        // therefore measured from the top of the panel, which itself starts 750 twips down.
        QCOMPARE(c.box("Text24")->parentWidget()->geometry().topLeft(), QPoint(0, Twips(750)));
        QCOMPARE(c.items()->geometry(), TwipsRect(0, 4560, 6600, 2355));
        QCOMPARE(c.list("ListView3")->geometry(), TwipsRect(6690, 5310, 8115, 2355));
        QCOMPARE(c.button("Command3")->text(), QStringLiteral("(&P)"));
        QCOMPARE(c.button("Command7")->text(), QStringLiteral("(&M)"));
        QCOMPARE(c.check("Check2")->text(), QStringLiteral("專業級快速輸入(&Q)"));
        QCOMPARE(c.check("Check6")->text(), QStringLiteral("統編檢查(&C)"));
        QCOMPARE(c.check("Check3")->text(), QStringLiteral("以含稅金額反算(&U)"));
        QCOMPARE(c.check("Check5")->text(), QStringLiteral("強制整數(&I)"));
        QCOMPARE(c.check("Check4")->text(), QStringLiteral("留抵數量低於零不顯示(&Z)"));
        QCOMPARE(c.taxType()->count(), 3);
        QCOMPARE(c.taxType()->font().pointSize(), 12);
        QVERIFY(!c.taxType()->isEditable());
        for (const char* name : {"Text26", "Text27", "Text29", "Text22"}) {
            QVERIFY(c.box(name)->isReadOnly());
            QVERIFY(!c.box(name)->hasFrame());
        }
        // The boxes are checked in a loop, so the name is passed along to tell which one failed.
        for (const char* name : {"Text30", "Text31", "Text23", "Text24", "Text25", "Text20",
                                 "Text7", "Text32", "Text3", "Text4", "Text5"}) {
            QVERIFY2(c.box(name)->isReadOnly(), name);
        }
        QVERIFY(c.box("Text5")->alignment().testFlag(Qt::AlignRight));
        QVERIFY(c.logBox()->isReadOnly());
    }

    void listColumns() {
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        ReportList* items = c.items();
        QCOMPARE(items->columnCount(), 6);
        QCOMPARE(items->headerItem()->text(4), QStringLiteral("小計"));
        // Hidden columns still hold their texts: the cost in column 3 and the code in column 5 are
        // read back from a loaded row in a later test. Removing them instead of hiding them would
        // lose both.
        QVERIFY(items->isColumnHidden(3));
        QVERIFY(items->isColumnHidden(5));
        QCOMPARE(items->columnWidth(0), Twips(3000));
        QVERIFY(items->headerItem()->textAlignment(1) & Qt::AlignRight);
        QCOMPARE(c.list("ListView2")->columnCount(), 5);
        QVERIFY(c.list("ListView2")->isColumnHidden(4));
        QCOMPARE(c.list("ListView3")->columnCount(), 9);
        QCOMPARE(c.list("ListView3")->headerItem()->text(1), QStringLiteral("留底"));
        ReportList* pending = c.list("ListView4");
        // Three columns come first, then five for each of the six items, then the serial: 3 + 6 x
        // 5 + 1 is 34. Item 1 starts at column 3 and item 6 ends at column 32. The serial in
        // column 33 is there but hidden.
        QCOMPARE(pending->columnCount(), 34);
        QCOMPARE(pending->headerItem()->text(3), QStringLiteral("品名1"));
        QCOMPARE(pending->headerItem()->text(32), QStringLiteral("編號6"));
        QCOMPARE(pending->headerItem()->text(33), QStringLiteral("流水號"));
        QCOMPARE(pending->columnWidth(4), Twips(750));
        QVERIFY(pending->isColumnHidden(6));
        QVERIFY(pending->isColumnHidden(33));
    }

    // ---- Opening.
    void openingLogsTheStartAndFillsFromTheSettings() {
        TestAppFolder app;
        AppSettingsRecord s = app.context().settings();
        // The ticks are given a mix of "0" and "1", so a screen that ignored the settings and set
        // all of them alike would fail. The record is saved before the screen is built, because
        // the screen reads it while opening.
        s.CheckBusinessNumber = QStringLiteral("0");
        s.ForceInteger = QStringLiteral("1");
        s.PriceIncludesTax = QStringLiteral("1");
        s.QuickEntry = QStringLiteral("0");
        s.HideNonPositiveStock = QStringLiteral("1");
        s.CashDrawerPort = QStringLiteral("COM3");
        s.InvoicePrinter = QStringLiteral("LPT1");
        // saveSettings answers with an empty text when it worked, otherwise with a message, so
        // comparing with QString() also prints the reason on failure.
        QCOMPARE(app.context().saveSettings(s), QString());
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        QCOMPARE(c.text("Text30"), QStringLiteral("115"));
        QCOMPARE(c.text("Text31"), QStringLiteral("11-12"));
        QCOMPARE(c.text("Text23"), QStringLiteral("WW"));
        QCOMPARE(c.text("Text24"), QStringLiteral("12345678"));
        QCOMPARE(c.text("Text26"), QStringLiteral("電子錢櫃 (COM3)"));
        QCOMPARE(c.text("Text27"), QStringLiteral("來客顯示器 (不使用)"));
        QCOMPARE(c.text("Text29"), QStringLiteral("發票列印設備 (LPT1)"));
        QVERIFY(!c.check("Check6")->isChecked());
        QVERIFY(c.check("Check5")->isChecked());
        QVERIFY(c.check("Check3")->isChecked());
        QVERIFY(!c.check("Check2")->isChecked());
        QVERIFY(c.check("Check4")->isChecked());
        QVERIFY(!screen.reprintTicked());
        QVERIFY(!screen.businessNumberCheckTicked());
        const QString start = QStringLiteral(" WW12345678 開始(v") + VersionText() + u')';
        // Opening writes exactly one line, and the box must show the same line as the file. The
        // number is already in it, so the log has its invoice label before the start is logged.
        QCOMPARE(app.logLines().size(), 1);
        QVERIFY(app.logLines().first().endsWith(start));
        QCOMPARE(c.logBoxLines(), app.logLines());
    }

    // ---- Loading the current invoice.
    void blankRowShowsTheDefaults() {
        TestAppFolder app;
        AppSettingsRecord changed = app.context().settings();
        // The three values differ from what a new folder holds, so they can only come from the
        // saved settings.
        changed.TaxType = QStringLiteral("免稅");
        changed.Header1 = QStringLiteral("我的公司");
        changed.TaxRate = QStringLiteral("0.06");
        QCOMPARE(app.context().saveSettings(changed), QString());
        // The blank row is given a customer name on purpose. Text15 has to stay empty below: for a
        // blank row the screen shows the defaults, not what the columns happen to hold.
        InsertSale(app.context(), QStringLiteral("12345678"), QStringLiteral("空白"),
                   {{QStringLiteral("客戶名稱"), QStringLiteral("不顯示")}});
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        QCOMPARE(c.text("Text32"), QStringLiteral("空白"));
        QCOMPARE(c.text("Text17"), QStringLiteral("115-12-15"));
        // Red marks a date that was stored with an issued invoice; the date offered for a blank
        // one must not look like that.
        QVERIFY(c.box("Text17")->palette().color(QPalette::Text) != QColor(Qt::red));
        QCOMPARE(c.taxType()->currentText(), QStringLiteral("免稅"));
        QCOMPARE(c.text("Text12"), QStringLiteral("我的公司"));
        QCOMPARE(c.text("Text6"), app.context().settings().Remark1);
        QCOMPARE(c.text("Text2"), QStringLiteral("0.06"));
        QVERIFY(c.text("Text15").isEmpty());
        QVERIFY(c.text("Text16").isEmpty());
        QCOMPARE(c.text("Text25"), QStringLiteral("0"));
        QCOMPARE(c.text("Text7"), QStringLiteral("0 / 6"));
        for (const char* name : {"Text3", "Text4", "Text5"})
            QCOMPARE(c.text(name), QStringLiteral("0"));
        // The property holds the file name that belongs to the status and is set even when the
        // file can't be loaded. That is why the picture itself is checked separately.
        QCOMPARE(c.items()->property("statusPicture").toString(), QStringLiteral("空白.BMP"));
        QVERIFY(HasPicture(c.items()));
    }

    void issuedRowShowsTheStoredInvoice() {
        TestAppFolder app;
        AppSettingsRecord changed = app.context().settings();
        // The default is set to another tax type than the row's, so 應稅 in the box must come from
        // the stored invoice.
        changed.TaxType = QStringLiteral("零稅");
        QCOMPARE(app.context().saveSettings(changed), QString());
        InsertSale(app.context(), QStringLiteral("12345678"), QStringLiteral("應稅"),
                   IssuedColumns());
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        QCOMPARE(c.text("Text32"), QStringLiteral("應稅"));
        QCOMPARE(c.taxType()->currentText(), QStringLiteral("應稅"));
        QCOMPARE(c.text("Text17"), QStringLiteral("115-12-01"));
        QCOMPARE(c.box("Text17")->palette().color(QPalette::Text), QColor(Qt::red));
        QCOMPARE(c.text("Text13"), QStringLiteral("存的抬頭二"));
        // The stored remark is empty and has to be shown as empty; filling in the default remark
        // would change an invoice already issued.
        QCOMPARE(c.text("Text18"), QString());
        QCOMPARE(c.text("Text15"), QStringLiteral("大同文具行"));
        QCOMPARE(c.text("Text25"), QStringLiteral("17"));
        // Item 2 has no name: the gap closes up.
        QCOMPARE(c.items()->rowCount(), 2);
        // The second row on screen is item 3 of the stored columns. It includes the hidden cost
        // and code, and whole numbers appear without a decimal part, as in 70 for 70.0.
        QCOMPARE(c.items()->rowTexts(1),
                 (QStringList{"影印紙", "3", "95.24", "70", "285.72", "5"}));
        QCOMPARE(c.text("Text7"), QStringLiteral("2 / 6"));
        // The subtotals 114.24 and 285.72 add up to 399.96, shown as 400. The tax at 0.05 comes to
        // 20 and the total to 420.
        QCOMPARE(c.text("Text3"), QStringLiteral("400"));
        QCOMPARE(c.text("Text4"), QStringLiteral("20"));
        QCOMPARE(c.text("Text5"), QStringLiteral("420"));
        QCOMPARE(c.items()->property("statusPicture").toString(), QStringLiteral("應稅.BMP"));

        // The snapshot is read back from the screen, so it has the two items without the gap. The
        // subtotals keep their cents while the total is whole.
        const InvoiceSnapshot snapshot = screen.snapshot();
        QCOMPARE(snapshot.number, QStringLiteral("12345678"));
        QCOMPARE(snapshot.customerCode, QStringLiteral("17"));
        QCOMPARE(snapshot.items.size(), 2);
        QCOMPARE(snapshot.items.at(0).subtotal, QStringLiteral("114.24"));
        QCOMPARE(snapshot.items.at(1).code, QStringLiteral("5"));
        QCOMPARE(snapshot.total, QStringLiteral("420"));
        QCOMPARE(snapshot.taxType, QStringLiteral("應稅"));
        QCOMPARE(snapshot.status, QStringLiteral("應稅"));
        QCOMPARE(snapshot.header1, QStringLiteral("存的抬頭一"));
    }

    void issuedRowShowsItsStoredRate() {
        TestAppFolder app;
        // Both rows get the same columns and differ only in number and status, so the status alone
        // explains why they show different rates. At 0.1 the tax on 400 is 40 and the total 440;
        // the default of 0.05 would give 20 and 420.
        QVariantMap columns = IssuedColumns();
        columns.insert(QStringLiteral("稅率"), 0.1);
        columns.insert(QStringLiteral("稅金"), 40.0);
        InsertSale(app.context(), QStringLiteral("12345678"), QStringLiteral("應稅"), columns);
        InsertSale(app.context(), QStringLiteral("12345679"), QStringLiteral("作廢"), columns);
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        QCOMPARE(c.text("Text2"), QStringLiteral("0.1"));
        QCOMPARE(c.text("Text4"), QStringLiteral("40"));
        QCOMPARE(c.text("Text5"), QStringLiteral("440"));
        QCOMPARE(screen.snapshot().rate, QStringLiteral("0.1"));
        // A void row keeps the default rate.
        QTest::mouseClick(c.button("Command5"), Qt::LeftButton);
        QCOMPARE(c.text("Text32"), QStringLiteral("作廢"));
        QCOMPARE(c.text("Text2"), QStringLiteral("0.05"));
    }

    void choosingATaxTypeRecalculatesAtOnce() {
        TestAppFolder app;
        InsertSale(app.context(), QStringLiteral("12345678"), QStringLiteral("空白"));
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        // Typed in this order: name, quantity, price and cost. 2 x 143 is 286, 5% of it is 14.3,
        // shown as 14, and the total is 300.
        c.type("Text21", QStringLiteral("紙杯"));
        c.type("Text8", QStringLiteral("2"));
        c.type("Text9", QStringLiteral("143"));
        c.type("Text28", QStringLiteral("1"));
        screen.AddInvoiceItem();
        QCOMPARE(c.text("Text4"), QStringLiteral("14"));
        QCOMPARE(c.text("Text5"), QStringLiteral("300"));
        // The arrow key changes the choice as a user would, without any further call. Free of tax,
        // the total drops to the bare 286, and going back up must bring the 14 again from the same
        // items.
        QTest::keyClick(c.taxType(), Qt::Key_Down);
        QCOMPARE(c.taxType()->currentText(), QStringLiteral("免稅"));
        QCOMPARE(c.text("Text4"), QStringLiteral("0"));
        QCOMPARE(c.text("Text5"), QStringLiteral("286"));
        QTest::keyClick(c.taxType(), Qt::Key_Up);
        QCOMPARE(c.text("Text4"), QStringLiteral("14"));
    }

    void voidRowKeepsTheDefaultTaxType() {
        TestAppFolder app;
        AppSettingsRecord changed = app.context().settings();
        // A void row takes its texts and items from the books but its tax type from the settings.
        // With 免稅 as the default the tax is 0, although the items still add up to about 400.
        changed.TaxType = QStringLiteral("免稅");
        QCOMPARE(app.context().saveSettings(changed), QString());
        InsertSale(app.context(), QStringLiteral("12345678"), QStringLiteral("作廢"),
                   IssuedColumns());
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        QCOMPARE(c.text("Text32"), QStringLiteral("作廢"));
        QCOMPARE(c.taxType()->currentText(), QStringLiteral("免稅"));
        QCOMPARE(c.text("Text12"), QStringLiteral("存的抬頭一"));
        QCOMPARE(c.text("Text16"), QStringLiteral("12345675"));
        QCOMPARE(c.items()->rowCount(), 2);
        QCOMPARE(c.text("Text4"), QStringLiteral("0"));
        QCOMPARE(c.items()->property("statusPicture").toString(), QStringLiteral("作廢.BMP"));
    }

    void missingNumberAndMissingPicture() {
        TestAppFolder app;
        // No sale is inserted, so the current number has no row and the status is 不存在. Its picture
        // is deleted beforehand to show that the screen opens without it.
        QVERIFY(QFile::remove(app.file(QStringLiteral("不存在.BMP"))));
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        QCOMPARE(c.text("Text32"), QStringLiteral("不存在"));
        QCOMPARE(c.items()->property("statusPicture").toString(), QStringLiteral("不存在.BMP"));
        QVERIFY(!HasPicture(c.items()));
        // The number box is set first, then the row is inserted, and only the load brings the two
        // together. The picture of the new status has to appear after the missing one, and the log
        // label has to follow the number loaded.
        screen.setNumberBox(QStringLiteral("00000001"));
        InsertSale(app.context(), QStringLiteral("00000001"), QStringLiteral("空白"));
        screen.LoadCurrentInvoice();
        QVERIFY(HasPicture(c.items()));
        QCOMPARE(app.context().log().invoiceLabel(), QStringLiteral("WW00000001"));
    }

    void loadingLeavesEntryAndRuleBoxesAlone() {
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        // What the user is entering for the next item, the reprint tick and the rule ticks survive
        // a load. The customer name typed below belongs to the invoice, so the load replaces it
        // with an empty text.
        c.type("Text21", QStringLiteral("杯"));
        c.type("Text9", QStringLiteral("12"));
        c.check("Check1")->setChecked(true);
        c.check("Check5")->setChecked(true);
        c.type("Text15", QStringLiteral("客人"));
        screen.LoadCurrentInvoice();
        QCOMPARE(c.text("Text21"), QStringLiteral("杯"));
        QCOMPARE(c.text("Text9"), QStringLiteral("12"));
        QVERIFY(screen.reprintTicked());
        QVERIFY(c.check("Check5")->isChecked());
        QVERIFY(c.text("Text15").isEmpty());
        screen.untickReprint();
        QVERIFY(!screen.reprintTicked());
    }

    void unknownTaxTypeShowsTaxable() {
        TestAppFolder app;
        AppSettingsRecord s = app.context().settings();
        // 含稅 is none of the three entries of the box, so the screen falls back to 應稅.
        s.TaxType = QStringLiteral("含稅");
        QCOMPARE(app.context().saveSettings(s), QString());
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        QCOMPARE(c.taxType()->currentText(), QStringLiteral("應稅"));
        // The screen reads the settings; what the owner wrote stays theirs.
        QCOMPARE(app.context().settings().TaxType, QStringLiteral("含稅"));
        // The file is read as well as the record in memory, since a fallback written back by the
        // screen could turn up in either.
        QVERIFY(TestAppFolder::readLines(SettingsFilePath()).contains(QStringLiteral("稅別=含稅")));
    }

    void quickEntryPutsTheCaretInTheCustomerName() {
        TestAppFolder app;
        AppSettingsRecord changed = app.context().settings();
        changed.QuickEntry = QStringLiteral("1");
        QCOMPARE(app.context().saveSettings(changed), QString());
        InsertSale(app.context(), QStringLiteral("12345678"), QStringLiteral("應稅"),
                   IssuedColumns());
        InsertSale(app.context(), QStringLiteral("12345679"), QStringLiteral("空白"));
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        screen.show();
        // Qt gives no focus widget while the window isn't active, so without this wait the
        // comparisons below would fail for a reason outside the screen.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        c.box("Text12")->setFocus();
        screen.LoadCurrentInvoice();  // a customer on screen: the focus stays
        QCOMPARE(QApplication::focusWidget(), c.box("Text12"));
        // The next number is a blank row without a customer name. Quick entry then moves the caret
        // to Text15, whereas the load above left it in Text12 because a name was on screen.
        QTest::mouseClick(c.button("Command5"), Qt::LeftButton);
        QCOMPARE(c.text("Text32"), QStringLiteral("空白"));
        QCOMPARE(QApplication::focusWidget(), c.box("Text15"));
    }

    void aDatabaseFaultIsLoggedAndTheScreenGoesOn() {
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        // The books go away after the screen has opened, so the faults come from the clicks that
        // follow. The move still happens, to 12345679; only the row can't be read, and the status
        // becomes 不存在.
        QVERIFY(app.removeBooksFile());
        QTest::mouseClick(c.button("Command5"), Qt::LeftButton);
        QCOMPARE(c.text("Text24"), QStringLiteral("12345679"));
        QCOMPARE(c.text("Text32"), QStringLiteral("不存在"));
        QVERIFY(c.logBoxLines().last().contains(QStringLiteral("發票--找不到資料庫檔案")));
        // The search for a blank invoice can't find one without the books, so the number has to
        // stay where it is. The click is logged all the same.
        QTest::mouseClick(c.button("Command18"), Qt::LeftButton);
        QCOMPARE(c.text("Text24"), QStringLiteral("12345679"));
        QVERIFY(c.loggedMessagesSince(0).contains(QStringLiteral("發票--跳到最接近的空白發票")));
    }

    void buttonsOfLaterWorkDoNothingYet() {
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        const QStringList before = c.logBoxLines();
        // The screen's own buttons work now; these open other windows, which the shell wires.
        for (const char* name : {"Command6", "Command14", "Command10", "Command19"}) {
            QTest::mouseClick(c.button(name), Qt::LeftButton);
        }
        QCOMPARE(c.logBoxLines(), before);
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    // ---- Following the context.
    // A change made anywhere shows on the screen, loading the invoice once or not at all: with
    // the books gone, each load logs one fault, which counts the loads.
    void changesShowOnceOnTheScreen_data() {
        // The number says how many times the invoice is loaded. Several changes in one save must
        // still load it once, and a change that doesn't concern the invoice, such as a device
        // port, must not load it, because a load throws away what was typed into the invoice.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("loads");
        QTest::newRow("the screen's own move") << "next" << 1;
        QTest::newRow("another window's move") << "number" << 1;
        QTest::newRow("defaults of three groups in one save") << "defaults" << 1;
        QTest::newRow("a save that changes nothing") << "same" << 0;
        QTest::newRow("the devices") << "devices" << 0;
        QTest::newRow("the invoice on screen written") << "written here" << 1;
        QTest::newRow("another invoice written") << "written elsewhere" << 0;
        QTest::newRow("boxes made, the number kept") << "boxes" << 1;
    }
    void changesShowOnceOnTheScreen() {
        QFETCH(QString, change);
        QFETCH(int, loads);
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        // Removing the books after the screen is built, and counting the lines only from here on,
        // keeps the load made while opening out of the count.
        QVERIFY(app.removeBooksFile());
        const int before = c.logBoxLines().size();
        AppSettingsRecord s = app.context().settings();
        if (change == u"next") {
            QTest::mouseClick(c.button("Command5"), Qt::LeftButton);
        } else if (change == u"boxes") {
            Q_EMIT app.context().boxesMade();
        } else if (change == u"written here" || change == u"written elsewhere") {
            // Only the signal is sent; no row is written. The screen has to compare the number
            // with the one it shows and ignore the signal for 12345679.
            Q_EMIT app.context().invoiceWritten(
                QStringLiteral("115"), QStringLiteral("11-12"), QStringLiteral("WW"),
                change == u"written here" ? QStringLiteral("12345678")
                                          : QStringLiteral("12345679"));
        } else {
            // The remaining cases share one save. "same" matches none of the conditions, so the
            // record is saved just as it was read.
            if (change == u"number") s.CurrentNumber = QStringLiteral("00000001");
            if (change == u"defaults") {
                s.QuickEntry = QStringLiteral("1");
                s.TaxRate = QStringLiteral("0.06");
                s.Header1 = QStringLiteral("新抬頭");
            }
            if (change == u"devices") s.CashDrawerPort = QStringLiteral("COM4");
            QCOMPARE(app.context().saveSettings(s), QString());
        }
        // Some changes log other lines too, such as the move to the next number, so the fault
        // lines are filtered out before counting.
        const QStringList logged = c.loggedMessagesSince(before);
        QCOMPARE(logged.filter(QStringLiteral("發票--找不到資料庫檔案")).size(), loads);
    }

    void anotherWindowsChangesShowAtOnce() {
        TestAppFolder app;
        InsertSale(app.context(), QStringLiteral("00000001"), QStringLiteral("免稅"));
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        c.type("Text15", QStringLiteral("typed"));
        AppSettingsRecord s = app.context().settings();
        s.CurrentNumber = QStringLiteral("00000001");
        QCOMPARE(app.context().saveSettings(s), QString());
        QCOMPARE(c.text("Text24"), QStringLiteral("00000001"));
        QCOMPARE(c.text("Text32"), QStringLiteral("免稅"));
        QCOMPARE(app.context().log().invoiceLabel(), QStringLiteral("WW00000001"));

        // The same record is changed further and saved again. 12345678 has no row yet, so the
        // screen shows the defaults, and the new header and tax type can be seen in its boxes.
        s.CurrentNumber = QStringLiteral("12345678");
        s.QuickEntry = QStringLiteral("1");
        s.HideNonPositiveStock = QStringLiteral("1");
        s.Header1 = QStringLiteral("新抬頭");
        s.TaxType = QStringLiteral("零稅");
        s.CustomerDisplayPort = QStringLiteral("COM8");
        QCOMPARE(app.context().saveSettings(s), QString());
        QCOMPARE(c.text("Text32"), QStringLiteral("不存在"));
        QVERIFY(c.check("Check2")->isChecked());
        QVERIFY(c.check("Check4")->isChecked());
        QCOMPARE(c.text("Text12"), QStringLiteral("新抬頭"));
        QCOMPARE(c.taxType()->currentText(), QStringLiteral("零稅"));
        QCOMPARE(c.text("Text27"), QStringLiteral("來客顯示器 (COM8)"));

        EInvoiceSettingsRecord e = app.context().eInvoice();
        // The drawer box depends on two records: with the drawer on the receipt printer it names
        // that printer instead of a port. It must therefore follow a save of the e-invoice
        // settings as well.
        e.DrawerOnPrinter = QStringLiteral("1");
        QCOMPARE(app.context().saveEInvoice(e), QString());
        QCOMPARE(c.text("Text26"), QStringLiteral("電子錢櫃 (收據印表機)"));

        // A row written by another window shows when it is the one on screen.
        InsertSale(app.context(), QStringLiteral("12345678"), QStringLiteral("作廢"));
        // The row above was written straight into the books, which the screen can't notice. The
        // signal must name the year, period, track and number on screen for it to load again.
        Q_EMIT app.context().invoiceWritten(QStringLiteral("115"), QStringLiteral("11-12"),
                                            QStringLiteral("WW"), QStringLiteral("12345678"));
        QCOMPARE(c.text("Text32"), QStringLiteral("作廢"));

        c.type("Text24", QStringLiteral("12345679"));
        screen.LoadCurrentInvoice();
        QCOMPARE(c.text("Text32"), QStringLiteral("不存在"));
        InsertSale(app.context(), QStringLiteral("12345679"), QStringLiteral("空白"));
        // This signal carries no number, so the screen loads the one it shows: 12345679 was
        // missing and is now blank.
        Q_EMIT app.context().boxesMade();
        QCOMPARE(c.text("Text32"), QStringLiteral("空白"));

        QCOMPARE(c.list("ListView4")->rowCount(), 0);
        {
            // The inner block ends the life of this Db before the signal is sent, so the row is
            // stored and the connection object gone when the list is read.
            Db db(app.context().books());
            StorePending(db, {QStringLiteral("大華"), QString(), QStringLiteral("0"), {}, {}});
        }
        Q_EMIT app.context().pendingChanged();
        QCOMPARE(c.list("ListView4")->rowCount(), 1);
    }

    // The move is logged under the invoice the screen leaves, as every line is logged under the
    // invoice shown while it happened.
    void aMoveIsLoggedUnderTheInvoiceLeft() {
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        QTest::mouseClick(c.button("Command5"), Qt::LeftButton);
        // The line still carries 12345678 while the label afterwards is 12345679: the move is
        // written first and the label changed after it. The other order would log the move under
        // the invoice arrived at.
        QVERIFY(app.logLines().last().endsWith(QStringLiteral(" WW12345678 發票--往下前進一號")));
        QCOMPARE(app.context().log().invoiceLabel(), QStringLiteral("WW12345679"));
    }

    // A print records the next number while it runs; the screen shows it once the print has
    // ended, and every line of the print names the invoice printed.
    void aPrintShowsTheNextNumberWhenItHasEnded() {
        TestAppFolder app;
        QFile port(app.port(QStringLiteral("LPT1")));
        // Opening the file creates the port that the settings name; without it there would be
        // nothing for the print to write to.
        QVERIFY(port.open(QIODevice::WriteOnly));
        AppSettingsRecord s = app.context().settings();
        s.InvoicePrinter = QStringLiteral("LPT1");
        QCOMPARE(app.context().saveSettings(s), QString());
        InsertSale(app.context(), QStringLiteral("12345678"), QStringLiteral("空白"));
        // The next number gets a blank row as well, so that the screen shows 空白 after the print
        // rather than 不存在.
        InsertSale(app.context(), QStringLiteral("12345679"), QStringLiteral("空白"));
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        c.type("Text16", QStringLiteral("12345676"));
        QVERIFY(c.addItem(QStringLiteral("紙杯"), "2", "10", "5"));
        const int before = app.logLines().size();
        QTest::mouseClick(c.button("Command2"), Qt::LeftButton);
        // The print goes on after the click has returned, so the check is repeated while events
        // are handled until the number changes or the wait runs out. The log is read only after
        // that, when its lines are complete.
        QTRY_COMPARE(c.text("Text24"), QStringLiteral("12345679"));
        const QStringList printLines = app.logLines().mid(before);
        QVERIFY(printLines.last().endsWith(QStringLiteral(" WW12345678 列印--往下增加一號")));
        for (const QString& line : printLines) {
            QVERIFY2(line.contains(QStringLiteral(" WW12345678 ")), qPrintable(line));
        }
        QCOMPARE(c.text("Text32"), QStringLiteral("空白"));
        QCOMPARE(c.items()->rowCount(), 0);
    }

    // ---- The log box.
    void logBoxKeepsItsLastCharacters() {
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        // Without the second argument a line goes to the file alone; the calls below pass true to
        // have it on the screen too.
        app.context().log().write(QStringLiteral("only in the file"));
        QVERIFY(!c.logBox()->toPlainText().contains(QStringLiteral("only in the file")));

        // The limit counts each line end as the two characters \r\n, while the box gives back \n.
        // The expected text is therefore kept with \r\n and converted only for comparing.
        QString expected = app.logLines().first() + QStringLiteral("\r\n");
        int n = 0;
        while (expected.size() <= 8192) {
            app.context().log().write(QStringLiteral("line %1").arg(++n), true);
            expected += app.context().log().lastLine() + QStringLiteral("\r\n");
            // The line that takes the text past 8192 makes the box cut itself, so that state is
            // compared after the loop. The copy in the comparison is needed because replace()
            // changes the string it is called on.
            if (expected.size() <= 8192) {
                QCOMPARE(c.logBox()->toPlainText(), QString(expected).replace("\r\n", "\n"));
                QCOMPARE(c.logBox()->textCursor().position(), c.logBox()->toPlainText().size());
            }
        }
        // The cut keeps the last 4096 characters, wherever that falls, so the first line left may
        // be a partial one. The replace() in the next line converts expected for good, which is
        // why the last comparison adds a plain \n.
        expected = expected.right(4096);
        QCOMPARE(c.logBox()->toPlainText(), expected.replace(QStringLiteral("\r\n"), "\n"));
        QCOMPARE(c.logBox()->textCursor().position(), c.logBox()->toPlainText().size());
        // The trimmed text grows again from there.
        app.context().log().write(QStringLiteral("next"), true);
        QCOMPARE(c.logBox()->toPlainText(), expected + app.context().log().lastLine() + u'\n');
    }

    void longLogLinesWrap() {
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        screen.resize(1200, 800);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const ScreenControls c{screen};
        app.context().log().write(QStringLiteral("發票--") + QString(120, u'長'), true);
        // The new line is laid out only when the events have been handled; the line count below
        // would otherwise be read too early.
        QApplication::processEvents();
        QPlainTextEdit* box = c.logBox();
        QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // A maximum of 0 means that nothing is wider than the box. Together with more than one
        // layout line for the 120 characters, this shows that the text wraps instead of being cut
        // off.
        QCOMPARE(box->horizontalScrollBar()->maximum(), 0);
        const QTextBlock line = box->document()->find(QString(120, u'長')).block();
        QVERIFY(line.isValid());
        QVERIFY(line.layout()->lineCount() > 1);
    }

    void anUnwritableLogIsToldOnceOnScreen() {
        TestAppFolder app;
        // A file where the log folder belongs: no line can be written.
        QVERIFY(QDir(app.file(QStringLiteral("log"))).removeRecursively());
        QFile blocker(app.file(QStringLiteral("log")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        app.context().log().write(QStringLiteral("發票--再一行"), true);
        app.context().log().write(QStringLiteral("只寫檔案"));
        // The start line is shown although it couldn't be written, and the fault follows it once.
        // The second line fails as well but adds only itself, and the line meant for the file
        // alone leaves nothing on the screen.
        const QStringList messages = c.loggedMessagesSince(0);
        QCOMPARE(messages.size(), 3);
        QVERIFY(messages.at(0).startsWith(QStringLiteral("開始(v")));
        QVERIFY2(messages.at(1).contains(QStringLiteral("日誌無法寫入")),
                 qPrintable(messages.at(1)));
        QCOMPARE(messages.at(2), QStringLiteral("發票--再一行"));
    }

    // ---- Resizing.
    void resizeStretchesTheRightSideAndTheBottom() {
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        screen.resize(1200, 900);
        // QRect::right() is the last pixel inside, left + width - 1, so 1 is added to get the
        // edge. The lists are to end 15 twips short of the window's 1200 pixels.
        for (const char* name : {"ListView2", "ListView3", "ListView4"}) {
            QCOMPARE(c.list(name)->geometry().right() + 1, 1200 - Twips(15));
        }
        QCOMPARE(c.logBox()->geometry().right() + 1, 1200 - Twips(15));
        QCOMPARE(c.box("Text22")->geometry().right() + 1, 1200 - Twips(15));
        QCOMPARE(c.box("Text29")->geometry().right() + 1, 1200 - Twips(15));
        // This box keeps its width, unlike Text29 and the lists, so not everything on the right
        // may stretch.
        QCOMPARE(c.box("Text26")->width(), Twips(2040));
        QCOMPARE(c.list("ListView4")->geometry().bottom() + 1, 900);
        QCOMPARE(c.box("Text24")->parentWidget()->geometry().bottom() + 1, 900);

        // Below both thresholds nothing moves.
        const QRect pending = c.list("ListView4")->geometry();
        screen.resize(Twips(9000), Twips(8800));
        QCOMPARE(c.list("ListView4")->geometry(), pending);
    }
};

QTEST_MAIN(InvoiceScreenTest)
#include "test_invoicescreen.moc"
