// The port scan of the port settings, over sixteen ports of which three are pty pairs.
#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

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

PortSettingsDialog& Window() {
    static PortSettingsDialog* window = [] {
        LinkThreePtys();
        return new PortSettingsDialog(LegacyContext());
    }();
    return *window;
}

const BenchRegistrar portScan({
    900,
    QStringLiteral("port_scan"),
    [](Context&) { Window(); },
    [](Context&) { Window().findChild<QAbstractButton*>(QStringLiteral("Command3"))->click(); },
    21,
    {},
    0,
});

}  // namespace
