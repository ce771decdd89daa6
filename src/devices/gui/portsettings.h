#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <memory>

class Context;
class DeviceQueue;
class InputHold;
class QCheckBox;
class QComboBox;
class QPushButton;
class ReportList;

// The three device choices of the port settings.
struct DeviceChoices {
    QString printer;
    QString drawer;
    QString display;
    bool operator==(const DeviceChoices&) const = default;
};
// A row of the port list (the port and "正常" or "無法使用") and one of the printer list (the
// name and its "連線" cell).
struct ListedPort {
    QString name;
    QString status;
};
struct ListedPrinter {
    QString name;
    QString online;
};

// The first refusal of the choices against the last scan: "連接埠衝突", "連接埠無法使用" or
// "印表機未連線"; empty when they may be stored.
QString DeviceChoiceRefusal(const DeviceChoices& choices, const QList<ListedPort>& ports,
                            const QList<ListedPrinter>& printers);

// The port settings (Form11): the invoice printer, the cash-drawer and customer-display ports and
// the serial printer's line check, chosen from what a scan of the machine finds.
class PortSettingsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PortSettingsDialog(Context& context, QWidget* parent = nullptr);
    ~PortSettingsDialog() override;

  private:
    void buildControls();
    void fillChoices(const QStringList& serialPorts, const QStringList& printers);
    DeviceChoices choices() const;
    // Command3: lists the ports and printers, refills the choices and shows the stored ones.
    void scan();
    void listPorts(QStringList* usable);
    void listPrinters(QStringList* names, QString* defaultName);
    // Command1: opens the selected port as the devices use it, for one second, the window's input
    // held meanwhile.
    void testPort();
    // Command2: checks and stores the choices.
    void confirm();
    QString selectedPort() const;

    Context& context_;
    QComboBox* printer_ = nullptr;       // Combo1
    QComboBox* drawer_ = nullptr;        // Combo2
    QComboBox* display_ = nullptr;       // Combo3
    QCheckBox* checkLine_ = nullptr;     // Check1
    QPushButton* testButton_ = nullptr;  // Command1
    ReportList* printers_ = nullptr;     // ListView7
    ReportList* ports_ = nullptr;        // ListView9
    // What the window opened with: confirmed unchanged, the settings file is not rewritten.
    DeviceChoices opened_;
    bool openedChecked_ = false;
    std::unique_ptr<InputHold> testHold_;
    // Last to be made, first to go: nothing reports back to a window being taken apart.
    std::unique_ptr<DeviceQueue> devices_;
};
