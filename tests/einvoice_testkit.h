#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <optional>

#include "db/database.h"
#include "einvoice/allocations.h"
#include "einvoice/einvoicesettings.h"
#include "einvoice/messages.h"
#include "linuxtool.h"

namespace einvoicetest {

inline QString SchemaPath(const QString& name) {
    return QStringLiteral(TALVORN_SOURCE_DIR "/tests/einvoice/") + name;
}

// Runs a tool; gives its standard output, or fails the test when it does not end with 0.
inline QByteArray Run(const QString& program, const QStringList& arguments,
                      const QByteArray& input = {}) {
    const ToolRun run = RunTool(program, arguments, input);
    if (!run.ok()) {
        qWarning() << program << arguments << run.err;
        return QByteArray("<failed>");
    }
    return run.out;
}

// The message in canonical form without indentation, so that layout differences do not count.
inline QByteArray Canonical(const QByteArray& xml) {
    const QByteArray bare =
        Run(QStringLiteral("xmllint"), {QStringLiteral("--noblanks"), "-"}, xml);
    return Run(QStringLiteral("xmllint"), {QStringLiteral("--c14n"), "-"}, bare);
}

// Whether xmllint finds the message valid against our schema of its type.
inline bool Validates(const QByteArray& xml, const QString& schemaName) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("message.xml")));
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size()) return false;
    file.close();
    const ToolRun run =
        RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                            SchemaPath(schemaName), file.fileName()});
    if (!run.ok()) qWarning().noquote() << run.err;
    return run.ok();
}

// The example invoice of the message tables: two taxable items to a business buyer.
inline EInvoice ExampleInvoice() {
    EInvoice invoice;
    invoice.number = QStringLiteral("XY12345678");
    invoice.issued = QDateTime(QDate(2026, 3, 16), QTime(14, 5, 9));
    invoice.seller = {QStringLiteral("12345675"), QStringLiteral("範例商行有限公司"),
                      QStringLiteral("臺北市中正區範例路1號")};
    invoice.buyer = {QStringLiteral("87654322"), QStringLiteral("買方股份有限公司"), QString()};
    invoice.items = {{QStringLiteral("影印紙A4"), QStringLiteral("2"), QStringLiteral("1200"),
                      QStringLiteral("2400")},
                     {QStringLiteral("碳粉匣"), QStringLiteral("3"), QStringLiteral("333"),
                      QStringLiteral("999")}};
    invoice.taxRate = QStringLiteral("0.05");
    invoice.salesAmount = 3399;
    invoice.taxAmount = 170;
    invoice.totalAmount = 3569;
    invoice.randomCode = QStringLiteral("1234");
    return invoice;
}

// The codes zbarimg finds in an image, each with its kind ("QR-Code:..."), sorted; finding none
// is no fault.
inline QStringList DecodedCodes(const QImage& image) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("proof.png"));
    if (!image.save(path)) return {QStringLiteral("<not saved>")};
    const ToolRun zbar = RunTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), path});
    constexpr int kNothingFound = 4;
    if (!zbar.finished || (zbar.exitCode != 0 && zbar.exitCode != kNothingFound))
        return {QStringLiteral("<zbarimg failed>")};
    QStringList codes = QString::fromUtf8(zbar.out).split(u'\n', Qt::SkipEmptyParts);
    codes.sort();
    return codes;
}

// One column of the sales row with the number, as text.
inline QString Column(const Books& books, const QString& column, const QString& number) {
    Db db(books);
    QSqlQuery query =
        db.exec(QStringLiteral("SELECT %1 FROM 銷項 WHERE 發票八碼=?").arg(column), {number});
    return query.next() ? TextOf(query.value(0)) : QStringLiteral("<no row>");
}

inline const QString& DummyKey() {
    static const QString key = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    return key;
}

// Keeps an allocation of the shop 12345675 as an imported E0501 would; first and last must
// bound whole booklets of 50.
inline void Allocate(const Books& books, const QString& year, const QString& period,
                     const QString& track, const QString& first, const QString& last) {
    Db db(books);
    const QString refusal = StoreAllocations(
        db, {{QStringLiteral("12345675"), QStringLiteral("07"), year, period, track, first, last}},
        QStringLiteral("test"), QStringLiteral("115-12-01"));
    QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
}

// E-invoices on, messages into the upload home, proofs on the named printer.
inline EInvoiceSettingsRecord UploadSettings(const QString& uploadHome, const QString& printer) {
    EInvoiceSettingsRecord s;
    s.Enabled = QStringLiteral("1");
    s.UploadFolder = uploadHome;
    s.QrKey = DummyKey();
    s.ProofPrinter = printer;
    return s;
}

// Answers the text prompts that open, in turn, as the operator would: types the text and presses
// OK, or presses Cancel for none. Keeps the text each prompt opened with.
class PromptAnswers {
  public:
    explicit PromptAnswers(QList<std::optional<QString>> answers) : answers_(std::move(answers)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start(10);
    }
    QStringList openedWith;
    QStringList buttonTexts;  // of the last prompt
    int unanswered = 0;       // prompts beyond the answers given, cancelled
    bool allUsed() const { return answers_.isEmpty(); }

  private:
    void answer() {
        auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!prompt || !prompt->isVisible()) return;
        auto* buttons = prompt->findChild<QDialogButtonBox*>();
        if (answers_.isEmpty()) {
            ++unanswered;
            buttons->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        auto* box = prompt->findChild<QLineEdit*>();
        openedWith << box->text();
        buttonTexts.clear();
        for (QAbstractButton* b : buttons->buttons()) buttonTexts << b->text();
        const std::optional<QString> next = answers_.takeFirst();
        if (!next) {
            buttons->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        // Chinese comes from the input method, committed as a whole.
        QInputMethodEvent typed;
        typed.setCommitString(*next);
        QApplication::sendEvent(box, &typed);
        buttons->button(QDialogButtonBox::Ok)->click();
    }
    QList<std::optional<QString>> answers_;
    QTimer timer_;
};

}  // namespace einvoicetest
