#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#ifdef Q_OS_WIN
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <algorithm>
#endif

// The command-line tools the tests read results with (pdftotext, openssl, xmllint, zbarimg...).
// A Windows program under Wine can start a Linux one but never gets its output or its end, so
// there (TALVORN_WINE_TOOLS holds "host:port") the tool is run by the broker of
// scripts/windows-test.sh on the Linux side, which takes drive-letter paths in the arguments
// for the Linux paths of the same files.

struct ToolRun {
    bool finished = false;  // ended by itself within the time given
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool ok() const { return finished && exitCode == 0; }
};

namespace linuxtool {

inline ToolRun RunHere(const QString& program, const QStringList& arguments,
                       const QByteArray& input, int timeoutMs) {
    ToolRun run;
    QProcess process;
    process.start(program, arguments);
    if (!input.isEmpty()) process.write(input);
    process.closeWriteChannel();
    run.finished =
        process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (run.finished) run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

#ifdef Q_OS_WIN
// One request and one answer, each a line of JSON; the bytes go as base64.
inline ToolRun RunByBroker(const QByteArray& broker, const QString& program,
                           const QStringList& arguments, const QByteArray& input, int timeoutMs) {
    ToolRun run;
    const QList<QByteArray> hostPort = broker.split(':');
    QTcpSocket socket;
    socket.connectToHost(QString::fromLatin1(hostPort.value(0)), hostPort.value(1).toUShort());
    if (!socket.waitForConnected(10000)) {
        run.err = "tool broker not reachable at " + broker;
        return run;
    }
    const QJsonObject request{{"program", program},
                              {"arguments", QJsonArray::fromStringList(arguments)},
                              {"input", QString::fromLatin1(input.toBase64())},
                              {"timeoutMs", timeoutMs}};
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    // The broker ends the tool after timeoutMs; the answer may then still take a moment.
    const QDeadlineTimer deadline(timeoutMs + 30000);
    while (!socket.canReadLine() && socket.state() == QAbstractSocket::ConnectedState &&
           !deadline.hasExpired()) {
        socket.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)));
    }
    const QJsonObject answer = QJsonDocument::fromJson(socket.readLine()).object();
    if (answer.isEmpty()) {
        run.err = "no answer from the tool broker for " + program.toUtf8();
        return run;
    }
    run.finished = answer.value("finished").toBool();
    run.exitCode = answer.value("exitCode").toInt(-1);
    run.out = QByteArray::fromBase64(answer.value("out").toString().toLatin1());
    run.err = QByteArray::fromBase64(answer.value("err").toString().toLatin1());
    return run;
}
#endif

}  // namespace linuxtool

inline ToolRun RunTool(const QString& program, const QStringList& arguments,
                       const QByteArray& input = {}, int timeoutMs = 30000) {
#ifdef Q_OS_WIN
    if (const QByteArray broker = qgetenv("TALVORN_WINE_TOOLS"); !broker.isEmpty()) {
        return linuxtool::RunByBroker(broker, program, arguments, input, timeoutMs);
    }
#endif
    return linuxtool::RunHere(program, arguments, input, timeoutMs);
}
