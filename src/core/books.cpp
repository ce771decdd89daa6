/*
 * Turns a file path or a PostgreSQL connection text into a Books value, without connecting to
 * anything. BooksAt picks the kind; for a server, libpq parses the text, and one pass over its
 * options gathers the label, the rebuilt connection text and the names of secret options. A text
 * that libpq cannot read, or that carries a secret, ends in a DbError whose message masks or omits
 * the values.
 */
#include "core/books.h"

#include <libpq-fe.h>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/dberror.h"

namespace {

// A value as libpq reads it inside single quotes.
QString Quoted(const QString& value) {
    QString escaped = value;
    // Backslashes are doubled first; in the other order, those put before the quotes would be
    // doubled too and the value would end early. The value it's becomes 'it\'s'.
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + escaped + u'\'';
}

// libpq's reason for a text it cannot read quotes the part it stopped at, which may be a value, a
// password even: only libpq's own keywords and single marks ("=", "]") are left standing.
QString WithoutValues(const QString& reason) {
    QStringList keywords;
    // This is null when memory runs out; the keyword list then stays empty and only single marks
    // are left readable.
    PQconninfoOption* defaults = PQconndefaults();
    for (const PQconninfoOption* o = defaults; o && o->keyword; ++o) {
        keywords << QString::fromUtf8(o->keyword);
    }
    PQconninfoFree(defaults);
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    QString shown;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& m : quoted.globalMatch(reason)) {
        const QString text = m.captured(1);
        // In a reason such as: missing "=" after "abc123", the mark stays and the word becomes
        // "…".
        const bool safe =
            keywords.contains(text) || (text.size() == 1 && !text.front().isLetterOrNumber());
        shown += reason.mid(from, m.capturedStart() - from) +
                 (safe ? m.captured() : QStringLiteral("\"…\""));
        from = m.capturedEnd();
    }
    return shown + reason.mid(from);
}

}  // namespace

Books FileBooks(const QString& path) {
    return {Engine::File, path, {}, {}, {}, {}, nullptr};
}

QString BooksLabel(const Books& books) {
    return books.engine == Engine::File ? QFileInfo(books.location).fileName() : books.server;
}

Books ServerBooksAt(const QString& conninfo) {
    char* failure = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &failure);
    if (!options) {
        // The reason is copied before libpq's buffer is freed. The buffer pointer can be null when
        // memory ran out.
        const QString reason = failure ? QString::fromUtf8(failure).trimmed() : QString();
        PQfreemem(failure);
        throw DbError(QStringLiteral("資料庫連線字串無法辨識: ") + WithoutValues(reason));
    }
    QStringList keywords;
    QStringList secrets;
    QString host;
    QString dbname;
    QString service;
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        // PQconninfoParse fills in no defaults, so a null value means the text did not set this
        // option.
        if (!o->val) continue;
        const QString keyword = QString::fromUtf8(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        // libpq marks the options that must not be shown (password, sslpassword, ...) with "*".
        if (o->dispchar && o->dispchar[0] == '*') secrets << keyword + u'=';
        if (keyword == QLatin1String("host")) host = value;
        if (keyword == QLatin1String("dbname")) dbname = value;
        if (keyword == QLatin1String("service")) service = value;
        keywords << keyword + u'=' + Quoted(value);
    }
    // What is needed has been copied into Qt strings by now, so the options are freed before the
    // throw below can leave the function.
    PQconninfoFree(options);
    if (!secrets.isEmpty()) {
        throw DbError(QStringLiteral("資料庫連線字串不可含有密碼 (") +
                      secrets.join(QStringLiteral("、")) +
                      QStringLiteral("), 請將密碼放在 ~/.pgpass (或 PGPASSFILE 指定的檔案) "
                                     "或 pg_service.conf, 連線字串只寫主機與資料庫名稱。"));
    }
    // With host a and dbname b the label is a/b, and without a host localhost/b. With no dbname it
    // is service=x if a service is named, else the host alone.
    QString server = (host.isEmpty() ? QStringLiteral("localhost") : host) + u'/' + dbname;
    if (dbname.isEmpty()) server = service.isEmpty() ? host : QStringLiteral("service=") + service;
    return {Engine::Server, conninfo, keywords.join(u' '), server, {}, {}, nullptr};
}

Books BooksAt(const QString& fileOrConnInfo) {
    // A keyword text such as "dbname=b" has no prefix to know it by, so an equals sign anywhere
    // decides; a file path that holds one is read as connection text too.
    const bool conninfo = fileOrConnInfo.startsWith(QLatin1String("postgresql://")) ||
                          fileOrConnInfo.startsWith(QLatin1String("postgres://")) ||
                          fileOrConnInfo.contains(u'=');
    return conninfo ? ServerBooksAt(fileOrConnInfo) : FileBooks(fileOrConnInfo);
}

QString ServerBackupNote() {
    return QStringLiteral(
        "帳冊在資料庫伺服器上, 備份與還原由伺服器負責 (pg_dump), 本機不做帳冊備份與檢查。");
}
