/*
 * Keeps the folder, base name and day of this run in one static record that InitProgram fills. It
 * has to run before paths are built from these values: until then the folder and the day are
 * empty.
 */
#include "core/program.h"

#include "common/roc.h"

namespace {
struct ProgramValues {
    QString appFolder;
    QString exeBaseName = QStringLiteral("Talvorn");
    QString todayRoc;
};

// A function-local static is built at its first use, so calls from other static initializers find
// it ready.
ProgramValues& values() {
    static ProgramValues v;
    return v;
}
}  // namespace

const QString& AppFolder() {
    return values().appFolder;
}
const QString& ExeBaseName() {
    return values().exeBaseName;
}
const QString& TodayRoc() {
    return values().todayRoc;
}

QDateTime ProgramNow() {
    // Falls back to the clock's date when the stored text is empty or no real ROC date.
    const std::optional<QDate> today = RealRocDate(TodayRoc());
    return QDateTime(today.value_or(QDate::currentDate()), QTime::currentTime());
}

void InitProgram(const QString& appFolder, const QString& exeBaseName, const QString& todayRoc) {
    // The icons live in the static core library; this keeps the linker from dropping them.
    Q_INIT_RESOURCE(icons);
    // Paths are made by plain joining, so the slash is ensured here: "C:/shop" becomes "C:/shop/".
    values().appFolder = appFolder.endsWith(QLatin1Char('/')) ? appFolder : appFolder + u'/';
    values().exeBaseName = exeBaseName;
    values().todayRoc = todayRoc;
}

QString VersionText() {
    return QStringLiteral("%1.%2%3")
        .arg(TALVORN_VERSION_MAJOR)
        .arg(TALVORN_VERSION_MINOR)
        .arg(TALVORN_VERSION_REVISION);
}

QString ProgramCaption() {
    return ExeBaseName() + QStringLiteral(" v") + VersionText();
}
