// The port scan of the port settings, over sixteen ports of which three are pty pairs.
#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <map>
#include <memory>

#include "bench.h"
#include "core/context.h"
#include "core/program.h"
#include "devices/gui/portsettings.h"

namespace {

// The socat processes behind the pty pairs, ended before the application goes.
class PtyPairs : public QObject {
  public:
    using QObject::QObject;
    ~PtyPairs() override {
        for (QProcess* socat : findChildren<QProcess*>()) {
            socat->kill();
            socat->waitForFinished(3000);
        }
    }
};

// Links ports/COM1 to COM3 of the app folder to pty pairs.
void LinkThreePtys() {
    QDir(AppFolder()).mkpath(QStringLiteral("ports"));
    auto* pairs = new PtyPairs(qApp);
    for (int n = 1; n <= 3; ++n) {
        const QString link = AppFolder() + QStringLiteral("ports/COM%1").arg(n);
        auto* socat = new QProcess(pairs);
        socat->start(QStringLiteral("socat"),
                     {QStringLiteral("pty,raw,echo=0,link=") + link,
                      QStringLiteral("pty,raw,echo=0,link=") + link + QStringLiteral(".peer")});
        const QDeadlineTimer deadline(5000);
        while (!QFileInfo::exists(link) && !deadline.hasExpired()) QThread::msleep(20);
    }
}

// One window per context the bench runs on, made once: the ports are linked before the first.
PortSettingsDialog& Window(Context& context) {
    static std::map<Context*, std::unique_ptr<PortSettingsDialog>> windows;
    if (windows.empty()) LinkThreePtys();
    std::unique_ptr<PortSettingsDialog>& window = windows[&context];
    if (!window) {
        window = std::make_unique<PortSettingsDialog>(context);
        QObject::connect(&context, &QObject::destroyed, [key = &context] { windows.erase(key); });
    }
    return *window;
}

const BenchRegistrar portScan({
    900,
    QStringLiteral("port_scan"),
    [](Context& context) { Window(context); },
    [](Context& context) {
        Window(context).findChild<QAbstractButton*>(QStringLiteral("Command3"))->click();
    },
    21,
    {},
    0,
});

}  // namespace
