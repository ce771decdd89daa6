/*
 * Brings the program up and runs its main window. PrepareProgram comes first and settles which
 * books are used; StartMainWindow then builds the window while a thread checks the database file.
 * The window's constructor makes the tool strip from a table, adds the invoice screen, and ties
 * each button to a function that opens a window. The Context is held by reference throughout, so
 * it must outlive the window. CompleteDatabase writes to the books, so it runs for an existing
 * file only once the check has passed and its hold on writes is gone.
 */
#include "app/mainwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QShortcut>
#include <QThread>
#include <QToolButton>
#include <QTranslator>
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/defaultsdialog.h"
#include "app/helpviewer.h"
#include "app/logviewer.h"
#include "book/gui/blankboxdialog.h"
#include "book/gui/correctiondialog.h"
#include "common/gui/messagebox.h"
#include "common/gui/twips.h"
#include "common/numbers.h"
#include "common/wait.h"
#include "core/activitylog.h"
#include "core/books.h"
#include "core/context.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/backup.h"
#include "db/database.h"
#include "devices/gui/portsettings.h"
#include "einvoice/einvoicesettings.h"
#include "einvoice/gui/einvoicesettingsdialog.h"
#include "einvoice/gui/uploadstatusdialog.h"
#include "einvoice/uploadfolder.h"
#include "einvoice/uploadwatcher.h"
#include "issuing/gui/dayclosedialog.h"
#include "issuing/gui/invoicescreen.h"
#include "issuing/gui/productsdialog.h"
#include "issuing/lostmessages.h"
#include "purchases/gui/purchaseentry.h"
#include "purchases/gui/purchasequery.h"
#include "purchases/gui/stockadjust.h"
#include "reports/gui/amountwindow.h"
#include "reports/gui/exportwindow.h"
#include "reports/gui/filingwindow.h"
#include "reports/gui/saleschartwindow.h"
#include "reports/gui/searchwindow.h"
#include "transfer/gui/textimportdialog.h"
#include "transfer/gui/transferdialog.h"

namespace {

// One row of the strip's table. The member pointer names the ToolStrip field that receives the
// finished button, so a new button needs a field and a row, not another block of code.
struct ToolButton {
    QToolButton* MainWindow::ToolStrip::*member;
    const char* name;
    // In twips from the top of the strip. Buttons are 600 high, so a step of 660 (780 to 1440)
    // leaves a gap of 60 and one of 690 leaves 90.
    int top;
    const char16_t* toolTip;
    // The bare name of an icon resource: "filing" becomes ":/icons/filing.svg".
    const char* icon;
};

// A field of ToolStrip without a row here would stay null, and setToolWindow uses the pointer it
// is given. The place on the strip comes from top, not from the order of the rows, but the order
// of creation sets Qt's default tab order.
constexpr ToolButton kToolButtons[] = {
    {&MainWindow::ToolStrip::blankBox, "Command3", 780, u"產生空白發票", "new-box"},
    {&MainWindow::ToolStrip::purchase, "Command1", 1440, u"進項發票", "purchase"},
    {&MainWindow::ToolStrip::filing, "Command5", 2100, u"申報", "filing"},
    {&MainWindow::ToolStrip::stockAdjust, "Command14", 2760, u"留抵調整", "stock-adjust"},
    {&MainWindow::ToolStrip::purchaseQuery, "Command2", 3420, u"進項查詢", "purchase-query"},
    {&MainWindow::ToolStrip::correction, "Command4", 4110, u"資料修正", "correct"},
    {&MainWindow::ToolStrip::amounts, "Command6", 4800, u"金額計算", "amounts"},
    {&MainWindow::ToolStrip::transfer, "Command7", 5490, u"匯入匯出", "transfer"},
    {&MainWindow::ToolStrip::log, "Command8", 6210, u"查看日誌", "log"},
    {&MainWindow::ToolStrip::help, "Command15", 6930, u"求助", "help"},
    {&MainWindow::ToolStrip::eInvoice, "EInvoiceButton", 7650, u"電子發票設定", "einvoice"},
    {&MainWindow::ToolStrip::uploadStatus, "UploadStatusButton", 8370, u"電子發票上傳狀態",
     "upload-status"},
    {&MainWindow::ToolStrip::counter, "CounterButton", 9090,
     u"營業: 商品資料、交班日結、銷售圖表、會計匯出", "products"},
};

// A button's 600 plus 60 on either side.
constexpr int kStripTwips = 720;

// A geometry setting in twips; absurd values are clamped so they cannot overflow.
int TwipsSetting(const QString& text) {
    // Rounds to the nearest twip: 1234.5 gives 1235, and 9000000 is held to 1000000.
    return static_cast<int>(std::lround(std::clamp(Val(text), -1.0e6, 1.0e6)));
}

// The way back from TwipsSetting: the settings keep geometry as text in twips, not in pixels.
QString TwipsText(int pixels) {
    return QString::number(TwipsOf(pixels));
}

}  // namespace

void UseOperatorLanguageInQtDialogs() {
    // Static because the application keeps only a pointer to an installed translator. It also lets
    // a second call see that the texts are loaded and not install them twice; after a failed load
    // it is still empty, and the next call tries again.
    static QTranslator qtTexts;
    if (qtTexts.isEmpty() &&
        qtTexts.load(QLocale(QLocale::Chinese, QLocale::Taiwan), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtTexts);
    }
}

namespace {

// Adds what an older file lacks; a failure is shown and the run goes on.
void CompleteDatabase(Context& context) {
    // Only EnsureDatabase is inside the try, so the upload repairs below are attempted even after
    // it has failed.
    try {
        EnsureDatabase(context.books());
    } catch (const DbError& error) {
        MessageBox::inform(nullptr, error.message());
    }
    // Before anything is printed: what a crash left in the upload folder follows the books, and
    // a message the upload client never got is written again.
    const EInvoiceSettingsRecord& eSettings = context.eInvoice();
    RepairUploadFolder(context.books(), UploadHomeOf(eSettings), context.till().shownName(),
                       context.log());
    RebuildLostMessages(context, eSettings, ProgramNow());
}

}  // namespace

bool PrepareProgram(Context& context) {
    UseOperatorLanguageInQtDialogs();
    // This refusal is logged and shown but does not end the run, unlike the refusal of server
    // books below.
    if (const QString refused = context.till().refusalText(); !refused.isEmpty()) {
        context.log().write(refused);
        MessageBox::inform(nullptr, refused);
    }
    const Books& books = context.books();
    if (books.engine == Engine::Server) {
        // The server keeps the books: there is no local file to tidy, check or create.
        if (!books.refusal.isEmpty()) {
            MessageBox::inform(nullptr, books.refusal + QStringLiteral("\n設定在 ") +
                                            QDir::toNativeSeparators(TillFilePath()));
            return false;
        }
        context.log().write(QStringLiteral("帳冊在資料庫伺服器 ") + BooksLabel(books));
        context.log().write(ServerBackupNote());
        // Before the window reads them: the first till on new books makes the tables.
        CompleteDatabase(context);
        // Returns before the steps for a local file. StartMainWindow makes no check and no
        // completion for server books, so this was their only one.
        return true;
    }
    // Tidying comes before the test for the file, so the test sees what tidying left in place.
    if (!TidyBooksAtStart(context, nullptr)) return false;
    // An existing file is checked beside the window being built (StartMainWindow).
    if (QFileInfo::exists(books.location)) return true;
    // Reached only when the file is missing. No window exists yet, hence the null owner.
    if (!CheckBooksAtStart(context, nullptr, QDateTime::currentDateTime())) return false;
    CompleteDatabase(context);
    return true;
}

bool ConfirmDataCorrection(QWidget* owner) {
    return MessageBox::ask(owner,
                           QStringLiteral("接下來的功能會直接修改到發票的細部資訊, "
                                          "可能會影響到計算的準確性, 要繼續嗎?"),
                           QStringLiteral("警告"), true);
}

// The order matters: buildToolStrip fills tools_, and the invoice screen must exist before its
// buttons can be wired.
MainWindow::MainWindow(Context& context)
    : context_(context),
      backups_(new BackgroundBackups(context, this)),
      uploads_(new UploadWatcher(context, this)) {
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));

    auto* client = new QWidget(this);
    auto* layout = new QHBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolStrip());
    // Done while the window is still hidden, so it first appears at its stored place and size.
    applyGeometrySettings();
    // Tills sharing books on a server show which; a till's own file needs no word.
    setWindowTitle(context_.books().engine == Engine::Server
                       ? ProgramCaption() + QStringLiteral(" - 帳冊 ") +
                             BooksLabel(context_.books())
                       : ProgramCaption());
    invoiceScreen_ = new InvoiceScreen(context_, client);
    // The stretch of 1 gives the screen all the width that the fixed strip leaves.
    layout->addWidget(invoiceScreen_, 1);
    setCentralWidget(client);

    // The openers below share one pattern: the window is a local object, exec() returns when the
    // operator closes it, and it is destroyed as the function ends. Nothing may keep a pointer to
    // it.
    setToolWindow(tools_.blankBox, [this](QWidget* owner) {
        BlankBoxDialog dialog(context_, owner);
        dialog.exec();
    });
    setToolWindow(tools_.purchase, [this](QWidget* owner) {
        PurchaseEntryDialog dialog(context_, owner);
        dialog.exec();
    });
    setToolWindow(tools_.stockAdjust, [this](QWidget* owner) {
        StockAdjustDialog dialog(context_, owner);
        dialog.exec();
    });
    setToolWindow(tools_.purchaseQuery, [this](QWidget* owner) {
        PurchaseQueryDialog dialog(context_, owner);
        dialog.exec();
    });
    setToolWindow(tools_.filing, [this](QWidget* owner) {
        FilingWindow window(context_, owner);
        window.exec();
    });
    setToolWindow(tools_.amounts, [this](QWidget* owner) {
        AmountWindow window(context_, owner);
        window.exec();
    });
    // latest() is read at the click, so the search window gets the upload state of that moment,
    // not that of start-up.
    setScreenWindow(invoiceScreen_->searchButton(), [this](QWidget* owner) {
        SearchWindow window(context_, uploads_->latest(), owner);
        window.exec();
        // The screen's own windows end with the current invoice shown anew, whatever they did;
        // what they changed has shown itself already.
        invoiceScreen_->copyIdentityFromSettings();
        // Comes after the identity has been copied, so that the invoice loaded is the one the
        // settings now name.
        invoiceScreen_->LoadCurrentInvoice();
    });
    setToolWindow(tools_.transfer, [this](QWidget* owner) {
        TransferDialog dialog(context_, owner);
        dialog.exec();
    });
    setScreenWindow(invoiceScreen_->textImportButton(), [this](QWidget* owner) {
        TextImportDialog dialog(context_, owner);
        dialog.exec();
    });
    setToolWindow(tools_.correction, [this](QWidget* owner) {
        CorrectionDialog dialog(context_, owner);
        dialog.exec();
    });
    setScreenWindow(invoiceScreen_->defaultsButton(), [this](QWidget* owner) {
        DefaultsDialog dialog(context_, owner);
        dialog.exec();
        invoiceScreen_->setRuleBoxesFromSettings();
        invoiceScreen_->LoadCurrentInvoice();
    });
    setCounterMenu();
    setToolWindow(tools_.log, [](QWidget* owner) {
        LogViewer viewer(owner);
        viewer.exec();
    });
    // The owner is ignored: help is not modal, and openHelp keeps track of its one window itself.
    setToolWindow(tools_.help, [this](QWidget*) { openHelp(); });
    // Help on F1 wherever the operator is in the main window.
    tools_.help->setToolTip(tools_.help->toolTip() + QStringLiteral(" (F1)"));
    // Going through click() gives the key the same handler as the mouse, and does nothing while
    // the button is disabled. A shortcut of this window does not fire while a modal dialog is
    // active.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, tools_.help,
            &QToolButton::click);
    setToolWindow(tools_.eInvoice, [this](QWidget* owner) {
        EInvoiceSettingsDialog dialog(context_, owner);
        dialog.exec();
    });
    setToolWindow(tools_.uploadStatus, [this](QWidget* owner) {
        UploadStatusDialog dialog(uploads_, owner);
        dialog.exec();
    });
    invoiceScreen_->watchUploads(*uploads_);
    connect(uploads_, &UploadWatcher::needsAttention, this,
            [this](const QString& text) { MessageBox::inform(this, text); });
    // Called after the screen and the message box are both listening, so that nothing the first
    // refresh reports is lost.
    uploads_->refresh();
    setScreenWindow(invoiceScreen_->portsButton(), [this](QWidget* owner) {
        PortSettingsDialog dialog(context_, owner);
        dialog.exec();
        invoiceScreen_->fillDeviceReadOuts();
        invoiceScreen_->LoadCurrentInvoice();
    });
}

// The strip has no layout of its own; each button is placed at fixed coordinates. It is made
// without a parent and gets one when the constructor adds it to the client's layout.
QWidget* MainWindow::buildToolStrip() {
    auto* strip = new QWidget;
    strip->setFixedWidth(Twips(kStripTwips));
    for (const ToolButton& tool : kToolButtons) {
        auto* button = new QToolButton(strip);
        button->setObjectName(QString::fromLatin1(tool.name));
        button->setToolTip(QString::fromUtf16(tool.toolTip));
        button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(tool.icon))));
        button->setIconSize(QSize(Twips(480), Twips(480)));
        PlaceTwips(button, 60, tool.top, 600, 600);
        // Enabled once its window is set.
        button->setEnabled(false);
        // The member pointer is applied to tools_: for the first row this line sets
        // tools_.blankBox.
        tools_.*tool.member = button;
    }
    return strip;
}

// May be called again for the same button: the new function replaces the old one.
void MainWindow::setToolWindow(QToolButton* button, std::function<void(QWidget* owner)> open) {
    // Drops the handlers that have this window as receiver; without it, a second call would make
    // one click open two windows.
    disconnect(button, &QToolButton::clicked, this, nullptr);
    // Decided by comparing pointers when the button is wired, so tools_ must be filled by then.
    const bool warnFirst = button == tools_.correction;
    connect(button, &QToolButton::clicked, this, [this, open = std::move(open), warnFirst] {
        if (warnFirst && !ConfirmDataCorrection(this)) return;
        open(this);
    });
    button->setEnabled(true);
}

void MainWindow::setCounterMenu() {
    // The button owns the menu as its parent; setMenu does not take ownership.
    auto* menu = new QMenu(tools_.counter);
    menu->setObjectName(QStringLiteral("CounterMenu"));
    // Each entry runs its function with the main window as owner, as setToolWindow does, but from
    // an action instead of a click.
    const auto add = [this, menu](const char* name, const QString& text,
                                  std::function<void(QWidget*)> open) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, open = std::move(open)] { open(this); });
    };
    add("productsAction", QStringLiteral("商品資料"), [this](QWidget* owner) {
        ProductsDialog dialog(context_, owner);
        dialog.exec();
    });
    add("dayCloseAction", QStringLiteral("交班 / 日結"), [this](QWidget* owner) {
        DayCloseDialog dialog(context_, invoiceScreen_->devices(), owner);
        dialog.exec();
    });
    add("salesChartAction", QStringLiteral("銷售圖表"), [this](QWidget* owner) {
        SalesChartWindow window(context_, owner);
        window.exec();
    });
    add("exportAction", QStringLiteral("會計匯出"), [this](QWidget* owner) {
        ExportWindow window(context_, owner);
        window.exec();
    });
    tools_.counter->setMenu(menu);
    // A press opens the menu at once, so this button needs no click handler and does not go
    // through setToolWindow.
    tools_.counter->setPopupMode(QToolButton::InstantPopup);
    tools_.counter->setEnabled(true);
}

void MainWindow::setScreenWindow(QAbstractButton* button,
                                 std::function<void(QWidget* owner)> open) {
    disconnect(button, &QAbstractButton::clicked, this, nullptr);
    // The owner here is the invoice screen, not the main window, and it is looked up at the click.
    connect(button, &QAbstractButton::clicked, this,
            [this, open = std::move(open)] { open(invoiceScreen_); });
    button->setEnabled(true);
}

void MainWindow::applyGeometrySettings() {
    const AppSettingsRecord& s = context_.settings();
    move(Twips(TwipsSetting(s.WindowLeft)), Twips(TwipsSetting(s.WindowTop)));
    resize(Twips(TwipsSetting(s.WindowWidth)), Twips(TwipsSetting(s.WindowHeight)));
}

// x() and y() include the window frame while width() and height() leave it out, which is just how
// move() and resize() take them, so the window does not creep from run to run.
void MainWindow::storeGeometrySettings() {
    // A copy of the whole record, so the other settings are saved back unchanged.
    AppSettingsRecord s = context_.settings();
    s.WindowTop = TwipsText(y());
    s.WindowLeft = TwipsText(x());
    s.WindowWidth = TwipsText(width());
    s.WindowHeight = TwipsText(height());
    // An empty text means saved. A failure is shown, and closing goes on to its question.
    if (const QString failure = context_.saveSettings(s); !failure.isEmpty()) {
        MessageBox::inform(this, failure);
    }
}

void MainWindow::openHelp() {
    context_.log().write(QStringLiteral("求助"));
    // A QPointer turns null by itself when the viewer is deleted on closing; the next call then
    // makes a new one, and until then the open one is brought forward.
    if (!helpViewer_) {
        helpViewer_ = new HelpViewer(this);
        helpViewer_->setAttribute(Qt::WA_DeleteOnClose);
    }
    helpViewer_->show();
    helpViewer_->raise();
    helpViewer_->activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Before the question, so the geometry is stored even when the operator decides to stay.
    storeGeometrySettings();
    if (!MessageBox::ask(this, QStringLiteral("這樣會結束程式,您確定嗎?"),
                         QStringLiteral("結束程式"))) {
        event->ignore();
        return;
    }
    // Written only after consent, so a cancelled close leaves no end entry in the log.
    context_.log().write(QStringLiteral("結束(") + invoiceScreen_->versionReadOutText() + u')');
    if (helpViewer_) helpViewer_->close();
    event->accept();
}

namespace {

// The start-up check of the database file, on a thread of its own with its own connection while
// the window is built; nothing writes to the file until it has passed. A damaged file is restored
// from a copy or the run ends (false).
class StartUpCheck {
  public:
    // The thread and the hold on writes share ownership of the fault text and capture no pointer
    // to this object. An empty text means the file passed.
    explicit StartUpCheck(const QString& database) : fault_(std::make_shared<QString>()) {
        const auto fault = fault_;
        check_.reset(QThread::create([database, fault] { *fault = CheckDatabase(database); }));
        QThread* running = check_.get();
        // Installed before the thread starts, so no write can slip in between. A write first waits
        // for the check to end, then goes ahead or fails with the fault; reading the text after
        // wait() keeps it from racing with the thread.
        HoldWrites([running, fault] {
            running->wait();
            if (!fault->isEmpty()) {
                throw DbError(QStringLiteral("帳冊資料庫檢查未通過, 不寫入: ") + *fault);
            }
        });
        check_->start();
    }
    // The hold uses a bare pointer to the thread, so it must be lifted before check_ is destroyed;
    // the destructor's body runs before the members go.
    ~StartUpCheck() { HoldWrites({}); }
    StartUpCheck(const StartUpCheck&) = delete;
    StartUpCheck& operator=(const StartUpCheck&) = delete;

    // Polls in steps of 10 ms with events running, so the window can paint itself while a large
    // file is checked.
    bool passed(MainWindow* window) {
        while (!check_->isFinished()) WaitLettingEventsRun(10);
        check_->wait();
        if (fault_->isEmpty()) return true;
        if (!RestoreDamagedBooks(window->context(), window, *fault_, QDateTime::currentDateTime()))
            return false;
        // The screen was filled from the damaged file while the window was being built; this shows
        // the restored books instead.
        window->invoiceScreen()->LoadCurrentInvoice();
        return true;
    }

  private:
    std::shared_ptr<QString> fault_;
    std::unique_ptr<QThread> check_;
};

}  // namespace

std::unique_ptr<MainWindow> StartMainWindow(Context& context) {
    BusyCursor busy;
    // The check of a large file takes longer than building the window. Server books are checked
    // by the server.
    std::optional<StartUpCheck> check;
    // Started before the window is built so that both go on at once. It stays empty for server
    // books, which skips the block below.
    if (context.books().engine != Engine::Server) check.emplace(context.books().location);

    auto window = std::make_unique<MainWindow>(context);
    window->show();
    QElapsedTimer shown;
    shown.start();
    if (check) {
        if (!check->passed(window.get())) return nullptr;
        // Lifts the hold on writes before CompleteDatabase, which has to write.
        check.reset();
        CompleteDatabase(context);
    }
    // Only now, when a damaged file has either been restored or ended the run.
    window->backups()->startDaily();
    // Waits for what is left of two seconds since the window was shown: after 1500 ms another 500,
    // after 3000 ms none, as the negative rest is raised to 0.
    WaitLettingEventsRun(std::max<int>(0, 2000 - static_cast<int>(shown.elapsed())));
    return window;
}
