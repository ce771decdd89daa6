/*
 * Turns the program's arguments into StartOptions and carries out the actions served on the
 * terminal: backup, restore, a copy of the books and an upgrade of server tables. Parsing opens no
 * books and prints nothing; a fault comes back as text in the error field. RunCommandLineAction
 * picks one action, and each action ends through Finish, which prints the message and hands back
 * the exit code. A DbError is caught here and becomes exit code 1.
 */
#include "app/commandline.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include "common/gui/messagebox.h"
#include "core/books.h"
#include "core/context.h"
#include "core/settings.h"
#include "db/backup.h"
#include "db/copybooks.h"
#include "db/database.h"

namespace {

// Also appended to each error that ParseStartOptions reports, so a new option needs its line here.
const QString kUsage = QStringLiteral(
    "用法: Talvorn [--folder 資料夾] [--database 連線字串]\n"
    "              [--backup 檔案 | --restore 檔案 | --copy-books 來源 目標 |\n"
    "               --upgrade-books 連線字串]\n"
    "  --help                  顯示這段說明\n"
    "  --folder 資料夾         帳冊與設定所在的資料夾\n"
    "  --database 連線字串     使用資料庫伺服器上的帳冊 (libpq 連線字串, 如 \"service=shop\")\n"
    "  --backup 檔案           將帳冊資料庫備份到檔案 (檔案不可已存在)\n"
    "  --restore 檔案          以檔案還原帳冊資料庫, 目前的檔案保留為 .before-restore\n"
    "  --copy-books 來源 目標  將整份帳冊複製到空的帳冊 (各為資料庫檔案或連線字串)\n"
    "  --upgrade-books 連線字串 以帳冊擁有者的身分建立或補齊伺服器上的資料表");

// Returns the code it was given, so an action can print and leave in one statement. Standard
// output gets code 0 alone; a script can keep results and faults apart.
int Finish(int code, const QString& message) {
    QTextStream(code == 0 ? stdout : stderr) << message << Qt::endl;
    return code;
}

int Backup(Context& context, const QString& file) {
    const QString database = context.books().location;
    const QString target = QFileInfo(file).absoluteFilePath();
    // Checked before the copy, so a damaged database is not passed on as a good backup.
    if (const QString fault = CheckDatabase(database); !fault.isEmpty()) {
        return Finish(1, QStringLiteral("無法備份, 帳冊資料庫 ") +
                             QDir::toNativeSeparators(database) + QStringLiteral(": ") + fault);
    }
    try {
        CopyDatabase(database, target);
    } catch (const DbError& error) {
        return Finish(1, QStringLiteral("無法備份: ") + error.message());
    }
    // Written only after the copy succeeded; a failed backup is told on standard error alone.
    context.log().write(QStringLiteral("備份帳冊到 ") + QDir::toNativeSeparators(target));
    return Finish(0, QStringLiteral("已備份帳冊到 ") + QDir::toNativeSeparators(target));
}

int Restore(Context& context, const QString& file) {
    const QString database = context.books().location;
    const QString source = QFileInfo(file).absoluteFilePath();
    // The source is checked before the present database is moved, so an unfit file leaves the
    // books as they were.
    if (const QString fault = CheckRestorable(source); !fault.isEmpty()) {
        return Finish(1, QStringLiteral("不能還原 ") + QDir::toNativeSeparators(source) +
                             QStringLiteral(": ") + fault);
    }
    const QString keepAs = database + QStringLiteral(".before-restore");
    // Must be read before the replacement: afterwards a file stands there in either case, and the
    // closing message would name a kept file that never existed.
    const bool hadFile = QFileInfo::exists(database);
    try {
        ReplaceDatabase(database, source, keepAs);
    } catch (const DbError& error) {
        return Finish(1, QStringLiteral("無法還原: ") + error.message());
    }
    context.log().write(QStringLiteral("從 ") + QDir::toNativeSeparators(source) +
                        QStringLiteral(" 還原帳冊"));
    QString done = QStringLiteral("已從 ") + QDir::toNativeSeparators(source) +
                   QStringLiteral(" 還原帳冊到 ") + QDir::toNativeSeparators(database);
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
    // The program's own name stays in as the first entry, because QCommandLineParser::parse skips
    // that entry.
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

StartOptions ParseStartOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption folder(QStringLiteral("folder"), {}, QStringLiteral("DIR"));
    const QCommandLineOption backup(QStringLiteral("backup"), {}, QStringLiteral("FILE"));
    const QCommandLineOption restore(QStringLiteral("restore"), {}, QStringLiteral("FILE"));
    const QCommandLineOption database(QStringLiteral("database"), {}, QStringLiteral("CONNINFO"));
    const QCommandLineOption copy(QStringLiteral("copy-books"), {}, QStringLiteral("FROM"));
    const QCommandLineOption upgrade(QStringLiteral("upgrade-books"), {},
                                     QStringLiteral("CONNINFO"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({folder, backup, restore, database, copy, upgrade, help});
    StartOptions options;
    // parse, unlike process, neither prints nor ends the program on a fault. It returns false, and
    // the reason is put in error below.
    const bool parsed = parser.parse(arguments);
    options.help = parser.isSet(help);
    options.folder = parser.value(folder);
    options.database = parser.value(database);
    options.backupFile = parser.value(backup);
    options.restoreFile = parser.value(restore);
    options.copyFrom = parser.value(copy);
    options.upgradeBooks = parser.value(upgrade);
    // The copy's target is the one argument that stands on its own.
    QStringList positional = parser.positionalArguments();
    // Takes one word only. In "--copy-books a b c", a is the option's value, b becomes the target
    // and c is left over to be refused below. Without --copy-books every loose word is refused.
    if (parser.isSet(copy) && !positional.isEmpty()) options.copyTo = positional.takeFirst();
    // The first matching fault wins, so the later tests can count on a line that parsed and has no
    // loose words left.
    if (!parsed) {
        options.error = parser.errorText() + u'\n' + kUsage;
    } else if (!positional.isEmpty()) {
        // A word of a connection string that was not quoted ("--database host=db password=x")
        // or a URI is shown up to its "=" or "://" alone: what follows may be a password.
        static const QRegularExpression secretPart(QStringLiteral("(=|://).*$"));
        for (QString& argument : positional) argument.replace(secretPart, QStringLiteral("\\1…"));
        options.error = QStringLiteral("無法辨識的參數: ") + positional.join(u' ') + u'\n' + kUsage;
    } else if (parser.isSet(backup) && parser.isSet(restore)) {
        options.error = QStringLiteral("--backup 與 --restore 不能同時使用\n") + kUsage;
    } else if (parser.isSet(copy) && (parser.isSet(backup) || parser.isSet(restore))) {
        options.error =
            QStringLiteral("--copy-books 不能與 --backup 或 --restore 同時使用\n") + kUsage;
    } else if (parser.isSet(copy) && (options.copyFrom.isEmpty() || options.copyTo.isEmpty())) {
        // With "--copy-books a" alone, copyTo stayed empty and the line ends here.
        options.error = QStringLiteral("--copy-books 後面需要來源與目標兩個帳冊\n") + kUsage;
    } else if ((parser.isSet(folder) && options.folder.isEmpty()) ||
               (parser.isSet(database) && options.database.isEmpty()) ||
               (parser.isSet(backup) && options.backupFile.isEmpty()) ||
               (parser.isSet(restore) && options.restoreFile.isEmpty())) {
        // An option given as "--folder=" parses without error but has an empty value. Left alone,
        // it would look the same as an option that was not given, and the default would be used
        // silently.
        options.error = QStringLiteral("參數後面需要資料夾或檔案名稱\n") + kUsage;
    }
    return options;
}

bool AcceptNewFolder(const QString& folder, bool commandLine) {
    const QString native = QDir::toNativeSeparators(folder);
    if (commandLine) {
        // Used here for its printing alone; the caller learns of the refusal through false.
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

int CopyBooksAction(const QString& from, const QString& to) {
    BooksCopy copy;
    try {
        copy = CopyBooks(BooksAt(from), BooksAt(to));
    } catch (const DbError& error) {
        return Finish(1, QStringLiteral("無法複製帳冊: ") + error.message());
    }
    // The tallies are printed before they are judged, so the operator can see which figures
    // differ. A mismatch still ends with code 1, although the target has been written by then.
    QTextStream(stdout) << copy.report().join(u'\n') << Qt::endl;
    if (!copy.same())
        return Finish(1, QStringLiteral("複製後的筆數或金額合計不符, 請勿使用目標帳冊。"));
    return Finish(0, QStringLiteral("帳冊已複製, 筆數與金額合計相符。"));
}

int UpgradeBooksAction(const QString& conninfo) {
    try {
        EnsureDatabase(ServerBooksAt(conninfo));
    } catch (const DbError& error) {
        return Finish(1, error.message());
    }
    return Finish(0, QStringLiteral("帳冊的資料表已建立或補齊。"));
}

// Expects options that name an action, with --help and error already dealt with by the caller:
// whatever is not an upgrade, a copy or a backup is run as a restore.
int RunCommandLineAction(Context& context, const StartOptions& options, bool programIsOpen) {
    // An upgrade goes before a copy. Both name their books on the command line, so neither depends
    // on the context's books or on programIsOpen.
    if (!options.upgradeBooks.isEmpty()) return UpgradeBooksAction(options.upgradeBooks);
    if (!options.copyFrom.isEmpty()) return CopyBooksAction(options.copyFrom, options.copyTo);
    // Tested before location is used as a file path, which holds for file books only.
    if (context.books().engine == Engine::Server) return Finish(1, ServerBackupNote());
    const QString database = context.books().location;
    // Has to come before the tidying, which may finish or undo a copy that the open program is
    // still making.
    if (programIsOpen) {
        return Finish(1, QStringLiteral("程式正在使用資料夾 ") +
                             QDir::toNativeSeparators(QFileInfo(database).absolutePath()) +
                             QStringLiteral(", 請先結束程式再備份或還原。"));
    }
    try {
        // Settles what an earlier crash left before a new backup or restore starts; if that fails,
        // neither is tried.
        for (const QString& line : TidyInterruptedCopies(database, DatabaseBackupFolder()))
            context.log().write(line);
    } catch (const DbError& error) {
        return Finish(1, error.message());
    }
    return options.backupFile.isEmpty() ? Restore(context, options.restoreFile)
                                        : Backup(context, options.backupFile);
}
