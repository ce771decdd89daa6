/*
 * Turns downloaded purchase invoices (E0502) and allowances (E0503) into rows in the books.
 * ImportDownloaded goes through the files, ReadMessages finds the messages in each, and ReadOne
 * flattens a message into Leaves. PurchaseOf or AllowanceOf then makes these into store input or a
 * refusal. Items without a refusal reach a `take` function, which stores them and puts their label
 * under taken, skipped or refused. A refused file or item does not stop the ones after it.
 */
#include "purchases/purchaseimport.h"

#include <QDate>
#include <QMap>
#include <QXmlStreamReader>
#include <algorithm>

#include "common/cp950.h"
#include "common/roc.h"
#include "db/database.h"
#include "einvoice/clientfolders.h"

namespace {

// Same count as the slots in purchasestore.cpp, where PurchaseRefusal turns away a longer list as
// well; testing it here gives a message that suits an import.
constexpr int kItemSlots = 6;

// The names of the purchase invoice (E0502, MIG 4.0 and 4.1).
const QString kNamespacePrefix = QStringLiteral("urn:GEINV:eInvoiceMessage:E0502:");
const QString kRoot = QStringLiteral("InputInvoice");
const QString kAllowanceNamespacePrefix = QStringLiteral("urn:GEINV:eInvoiceMessage:E0503:");
const QString kAllowanceRoot = QStringLiteral("InputAllowance");

// The longest start of the text that fits in `bytes` bytes of code page 950.
QString CutToBytes(const QString& text, int bytes) {
    // The limit counts bytes, not characters: three Chinese characters take six bytes in code page
    // 950, so a limit of 5 leaves two of them.
    QString cut = text;
    while (Cp950Length(cut) > bytes) cut.chop(1);
    return cut;
}

// An unknown code still returns Taxable, so the caller has to look at `known` before relying on
// the kind.
TaxKind TaxKindOfCode(const QString& code, bool* known) {
    *known = code == u"1" || code == u"2" || code == u"3";
    return code == u"2" ? TaxKind::ZeroRated : code == u"3" ? TaxKind::Exempt : TaxKind::Taxable;
}

// One InputInvoice read into leaves ("Main/InvoiceNumber") and its item lines.
struct Leaves {
    // Keyed by the path below the message root, which is itself left out.
    QMap<QString, QString> fields;
    // One map for each Details/ProductItem, keyed by the bare element name, such as "Description".
    QList<QMap<QString, QString>> items;
    // Set by a Cancel or Void element directly below the message root.
    bool cancelled = false;
};

// Expects the reader to stand on the start element of the message root and leaves it on the
// matching end element, so the caller can go on to the next message. The root is never put on
// `path`, which is why an end element met with an empty path is the root's own.
Leaves ReadOne(QXmlStreamReader& reader) {
    Leaves leaves;
    QStringList path;
    QMap<QString, QString> item;
    // A parse error also ends the loop and returns what was read so far; ReadMessages drops such
    // leaves when it sees the error.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            path << reader.name().toString();
            // The size test limits this to direct children of the root; a deeper element of the
            // same name does not cancel the message.
            if (path.size() == 1 && (path.first() == u"Cancel" || path.first() == u"Void")) {
                leaves.cancelled = true;
            }
            // Without this, a value missing from one product line would be carried over from the
            // line before.
            if (path.join(u'/') == u"Details/ProductItem") item.clear();
        } else if (reader.isCharacters() && !reader.isWhitespace() && !path.isEmpty()) {
            // Three levels means a direct child of a product line, such as
            // Details/ProductItem/Quantity. Other text goes to `fields` under its full path.
            if (path.size() == 3 && path.at(1) == u"ProductItem") {
                // Appended because the reader may hand out the text of one element in several
                // pieces.
                item[path.last()] += reader.text().toString();
            } else {
                leaves.fields[path.join(u'/')] += reader.text().toString();
            }
        } else if (reader.isEndElement()) {
            if (path.isEmpty()) break;  // the end of InputInvoice
            // Has to come before removeLast, while the path still names the element that is
            // closing.
            if (path.join(u'/') == u"Details/ProductItem") leaves.items << item;
            path.removeLast();
        }
    }
    return leaves;
}

// Fills the entry window's input from the leaves and stops at the first refusal. The later fields
// then stay unfilled, which does no harm because ImportDownloaded does not pass on an item with a
// refusal.
ImportedPurchase PurchaseOf(const Leaves& leaves, const QString& buyerBan) {
    ImportedPurchase p;
    const QString number = leaves.fields.value(QStringLiteral("Main/InvoiceNumber")).trimmed();
    // A missing or impossible date gives an empty text here. PurchaseRefusal then turns the
    // invoice away, at the latest because a date without a dash has no five-character period.
    const QDate date =
        QDate::fromString(leaves.fields.value(QStringLiteral("Main/InvoiceDate")).trimmed(),
                          QStringLiteral("yyyyMMdd"));
    const QString sellerId = leaves.fields.value(QStringLiteral("Main/SellerId")).trimmed();
    const QString sellerName = leaves.fields.value(QStringLiteral("Main/SellerName")).trimmed();
    const QString buyer = leaves.fields.value(QStringLiteral("Main/BuyerId")).trimmed();
    PurchaseInput& in = p.input;
    // "AB12345678" splits into track "AB" and number "12345678".
    in.track = number.left(2).toUpper();
    in.number = number.mid(2);
    in.date = date.isValid() ? RocDate(date) : QString();
    in.supplierNumber = sellerId;
    // A name with characters outside code page 950 is replaced whole by the seller's number, so
    // the supplier's name alone does not keep the invoice out. A name that can be printed is only
    // cut to length.
    in.supplier = CutToBytes(Cp950Unencodable(sellerName).isEmpty() ? sellerName : sellerId,
                             kPrintedTextBytes);
    if (in.supplier.isEmpty()) in.supplier = sellerId;
    in.voucher = VoucherKind::EInvoice;
    // Set ahead of the first refusal so that each refusal can be listed with its invoice.
    p.label = number + u' ' + in.date + u' ' + in.supplier;
    if (buyer != buyerBan) {
        p.refusal = QStringLiteral("買方是統一編號 %1, 不是本店 (%2)").arg(buyer, buyerBan);
        return p;
    }
    if (leaves.cancelled) {
        p.refusal = QStringLiteral("這張發票已作廢或退回");
        return p;
    }
    if (leaves.items.size() > kItemSlots) {
        p.refusal =
            QStringLiteral("有%1個品項, 進項一筆最多六項, 請手動輸入").arg(leaves.items.size());
        return p;
    }
    bool known = false;
    in.kind =
        TaxKindOfCode(leaves.fields.value(QStringLiteral("Amount/TaxType")).trimmed(), &known);
    if (!known) {
        p.refusal = QStringLiteral("課稅別混合, 請手動輸入");
        return p;
    }
    in.rate = leaves.fields.value(QStringLiteral("Amount/TaxRate")).trimmed();
    in.untaxed = leaves.fields.value(QStringLiteral("Amount/SalesAmount")).trimmed();
    // The message has a separate sales amount for each tax kind; the one read above serves taxable
    // invoices and is replaced for the other two.
    if (in.kind == TaxKind::ZeroRated) {
        in.untaxed = leaves.fields.value(QStringLiteral("Amount/ZeroTaxSalesAmount")).trimmed();
    } else if (in.kind == TaxKind::Exempt) {
        in.untaxed = leaves.fields.value(QStringLiteral("Amount/FreeTaxSalesAmount")).trimmed();
    }
    in.tax = leaves.fields.value(QStringLiteral("Amount/TaxAmount")).trimmed();
    in.total = leaves.fields.value(QStringLiteral("Amount/TotalAmount")).trimmed();
    for (const QMap<QString, QString>& item : leaves.items) {
        const QString name = item.value(QStringLiteral("Description")).trimmed();
        // Unlike the supplier, a product name with characters outside the code page gets no
        // substitute: CheckPurchaseItem reports it and the invoice is refused.
        in.items.append({CutToBytes(name, kPrintedTextBytes),
                         item.value(QStringLiteral("Quantity")).trimmed(),
                         item.value(QStringLiteral("UnitPrice")).trimmed(),
                         item.value(QStringLiteral("Amount")).trimmed()});
    }
    // Applies the rules of the entry window, so a bad field is reported here before a store is
    // tried.
    p.refusal = PurchaseRefusal(in);
    return p;
}

// Reads the allowance and the one invoice it is made against. The date and amounts are not checked
// here; StorePurchaseAllowance does that, because the limits depend on the stored purchase.
ImportedAllowance AllowanceOf(const Leaves& leaves, const QString& buyerBan) {
    ImportedAllowance a;
    const QDate date =
        QDate::fromString(leaves.fields.value(QStringLiteral("Main/AllowanceDate")).trimmed(),
                          QStringLiteral("yyyyMMdd"));
    const QString seller = leaves.fields.value(QStringLiteral("Main/SellerName")).trimmed();
    const QString buyer = leaves.fields.value(QStringLiteral("Main/BuyerId")).trimmed();
    a.input.date = date.isValid() ? RocDate(date) : QString();
    // The seller's name serves only the label, so it is neither cut nor tested for the code page.
    a.label = leaves.fields.value(QStringLiteral("Main/AllowanceNumber")).trimmed() + u' ' +
              a.input.date + u' ' +
              (seller.isEmpty() ? leaves.fields.value(QStringLiteral("Main/SellerId")).trimmed()
                                : seller);
    if (buyer != buyerBan) {
        a.refusal = QStringLiteral("買方是統一編號 %1, 不是本店 (%2)").arg(buyer, buyerBan);
        return a;
    }
    if (leaves.cancelled) {
        a.refusal = QStringLiteral("這張折讓單已作廢");
        return a;
    }
    // The untaxed amount is the sum of the lines, which is right for one purchase only if the
    // lines name the same invoice. Lines of 300 and 200 on AB12345678 give 500; one line naming
    // another invoice makes two originals, and a message without lines makes none, both refused.
    QStringList originals;
    long long untaxed = 0;
    for (const QMap<QString, QString>& item : leaves.items) {
        const QString original = item.value(QStringLiteral("OriginalInvoiceNumber")).trimmed();
        if (!originals.contains(original)) originals << original;
        untaxed += item.value(QStringLiteral("Amount")).trimmed().toLongLong();
    }
    if (originals.size() != 1) {
        a.refusal = QStringLiteral("折讓單包含%1張發票, 請手動輸入").arg(originals.size());
        return a;
    }
    a.track = originals.first().left(2).toUpper();
    a.number = originals.first().mid(2);
    a.input.untaxed = QString::number(untaxed);
    a.input.tax = leaves.fields.value(QStringLiteral("Amount/TaxAmount")).trimmed();
    return a;
}

// The messages of one kind in a downloaded file (alone or in an InvoiceEnvelope), each made by
// `make` from its leaves; a damaged file, or one without any, gives one item with the refusal.
template <typename Item, typename Make>
QList<Item> ReadMessages(const QByteArray& xml, const QString& root, const QString& prefix,
                         const QString& none, Make make) {
    QXmlStreamReader reader(xml);
    QList<Item> items;
    while (!reader.atEnd()) {
        reader.readNext();
        // The namespace is compared by its start alone, so the version after the prefix does not
        // matter. Envelope elements do not match and are passed over.
        if (reader.isStartElement() && reader.name() == root &&
            reader.namespaceUri().startsWith(prefix)) {
            items << make(ReadOne(reader));
        }
    }
    // Complete messages read ahead of an error are dropped too, so nothing is taken from a damaged
    // file.
    if (!reader.hasError() && !items.isEmpty()) return items;
    Item refused;
    refused.refusal =
        reader.hasError()
            ? QStringLiteral("檔案損壞, 不是完整的XML (第%1行)").arg(reader.lineNumber())
            : none;
    return {refused};
}

// Every file below <verified>/<type>, at any depth, in name order: each item `read` finds in it
// is refused with its reason or handed to `take` with its label.
template <typename Read, typename Take>
PurchaseImport ImportDownloaded(const QString& verifiedFolder, const QString& type, Read read,
                                Take take) {
    PurchaseImport import;
    for (const DownloadedFile& file : ReadDownloadedFiles(verifiedFolder, type)) {
        const QString& name = file.name;
        // A file that could not be read becomes one refused line and the next file is tried.
        if (!file.error.isEmpty()) {
            import.refused << name + QStringLiteral(": ") + file.error;
            continue;
        }
        for (const auto& item : read(file.bytes)) {
            // The refusal that ReadMessages makes for a whole file has no label, so the file name
            // stands in.
            const QString label = item.label.isEmpty() ? name : item.label;
            if (!item.refusal.isEmpty()) {
                import.refused << label + QStringLiteral(": ") + item.refusal;
                continue;
            }
            // `take` must add the label to one of the lists in `import` itself; nothing is
            // recorded for it here.
            take(item, label, import);
        }
    }
    return import;
}

}  // namespace

QList<ImportedAllowance> ReadPurchaseAllowances(const QByteArray& xml, const QString& buyerBan) {
    return ReadMessages<ImportedAllowance>(
        xml, kAllowanceRoot, kAllowanceNamespacePrefix,
        QStringLiteral("這個檔案不是進項折讓單 (E0503)"),
        [&buyerBan](const Leaves& leaves) { return AllowanceOf(leaves, buyerBan); });
}

PurchaseImport ImportPurchaseAllowances(const Books& books, const QString& verifiedFolder,
                                        const QString& buyerBan) {
    const auto read = [&buyerBan](const QByteArray& xml) {
        return ReadPurchaseAllowances(xml, buyerBan);
    };
    // Finds the original purchase, passes over an allowance it already has, and stores the rest.
    // The lookup has its own catch, so a database error there refuses this one allowance and the
    // import goes on.
    const auto take = [&books](const ImportedAllowance& a, const QString& label,
                               PurchaseImport& import) {
        QString serial;
        bool known = false;
        try {
            Db db(books);
            // AllowanceOf puts the track in capitals, which is how StorePurchase keeps it.
            const QList<QStringList> found =
                TextRows(db, QStringLiteral("SELECT 流水號 FROM 進項 WHERE 字軌=? AND 發票八碼=?"),
                         {a.track, a.number}, 1);
            if (!found.isEmpty()) serial = found.first().first();
            const QList<PurchaseAllowanceRow> kept = serial.isEmpty()
                                                         ? QList<PurchaseAllowanceRow>()
                                                         : PurchaseAllowances(books, serial);
            // Amounts are compared as numbers, so "500" equals "500.0" however the database writes
            // them. A voided row has a status and does not count, so an allowance voided in the
            // books is taken again by the next import.
            known = std::any_of(kept.begin(), kept.end(), [&a](const auto& row) {
                return row.status.isEmpty() && row.date == a.input.date &&
                       row.untaxed.toDouble() == a.input.untaxed.toDouble() &&
                       row.tax.toDouble() == a.input.tax.toDouble();
            });
        } catch (const DbError& error) {
            import.refused << label + QStringLiteral(": ") + error.message();
            return;
        }
        if (serial.isEmpty()) {
            import.refused << label + QStringLiteral(": 帳上沒有原發票 ") + a.track + a.number;
            return;
        }
        if (known) {
            import.skipped << label;
            return;
        }
        // Repeats its own checks on the purchase as it stands now; refusals and database failures
        // both end up in the refused list with their message.
        const AllowanceStoreResult stored = StorePurchaseAllowance(books, serial, a.input);
        if (stored.outcome == AllowanceStoreOutcome::Stored) {
            import.taken << label;
        } else {
            import.refused << label + QStringLiteral(": ") + stored.message;
        }
    };
    return ImportDownloaded(verifiedFolder, QStringLiteral("E0503"), read, take);
}

QList<ImportedPurchase> ReadPurchaseInvoices(const QByteArray& xml, const QString& buyerBan) {
    return ReadMessages<ImportedPurchase>(
        xml, kRoot, kNamespacePrefix, QStringLiteral("這個檔案不是進項發票 (E0502)"),
        [&buyerBan](const Leaves& leaves) { return PurchaseOf(leaves, buyerBan); });
}

PurchaseImport ImportPurchaseInvoices(const Books& books, const QString& verifiedFolder,
                                      const QString& buyerBan) {
    const auto read = [&buyerBan](const QByteArray& xml) {
        return ReadPurchaseInvoices(xml, buyerBan);
    };
    const auto take = [&books](const ImportedPurchase& p, const QString& label,
                               PurchaseImport& import) {
        // A number already in the books comes back as Repeat and is listed as skipped, so the same
        // folder can be imported again.
        const StoreResult stored = StorePurchase(books, p.input);
        if (stored.outcome == StoreOutcome::Stored) {
            import.taken << label;
        } else if (stored.outcome == StoreOutcome::Repeat) {
            import.skipped << label;
        } else {
            import.refused << label + QStringLiteral(": ") + stored.message;
        }
    };
    return ImportDownloaded(verifiedFolder, QStringLiteral("E0502"), read, take);
}
