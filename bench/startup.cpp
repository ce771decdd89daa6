#include "startup.h"

#include <xcb/xcb.h>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/cp950.h"
#include "core/program.h"

namespace {

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> Take(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

// The windows of the X display as the bench sees them: which belong to a process, and whether
// the process's main window (its caption, a normal window rather than a dialog) is mapped.
class Display {
  public:
    Display() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        pid_ = atom("_NET_WM_PID");
        name_ = atom("_NET_WM_NAME");
        utf8_ = atom("UTF8_STRING");
        type_ = atom("_NET_WM_WINDOW_TYPE");
        normal_ = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    }
    ~Display() { xcb_disconnect(connection_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool usable() const { return root_ != 0; }

    // The process's windows, at any depth (a window manager puts frames between).
    std::vector<xcb_window_t> windowsOf(qint64 process) {
        std::vector<xcb_window_t> found;
        collect(root_, process, found);
        return found;
    }

    bool mainWindowShown(qint64 process, const QString& caption) {
        for (xcb_window_t window : windowsOf(process)) {
            if (viewable(window) && isNormal(window) && title(window) == caption) return true;
        }
        return false;
    }

    // The titles of the process's mapped windows, to tell what showed instead.
    QStringList shownTitles(qint64 process) {
        QStringList titles;
        for (xcb_window_t window : windowsOf(process)) {
            if (viewable(window)) titles << title(window);
        }
        return titles;
    }

  private:
    xcb_atom_t atom(const char* name) {
        const auto reply = Take(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    Owned<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t name,
                                             xcb_atom_t type) {
        return Take(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, name, type, 0, 1024), nullptr));
    }

    void collect(xcb_window_t parent, qint64 process, std::vector<xcb_window_t>& found) {
        const auto tree =
            Take(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr));
        if (!tree) return;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const auto owner = property(children[i], pid_, XCB_ATOM_CARDINAL);
            if (owner && xcb_get_property_value_length(owner.get()) == 4) {
                if (*static_cast<const uint32_t*>(xcb_get_property_value(owner.get())) == process) {
                    found.push_back(children[i]);
                }
            } else {
                collect(children[i], process, found);
            }
        }
    }

    bool viewable(xcb_window_t window) {
        const auto attributes = Take(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    bool isNormal(xcb_window_t window) {
        const auto types = property(window, type_, XCB_ATOM_ATOM);
        if (!types) return false;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(types.get()));
        // The first type is the one meant; a dialog names the normal type as its fallback.
        return xcb_get_property_value_length(types.get()) >= int(sizeof(xcb_atom_t)) &&
               atoms[0] == normal_;
    }

    QString title(xcb_window_t window) {
        const auto text = property(window, name_, utf8_);
        if (!text) return {};
        return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(text.get())),
                                 xcb_get_property_value_length(text.get()));
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_atom_t pid_ = XCB_ATOM_NONE, name_ = XCB_ATOM_NONE, utf8_ = XCB_ATOM_NONE,
               type_ = XCB_ATOM_NONE, normal_ = XCB_ATOM_NONE;
};

double ResidentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// Ends the run and waits until the display holds no window of it, so that the next start meets
// neither its windows nor its processor time.
void EndRun(QProcess& run, Display& display) {
    const qint64 pid = run.processId();
    run.kill();
    run.waitForFinished();
    const QDeadlineTimer deadline(10000);
    while (pid > 0 && !display.windowsOf(pid).empty() && !deadline.hasExpired()) {
        QThread::msleep(5);
    }
}

}  // namespace

StartupFigures MeasureStartup(const QString& program, const QString& database) {
    StartupFigures figures;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        figures.error = QStringLiteral("no X display (run the bench under xvfb-run)");
        return figures;
    }
    if (!QFileInfo(program).isExecutable()) {
        figures.error = QStringLiteral("no program at ") + program;
        return figures;
    }
    // One connection for all the starts.
    static Display display;
    if (!display.usable()) {
        figures.error = QStringLiteral("cannot reach the X display");
        return figures;
    }
    QTemporaryDir folder;
    const QString base = QFileInfo(program).completeBaseName();
    QFile::copy(database, folder.filePath(base + QStringLiteral(".db")));
    // An ordinary day at the counter: the shop is set up, so no first-start guide opens.
    QFile settings(folder.filePath(base + QStringLiteral(".ini")));
    if (!settings.open(QIODevice::WriteOnly) ||
        settings.write(Cp950Encode(QStringLiteral("我的公司=好好商行\r\n我的統編=12345676\r\n"))) <
            0) {
        figures.error = QStringLiteral("cannot write the settings file");
        return figures;
    }
    settings.close();
    // Read once, as a warm cache on a quiet machine has it.
    QFile warm(folder.filePath(base + QStringLiteral(".db")));
    if (warm.open(QIODevice::ReadOnly)) {
        while (!warm.read(1 << 20).isEmpty()) {
        }
    }

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setProcessEnvironment(env);
    const QString caption = ProgramCaption();
    QElapsedTimer clock;
    clock.start();
    run.start(program, {QStringLiteral("--folder"), folder.path()});
    if (!run.waitForStarted()) {
        figures.error = QStringLiteral("the program did not start");
        return figures;
    }
    const qint64 pid = run.processId();
    const QDeadlineTimer deadline(30000);
    while (!display.mainWindowShown(pid, caption)) {
        if (deadline.hasExpired() || run.state() == QProcess::NotRunning) {
            figures.error = run.state() == QProcess::NotRunning
                                ? QStringLiteral(
                                      "the program ended (exit code %1) before its "
                                      "main window showed")
                                      .arg(run.exitCode())
                                : QStringLiteral("the main window did not show; shown instead: [") +
                                      display.shownTitles(pid).join(QStringLiteral("], [")) + u']';
            EndRun(run, display);
            return figures;
        }
        // Also the pause between looks; it notices the program's end.
        run.waitForFinished(1);
    }
    figures.startMs = clock.nsecsElapsed() / 1e6;
    // The start-up check and the day's first copy of the books run their course.
    QThread::sleep(3);
    figures.residentMb = ResidentMb(pid);
    EndRun(run, display);
    return figures;
}
