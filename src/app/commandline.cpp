#include "app/commandline.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "common/messagebox.h"
#include "core/activitylog.h"
#include "core/settings.h"
#include "db/backup.h"
#include "db/database.h"

namespace {

const QString kUsage = QStringLiteral(
    "用法: Talvorn [--folder 資料夾] [--backup 檔案 | --restore 檔案]\n"
    "  --help            顯示這段說明\n"
    "  --folder 資料夾   帳冊與設定所在的資料夾\n"
    "  --backup 檔案     將帳冊資料庫備份到檔案 (檔案不可已存在)\n"
    "  --restore 檔案    以檔案還原帳冊資料庫, 目前的檔案保留為 .before-restore");

int Finish(int code, const QString& message) {
    QTextStream(code == 0 ? stdout : stderr) << message << Qt::endl;
    return code;
}

int Backup(const QString& file) {
    const QString target = QFileInfo(file).absoluteFilePath();
    if (const QString fault = CheckDatabase(ConnectionString()); !fault.isEmpty()) {
        return Finish(1, QStringLiteral("無法備份, 帳冊資料庫 ") +
                             QDir::toNativeSeparators(ConnectionString()) + QStringLiteral(": ") +
                             fault);
    }
    try {
        CopyDatabase(ConnectionString(), target);
    } catch (const DbError& error) {
        return Finish(1, QStringLiteral("無法備份: ") + error.message());
    }
    LogAction(QStringLiteral("備份帳冊到 ") + QDir::toNativeSeparators(target));
    return Finish(0, QStringLiteral("已備份帳冊到 ") + QDir::toNativeSeparators(target));
}

int Restore(const QString& file) {
    const QString source = QFileInfo(file).absoluteFilePath();
    if (const QString fault = CheckRestorable(source); !fault.isEmpty()) {
        return Finish(1, QStringLiteral("不能還原 ") + QDir::toNativeSeparators(source) +
                             QStringLiteral(": ") + fault);
    }
    const QString keepAs = ConnectionString() + QStringLiteral(".before-restore");
    const bool hadFile = QFileInfo::exists(ConnectionString());
    try {
        ReplaceDatabase(ConnectionString(), source, keepAs);
    } catch (const DbError& error) {
        return Finish(1, QStringLiteral("無法還原: ") + error.message());
    }
    LogAction(QStringLiteral("從 ") + QDir::toNativeSeparators(source) +
              QStringLiteral(" 還原帳冊"));
    QString done = QStringLiteral("已從 ") + QDir::toNativeSeparators(source) +
                   QStringLiteral(" 還原帳冊到 ") + QDir::toNativeSeparators(ConnectionString());
    if (hadFile) {
        done += QStringLiteral("\n原本的帳冊保留為 ") + QDir::toNativeSeparators(keepAs);
    }
    return Finish(0, done);
}

}  // namespace

QString UsageText() {
    return kUsage;
}

QStringList RawArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

StartOptions ParseStartOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption folder(QStringLiteral("folder"), {}, QStringLiteral("DIR"));
    const QCommandLineOption backup(QStringLiteral("backup"), {}, QStringLiteral("FILE"));
    const QCommandLineOption restore(QStringLiteral("restore"), {}, QStringLiteral("FILE"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({folder, backup, restore, help});
    StartOptions options;
    const bool parsed = parser.parse(arguments);
    options.help = parser.isSet(help);
    options.folder = parser.value(folder);
    options.backupFile = parser.value(backup);
    options.restoreFile = parser.value(restore);
    if (!parsed) {
        options.error = parser.errorText() + u'\n' + kUsage;
    } else if (!parser.positionalArguments().isEmpty()) {
        options.error = QStringLiteral("無法辨識的參數: ") +
                        parser.positionalArguments().join(u' ') + u'\n' + kUsage;
    } else if (parser.isSet(backup) && parser.isSet(restore)) {
        options.error = QStringLiteral("--backup 與 --restore 不能同時使用\n") + kUsage;
    } else if ((parser.isSet(folder) && options.folder.isEmpty()) ||
               (parser.isSet(backup) && options.backupFile.isEmpty()) ||
               (parser.isSet(restore) && options.restoreFile.isEmpty())) {
        options.error = QStringLiteral("參數後面需要資料夾或檔案名稱\n") + kUsage;
    }
    return options;
}

bool AcceptNewFolder(const QString& folder, bool commandLine) {
    const QString native = QDir::toNativeSeparators(folder);
    if (commandLine) {
        Finish(1, QStringLiteral("資料夾 ") + native +
                      QStringLiteral(" 不存在, 裡面沒有帳冊; 請確認資料夾名稱。"));
        return false;
    }
    return MessageBox::ask(nullptr,
                           QStringLiteral("資料夾 ") + native +
                               QStringLiteral(" 不存在, 裡面沒有帳冊。\n按「確定」建立這個資料夾, "
                                              "以空白的帳冊開始使用; 按「取消」結束程式, "
                                              "不建立任何檔案。"),
                           QStringLiteral("帳冊資料庫"), true);
}

int RunCommandLineAction(const StartOptions& options, bool programIsOpen) {
    if (programIsOpen) {
        return Finish(1,
                      QStringLiteral("程式正在使用資料夾 ") +
                          QDir::toNativeSeparators(QFileInfo(ConnectionString()).absolutePath()) +
                          QStringLiteral(", 請先結束程式再備份或還原。"));
    }
    try {
        for (const QString& line :
             TidyInterruptedCopies(ConnectionString(), DatabaseBackupFolder()))
            LogAction(line);
    } catch (const DbError& error) {
        return Finish(1, error.message());
    }
    return options.backupFile.isEmpty() ? Restore(options.restoreFile) : Backup(options.backupFile);
}
