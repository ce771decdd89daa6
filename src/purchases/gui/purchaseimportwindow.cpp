/*
 * Runs two imports over the same folder, invoices and then allowances, logs what was taken or
 * refused and sums both up in one message.
 */
#include "purchases/gui/purchaseimportwindow.h"

#include <QDir>
#include <QStringList>

#include "common/gui/messagebox.h"
#include "core/context.h"
#include "einvoice/clientfolders.h"
#include "einvoice/einvoicesettings.h"
#include "purchases/purchaseimport.h"

void RunPurchaseImport(Context& context, QWidget* parent) {
    const QString folder = ClientVerifiedFolder(context.eInvoice());
    // The empty check is needed by itself, because QDir takes an empty path as the current
    // directory, which exists.
    if (folder.isEmpty() || !QDir(folder).exists()) {
        MessageBox::inform(parent,
                           QStringLiteral("找不到上傳程式的下載目錄, 請在電子發票設定選擇"));
        return;
    }
    const PurchaseImport invoices =
        ImportPurchaseInvoices(context.books(), folder, context.settings().MyBusinessNumber);
    // Runs second, when the invoices just imported are already in the books.
    const PurchaseImport allowances =
        ImportPurchaseAllowances(context.books(), folder, context.settings().MyBusinessNumber);
    for (const QString& line : invoices.taken + allowances.taken) {
        context.log().write(QStringLiteral("進貨--匯入電子發票 ") + line);
    }
    const QStringList refused = invoices.refused + allowances.refused;
    for (const QString& line : refused)
        context.log().write(QStringLiteral("進貨--電子發票沒有匯入 ") + line);
    // With 2 taken and 1 skipped the line reads 2 and 1; taken ones are also listed below it,
    // skipped ones only counted.
    QStringList lines{QStringLiteral("匯入%1張進項電子發票, %2張已在帳上")
                          .arg(invoices.taken.size())
                          .arg(invoices.skipped.size())};
    lines += invoices.taken;
    lines << QStringLiteral("匯入%1張進項折讓單, %2張已在帳上")
                 .arg(allowances.taken.size())
                 .arg(allowances.skipped.size());
    lines += allowances.taken;
    // The leading line break sets the refused lines apart with a blank line.
    if (!refused.isEmpty()) lines << QStringLiteral("\n沒有匯入:") << refused;
    MessageBox::inform(parent, lines.join(u'\n'));
}
