#include "app/mainwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QIcon>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QTranslator>
#include <algorithm>
#include <cmath>

#include "app/defaultsdialog.h"
#include "app/helpviewer.h"
#include "app/logviewer.h"
#include "book/blankboxdialog.h"
#include "book/correctiondialog.h"
#include "common/messagebox.h"
#include "common/numbers.h"
#include "common/twips.h"
#include "common/wait.h"
#include "core/activitylog.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"
#include "devices/portsettings.h"
#include "einvoice/einvoicesettingsdialog.h"
#include "einvoice/uploadstatusdialog.h"
#include "einvoice/uploadwatcher.h"
#include "issuing/invoicescreen.h"
#include "purchases/purchaseentry.h"
#include "purchases/purchasequery.h"
#include "purchases/stockadjust.h"
#include "reports/amountwindow.h"
#include "reports/filingwindow.h"
#include "reports/searchwindow.h"
#include "transfer/textimportdialog.h"
#include "transfer/transferdialog.h"

namespace {

struct ToolButton {
    const char* name;
    int top;
    const char16_t* toolTip;
    const char* icon;
};

constexpr ToolButton kToolButtons[] = {
    {"Command3", 780, u"產生空白發票", "new-box"},
    {"Command1", 1440, u"進項發票", "purchase"},
    {"Command5", 2100, u"申報", "filing"},
    {"Command14", 2760, u"留抵調整", "stock-adjust"},
    {"Command2", 3420, u"進項查詢", "purchase-query"},
    {"Command4", 4110, u"資料修正", "correct"},
    {"Command6", 4800, u"金額計算", "amounts"},
    {"Command7", 5490, u"匯入匯出", "transfer"},
    {"Command8", 6210, u"查看日誌", "log"},
    {"Command15", 6930, u"求助", "help"},
    {"EInvoiceButton", 7650, u"電子發票設定", "einvoice"},
    {"UploadStatusButton", 8370, u"電子發票上傳狀態", "upload-status"},
};

constexpr int kStripTwips = 720;

// A geometry setting in twips; absurd values are clamped so they cannot overflow.
int TwipsSetting(const QString& text) {
    return static_cast<int>(std::lround(std::clamp(Val(text), -1.0e6, 1.0e6)));
}

QString TwipsText(int pixels) {
    return QString::number(TwipsOf(pixels));
}

}  // namespace

void UseOperatorLanguageInQtDialogs() {
    static QTranslator qtTexts;
    if (qtTexts.isEmpty() &&
        qtTexts.load(QLocale(QLocale::Chinese, QLocale::Taiwan), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtTexts);
    }
}

bool PrepareProgram() {
    UseOperatorLanguageInQtDialogs();
    LoadSettings();
    if (!CheckBooksAtStart(nullptr, QDateTime::currentDateTime())) return false;
    try {
        EnsureDatabase(ConnectionString());
    } catch (const DbError& error) {
        MessageBox::inform(nullptr, error.message());
    }
    return true;
}

bool ConfirmDataCorrection(QWidget* owner) {
    return MessageBox::ask(owner,
                           QStringLiteral("接下來的功能會直接修改到發票的細部資訊, "
                                          "可能會影響到計算的準確性, 要繼續嗎?"),
                           QStringLiteral("警告"), true);
}

MainWindow::MainWindow()
    : backups_(new BackgroundBackups(this)), uploads_(new UploadWatcher(this)) {
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));

    auto* client = new QWidget(this);
    auto* layout = new QHBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolStrip());
    applyGeometrySettings();
    setWindowTitle(ProgramCaption());
    invoiceScreen_ = new InvoiceScreen(client);
    layout->addWidget(invoiceScreen_, 1);
    setCentralWidget(client);

    setToolWindow(QStringLiteral("Command3"), [this](QWidget* owner) {
        BlankBoxDialog dialog(owner);
        dialog.exec();
        // A new box is the current invoice now: show it at once.
        if (dialog.generated()) {
            LoadSettings();
            invoiceScreen_->copyIdentityFromSettings();
            invoiceScreen_->LoadCurrentInvoice();
            backups_->startNow();
        }
    });
    setToolWindow(QStringLiteral("Command1"), [](QWidget* owner) {
        PurchaseEntryDialog dialog(owner);
        dialog.exec();
    });
    setToolWindow(QStringLiteral("Command14"), [](QWidget* owner) {
        StockAdjustDialog dialog(owner);
        dialog.exec();
    });
    setToolWindow(QStringLiteral("Command2"), [](QWidget* owner) {
        PurchaseQueryDialog dialog(owner);
        dialog.exec();
    });
    setToolWindow(QStringLiteral("Command5"), [](QWidget* owner) {
        FilingWindow window(owner);
        window.exec();
    });
    setToolWindow(QStringLiteral("Command6"), [](QWidget* owner) {
        AmountWindow window(owner);
        window.exec();
    });
    // Whether an invoice was fetched or not, the screen shows the current invoice anew.
    setScreenWindow(QStringLiteral("Command6"), [this](QWidget* owner) {
        SearchWindow window(owner);
        window.exec();
        LoadSettings();
        invoiceScreen_->copyIdentityFromSettings();
        invoiceScreen_->LoadCurrentInvoice();
    });
    setToolWindow(QStringLiteral("Command7"), [](QWidget* owner) {
        TransferDialog dialog(owner);
        dialog.exec();
    });
    setScreenWindow(QStringLiteral("Command19"), [this](QWidget* owner) {
        TextImportDialog dialog(owner);
        dialog.exec();
        LogAction(QStringLiteral("待印--文字檔匯入"), true);
        invoiceScreen_->refillPendingList();
    });
    setToolWindow(QStringLiteral("Command4"), [this](QWidget* owner) {
        CorrectionDialog dialog(owner);
        dialog.exec();
        // Only a change to the row on screen replaces what is typed there.
        const InvoiceSnapshot screen = invoiceScreen_->snapshot();
        if (dialog.wroteInvoice(screen.year, screen.period, screen.track, screen.number)) {
            invoiceScreen_->LoadCurrentInvoice();
        }
    });
    setScreenWindow(QStringLiteral("Command14"), [this](QWidget* owner) {
        DefaultsDialog dialog(owner);
        dialog.exec();
        invoiceScreen_->setRuleBoxesFromSettings();
        invoiceScreen_->LoadCurrentInvoice();
    });
    setToolWindow(QStringLiteral("Command8"), [](QWidget* owner) {
        LogViewer viewer(owner);
        viewer.exec();
    });
    setToolWindow(QStringLiteral("Command15"), [this](QWidget*) { openHelp(); });
    setToolWindow(QStringLiteral("EInvoiceButton"), [this](QWidget* owner) {
        EInvoiceSettingsDialog dialog(owner);
        if (dialog.exec() == QDialog::Accepted) uploads_->refresh();
    });
    setToolWindow(QStringLiteral("UploadStatusButton"), [this](QWidget* owner) {
        UploadStatusDialog dialog(uploads_, owner);
        dialog.exec();
    });
    connect(uploads_, &UploadWatcher::updated, invoiceScreen_, &InvoiceScreen::showUploadStatus);
    uploads_->refresh();
    setScreenWindow(QStringLiteral("Command10"), [this](QWidget* owner) {
        PortSettingsDialog dialog(owner);
        dialog.exec();
        invoiceScreen_->fillDeviceReadOuts();
        invoiceScreen_->LoadCurrentInvoice();
    });
}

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
    }
    return strip;
}

void MainWindow::setToolWindow(const QString& buttonName,
                               std::function<void(QWidget* owner)> open) {
    auto* button = findChild<QToolButton*>(buttonName);
    if (!button) return;
    disconnect(button, &QToolButton::clicked, this, nullptr);
    const bool warnFirst = buttonName == QLatin1String("Command4");
    connect(button, &QToolButton::clicked, this, [this, open = std::move(open), warnFirst] {
        if (warnFirst && !ConfirmDataCorrection(this)) return;
        open(this);
    });
    button->setEnabled(true);
}

void MainWindow::setScreenWindow(const QString& buttonName,
                                 std::function<void(QWidget* owner)> open) {
    auto* button = invoiceScreen_->findChild<QAbstractButton*>(buttonName);
    if (!button) return;
    disconnect(button, &QAbstractButton::clicked, this, nullptr);
    connect(button, &QAbstractButton::clicked, this,
            [this, open = std::move(open)] { open(invoiceScreen_); });
    button->setEnabled(true);
}

void MainWindow::applyGeometrySettings() {
    const AppSettingsRecord& s = AppSettings();
    move(Twips(TwipsSetting(s.WindowLeft)), Twips(TwipsSetting(s.WindowTop)));
    resize(Twips(TwipsSetting(s.WindowWidth)), Twips(TwipsSetting(s.WindowHeight)));
}

void MainWindow::storeGeometrySettings() {
    AppSettingsRecord& s = AppSettings();
    s.WindowTop = TwipsText(y());
    s.WindowLeft = TwipsText(x());
    s.WindowWidth = TwipsText(width());
    s.WindowHeight = TwipsText(height());
}

QString MainWindow::readOutText() const {
    const auto* readOut = invoiceScreen_->findChild<QLineEdit*>(QStringLiteral("Text22"));
    return readOut ? readOut->text() : QString();
}

void MainWindow::openHelp() {
    LogAction(QStringLiteral("求助"));
    if (!helpViewer_) {
        helpViewer_ = new HelpViewer(this);
        helpViewer_->setAttribute(Qt::WA_DeleteOnClose);
    }
    helpViewer_->show();
    helpViewer_->raise();
    helpViewer_->activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    storeGeometrySettings();
    SaveSettings();
    if (!MessageBox::ask(this, QStringLiteral("這樣會結束程式,您確定嗎?"),
                         QStringLiteral("結束程式"))) {
        event->ignore();
        return;
    }
    LogAction(QStringLiteral("結束(") + readOutText() + u')');
    if (helpViewer_) helpViewer_->close();
    event->accept();
}

std::unique_ptr<MainWindow> StartMainWindow() {
    BusyCursor busy;
    auto window = std::make_unique<MainWindow>();
    window->show();
    window->backups()->startDaily();
    WaitLettingEventsRun(2000);
    return window;
}
