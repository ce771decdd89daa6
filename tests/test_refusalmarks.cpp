/*
 * Drives a live invoice screen into refusing a print, a store or an added item and checks which
 * box is marked, which has the focus and what the status line says. Before each test and each data
 * row, init() makes a new application folder holding one sale, then a screen on it; cleanup()
 * takes them down in the reverse order. In between, the tests fill boxes through c(), click
 * through act() and read the marks back with markedBoxes(). The last test also renders the marked
 * box and counts its legible pixels with InkPixels().
 */
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QStyle>
#include <QtTest>
#include <cstdlib>
#include <memory>

#include "common/gui/controls.h"
#include "fixture.h"
#include "invoicescreen_testkit.h"
#include "issuing/gui/screenparts.h"

namespace {

// One character over the limit of 34 that the refusal messages give, so they report 35.
const QString kLongText = QString(35, u'a');

// The pixels inside the box's frame that stand out from its background (its commonest colour)
// clearly enough to be read.
int InkPixels(const QImage& image) {
    const QRect inside = image.rect().adjusted(4, 4, -4, -4);
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y)];
    }
    // Zero needs no entry in the table: value() gives 0 for a missing key and inserts nothing, so
    // the first colour counted replaces it and the iterators stay valid.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(background)) background = it.key();
    }
    int ink = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Compares brightness on a scale of 0 to 255, so faint edge smoothing is left out: on
        // white (255) a grey of 200 differs by 55 and is skipped, one of 190 differs by 65 and
        // counts.
        if (std::abs(qGray(it.key()) - qGray(background)) >= 64) ink += it.value();
    }
    return ink;
}

}  // namespace

// A refused print, store or item shows beyond its log line: the box at fault has the focus and a
// red frame, and the status line under the invoice says the same for a few seconds.
class RefusalMarksTest : public QObject {
    Q_OBJECT
  private:
    // Declared before screen_, which is built on its context, so that the screen is also destroyed
    // first.
    std::unique_ptr<TestAppFolder> app_;
    std::unique_ptr<InvoiceScreen> screen_;
    QString style_;

    // Made anew on each call because init() replaces the screen for every test.
    ScreenControls c() const { return ScreenControls{*screen_}; }
    QLabel* statusLine() const { return screen_->findChild<QLabel*>(QStringLiteral("StatusLine")); }
    void addItem() {
        const ScreenControls s = c();
        s.type("Text21", QStringLiteral("紙杯"));
        s.type("Text8", QStringLiteral("2"));
        s.type("Text9", QStringLiteral("10"));
        s.type("Text28", QStringLiteral("5"));
        QVERIFY(screen_->AddInvoiceItem());
    }
    void act(const QString& action) {
        // Whatever is neither "print" nor "store" clicks Command3, so a misspelt action in a data
        // row would add an item.
        const char* button = action == u"print"   ? "Command2"
                             : action == u"store" ? "Command4"
                                                  : "Command3";
        QTest::mouseClick(c().button(button), Qt::LeftButton);
    }
    QStringList markedBoxes() const {
        QStringList names;
        // Searches the whole widget tree and returns every marked name, so comparing with a
        // one-name list also catches a stale mark on a second box.
        for (QWidget* w : screen_->findChildren<QWidget*>()) {
            if (Controls::IsMarkedAtFault(w)) names << w->objectName();
        }
        return names;
    }

  private Q_SLOTS:
    void initTestCase() { style_ = QApplication::style()->name(); }
    void init() {
        app_ = std::make_unique<TestAppFolder>();
        // Opening for writing creates the file for LPT1 before the settings name that port as the
        // invoice printer.
        QFile port(app_->port(QStringLiteral("LPT1")));
        QVERIFY(port.open(QIODevice::WriteOnly));
        AppSettingsRecord changed = app_->context().settings();
        changed.InvoicePrinter = QStringLiteral("LPT1");
        QCOMPARE(app_->context().saveSettings(changed), QString());
        InsertSale(app_->context(), app_->context().settings().CurrentNumber,
                   QStringLiteral("空白"));
        screen_ = std::make_unique<InvoiceScreen>(app_->context());
        screen_->show();
        // focusWidget() is null while no window of the application is active, so the focus checks
        // need this wait.
        QVERIFY(QTest::qWaitForWindowActive(screen_.get()));
    }
    void cleanup() {
        screen_.reset();
        app_.reset();
        QApplication::setStyle(style_);
    }

    void refusalMarksTheBoxAtFault_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("items");
        QTest::addColumn<QStringList>("typed");  // name, text, name, text ...
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");
        QTest::newRow("print without items") << "print" << 0 << QStringList{} << "Text21"
                                             << "列印--至少要有一個項目";
        // Text16 is empty here too, so this row also fixes the order: the header's length is
        // refused before the missing business number.
        QTest::newRow("print with a long header")
            << "print" << 1 << QStringList{"Text13", kLongText} << "Text13"
            << "列印--抬頭二最大34字元(畫面上35字元)";
        QTest::newRow("print without business number") << "print" << 1 << QStringList{} << "Text16"
                                                       << "列印--客戶統編必須8個數字(畫面上0字元)";
        // The eight digits in Text16 get the print past the refusal of the row above, so that the
        // remark is reached.
        QTest::newRow("print with a long remark")
            << "print" << 1 << QStringList{"Text16", "12345675", "Text18", kLongText} << "Text18"
            << "列印--備註二最大34字元(畫面上35字元)";
        QTest::newRow("print dated outside the box's period")
            << "print" << 1 << QStringList{"Text16", "12345675", "Text17", "116-01-05"} << "Text17"
            << "列印--發票日期必須在這盒發票的期別115年11-12月之內(畫面上116-01-05)";
        QTest::newRow("print of an issued invoice")
            << "print" << 1 << QStringList{"Text16", "12345675", "Text32", "應稅"} << "Check1"
            << "列印--非空白發票只能重印";
        QTest::newRow("store without items") << "store" << 0 << QStringList{} << "Text21"
                                             << "待印--存入時至少要有一個項目";
        QTest::newRow("store with a short business number")
            << "store" << 1 << QStringList{"Text16", "1234567"} << "Text16"
            << "待印--存入的統編必須8個數字(畫面上7字元)";
        // Starts with no items and fills all four item boxes itself; only the quantity is wrong.
        QTest::newRow("item with a wordy quantity")
            << "add" << 0
            << QStringList{"Text21", "紙杯", "Text8", "兩個", "Text9", "10", "Text28", "5"}
            << "Text8"
            << "發票--增加項目數量只能輸入數字";
        QTest::newRow("item without cost")
            << "add" << 0 << QStringList{"Text21", "紙杯", "Text8", "2", "Text9", "10"} << "Text28"
            << "發票--增加項目必須要有成本";
    }
    void refusalMarksTheBoxAtFault() {
        QFETCH(QString, action);
        QFETCH(int, items);
        QFETCH(QStringList, typed);
        QFETCH(QString, box);
        QFETCH(QString, message);
        for (int i = 0; i < items; ++i) addItem();
        // Takes name and text in pairs: four entries give i = 0 and 2. A last name without a text
        // would be skipped.
        for (qsizetype i = 0; i + 1 < typed.size(); i += 2) {
            c().type(typed.at(i).toLatin1().constData(), typed.at(i + 1));
        }
        act(action);

        QCOMPARE(c().lastLoggedMessage(), message);
        QCOMPARE(markedBoxes(), QStringList{box});
        QCOMPARE(QApplication::focusWidget()->objectName(), box);
        QCOMPARE(statusLine()->text(), message);
        QCOMPARE(statusLine()->palette().color(QPalette::WindowText), QColor(0xd0, 0, 0));
        QVERIFY(statusLine()->isVisible());
    }

    void markGoesWhenTheBoxIsChangedAndTheLineAfterAWhile() {
        addItem();
        act(QStringLiteral("print"));
        QCOMPARE(markedBoxes(), QStringList{"Text16"});
        // One digit is still no valid business number: the mark goes on any change, not once the
        // box is right.
        QTest::keyClicks(c().box("Text16"), "1");
        QVERIFY(markedBoxes().isEmpty());
        // The sentence stays a few seconds, then the line is empty again.
        QVERIFY(!statusLine()->text().isEmpty());
        // Polls and goes on as soon as the line is empty; ten seconds is the limit, not the wait.
        QTRY_VERIFY_WITH_TIMEOUT(statusLine()->text().isEmpty(), 10000);

        // The reprint box loses its mark when ticked; a second refusal marks anew.
        c().type("Text16", QStringLiteral("12345675"));
        c().box("Text32")->setText(QStringLiteral("應稅"));
        act(QStringLiteral("print"));
        QCOMPARE(markedBoxes(), QStringList{"Check1"});
        c().check("Check1")->click();
        QVERIFY(markedBoxes().isEmpty());

        // Another invoice on screen leaves no mark of the last one behind.
        c().box("Text12")->setText(kLongText);
        // Check1 is ticked and Text16 holds eight digits by now, which leaves the long Text12 to
        // be refused.
        act(QStringLiteral("print"));
        QCOMPARE(markedBoxes(), QStringList{"Text12"});
        screen_->LoadCurrentInvoice();
        QVERIFY(markedBoxes().isEmpty());
    }

    // In quick entry the box with the focus takes the title-bar colours; a refused box there
    // must still show its text, and so after the focus has left it, in each style.
    void markedTextStaysReadable_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("focused");
        for (const char* style : {"Fusion", "Windows"}) {
            QTest::addRow("%s, in the box", style) << QString::fromLatin1(style) << true;
            QTest::addRow("%s, left", style) << QString::fromLatin1(style) << false;
        }
    }
    void markedTextStaysReadable() {
        QFETCH(QString, style);
        QFETCH(bool, focused);
        // setStyle() returns null for a style it cannot make, which fails the row here. The screen
        // already exists, so the change reaches live widgets.
        QVERIFY(QApplication::setStyle(style));
        c().check("Check2")->setChecked(true);
        const ScreenControls s = c();
        s.type("Text21", kLongText);
        s.type("Text8", QStringLiteral("2"));
        s.type("Text9", QStringLiteral("10"));
        s.type("Text28", QStringLiteral("5"));
        act(QStringLiteral("add"));
        QCOMPARE(markedBoxes(), QStringList{"Text21"});
        QLineEdit* name = s.box("Text21");
        // The caret goes after the text once the box has taken the focus.
        QTRY_VERIFY(name->hasFocus() && !name->hasSelectedText());
        // The mark must leave the title-bar background in place, or the readability check would
        // run on the wrong colours.
        QCOMPARE(name->palette().color(QPalette::Base), ScreenParts::TitleBarColour());
        if (!focused) {
            s.box("Text9")->setFocus();
            QTRY_VERIFY(!name->hasFocus());
        }
        const QImage shown = name->grab().toImage();
        // More than three pixels of ink for each pixel row, so over 72 in an image 24 high. A
        // caret one pixel wide could not reach that without the text.
        QVERIFY2(InkPixels(shown) > 3 * shown.height(),
                 qPrintable(QString::number(InkPixels(shown))));
    }
};

// Supplies a main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(RefusalMarksTest)
#include "test_refusalmarks.moc"
