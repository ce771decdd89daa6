#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

#include "app/bookguard.h"
#include "app/helpviewer.h"

class Context;
class InvoiceScreen;
class QAbstractButton;
class QToolButton;
class UploadWatcher;

// Start-up before the main window, once the context is made: when the database file is missing,
// restores or creates it (a failure is shown and the run goes on). False when the run must end.
bool PrepareProgram(Context& context);

// Qt's own dialogs (printing, picking a folder) speak the operator's language too.
void UseOperatorLanguageInQtDialogs();

// The warning before the data-correction window; true only for OK.
bool ConfirmDataCorrection(QWidget* owner);

// The main window (MDIForm1): the tool strip on the left and the invoice screen beside it.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(Context& context);

    Context& context() const { return context_; }

    // The tool strip's buttons, top to bottom.
    struct ToolStrip {
        QToolButton* blankBox;       // Command3
        QToolButton* purchase;       // Command1
        QToolButton* filing;         // Command5
        QToolButton* stockAdjust;    // Command14
        QToolButton* purchaseQuery;  // Command2
        QToolButton* correction;     // Command4
        QToolButton* amounts;        // Command6
        QToolButton* transfer;       // Command7
        QToolButton* log;            // Command8
        QToolButton* help;           // Command15
        QToolButton* eInvoice;       // EInvoiceButton
        QToolButton* uploadStatus;   // UploadStatusButton
        QToolButton* counter;        // CounterButton: products, the close, charts, exports
    };
    const ToolStrip& toolStrip() const { return tools_; }

    // Enables a tool button; a click opens its window (modal ones run their own exec()).
    void setToolWindow(QToolButton* button, std::function<void(QWidget* owner)> open);

    // A button of the invoice screen that opens another subsystem's window: a click runs open,
    // which also refreshes the screen afterwards as that window requires.
    void setScreenWindow(QAbstractButton* button, std::function<void(QWidget* owner)> open);
    // The counter's windows, from the menu of its tool button.
    void setCounterMenu();

    InvoiceScreen* invoiceScreen() const { return invoiceScreen_; }
    HelpViewer* helpViewer() const { return helpViewer_; }
    BackgroundBackups* backups() const { return backups_; }
    UploadWatcher* uploads() const { return uploads_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* buildToolStrip();
    void applyGeometrySettings();
    void storeGeometrySettings();
    void openHelp();

    Context& context_;
    ToolStrip tools_{};
    InvoiceScreen* invoiceScreen_ = nullptr;
    QPointer<HelpViewer> helpViewer_;
    BackgroundBackups* backups_ = nullptr;
    UploadWatcher* uploads_ = nullptr;
};

// Opens the main window under the hourglass while the database file is checked beside it; once
// the check has passed completes an older file, starts the copy of the day and lets the invoice
// screen settle for two seconds. None when the run must end (damaged books the operator did not
// restore).
std::unique_ptr<MainWindow> StartMainWindow(Context& context);
