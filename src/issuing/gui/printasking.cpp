/*
 * Puts the operator's side of printing and voiding into message boxes, leaving the work and the
 * rules to IssueInvoice and CancelReasonRefusal.
 */
#include "issuing/gui/printasking.h"

#include <QInputDialog>

#include "common/gui/messagebox.h"
#include "einvoice/messages.h"

void IssueInvoiceAsking(Context& context, const InvoiceSnapshot& invoice, bool reprint,
                        bool checkBusinessNumber, DeviceQueue& devices, QWidget* parent,
                        PrintDone done) {
    // Both callbacks keep parent as a bare pointer, so the widget must still exist whenever
    // IssueInvoice calls them. done is moved into the second one and must not be used in this
    // function afterwards.
    IssueInvoice(
        context, invoice, reprint, checkBusinessNumber, devices,
        [parent] {
            return MessageBox::ask(parent, QStringLiteral("發票機未準備好,要繼續列印嗎?"),
                                   QStringLiteral("尚未連線"));
        },
        [parent, done = std::move(done)](const PrintResult& result) {
            if (!result.notice.isEmpty()) MessageBox::inform(parent, result.notice);
            // The result is passed on whether or not there was a notice.
            done(result);
        });
}

std::optional<QString> AskVoidReason(QWidget* parent, const QString& title) {
    QInputDialog prompt(parent);
    prompt.setWindowTitle(title);
    prompt.setLabelText(QStringLiteral("作廢原因 (1到20個字):"));
    prompt.setOkButtonText(QStringLiteral("確定"));
    prompt.setCancelButtonText(QStringLiteral("取消"));
    // A refused reason stays in the box to be corrected.
    while (prompt.exec() == QDialog::Accepted) {
        const QString refusal = CancelReasonRefusal(prompt.textValue());
        // The check sees the text as typed, while the caller gets it without blanks at the ends.
        // An empty optional therefore means cancelled, not an empty reason.
        if (refusal.isEmpty()) return prompt.textValue().trimmed();
        MessageBox::inform(parent, refusal);
    }
    return std::nullopt;
}
