#include "fixture.h"

#include <QDir>
#include <QFile>

#include "common/cp950.h"
#include "common/messagebox.h"
#include "core/activitylog.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"

TestAppFolder::TestAppFolder(const QString& todayRoc) {
    const QString source = QStringLiteral(TALVORN_SOURCE_DIR "/assets/pictures");
    for (const QString& name : QDir(source).entryList(QDir::Files)) {
        QFile::copy(source + u'/' + name, path() + name);
    }
    for (const char* folder : {"log", "backup", "HTM", "ports", "help"}) {
        QDir(path()).mkdir(QString::fromLatin1(folder));
    }
    InitProgram(path(), QStringLiteral("Talvorn"), todayRoc);
    MessageBox::setTestMode(true);
    SetLogScreenSink({});
    LoadSettings();
    EnsureDatabase(ConnectionString());
}

TestAppFolder::~TestAppFolder() {
    SetLogScreenSink({});
}

QStringList TestAppFolder::readLines(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = Cp950Decode(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QStringList TestAppFolder::logLines() const {
    return readLines(LogFilePath());
}
