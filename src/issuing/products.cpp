/*
 * Keeps the shop's product list in the table 商品 and turns a product into an invoice item. Single
 * saves and file imports both pass each product through ProductRefusal, which looks at the product
 * alone. Clashes with other products are then found by query in a save and by lookup tables in an
 * import. Either way the checks and writes share one transaction, and a refusal returns before
 * anything is written. Rows are read and bound by position, so the column lists, ProductOfRow and
 * StoredValues must keep the same order.
 */
#include "issuing/products.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include "common/barcode.h"
#include "common/controlchars.h"
#include "common/cp950.h"
#include "common/csv.h"
#include "common/numbers.h"
#include "common/textfile.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/schema.h"

namespace {

// Holds for the code and the barcode alike, counted in QString units, not in bytes.
constexpr int kMaxCodeLength = 20;

// The columns stand in the order of Product's fields, because ProductOfRow fills them by position.
const QString kSelect = QStringLiteral("SELECT 流水號,商品代碼,條碼,品名,售價,稅別,成本 FROM 商品");

Product ProductOfRow(const RowReader& row) {
    return {row.text(0), row.text(1), row.text(2), row.text(3),
            row.text(4), row.text(5), row.text(6)};
}

// The parameter what is the field's own word and opens the sentence. An empty text passes, which
// lets a product go without a barcode; ProductRefusal refuses an empty code itself.
QString CodeRefusal(const QString& what, const QString& code) {
    if (code.size() > kMaxCodeLength) {
        return what + QStringLiteral("最多") + QString::number(kMaxCodeLength) +
               QStringLiteral("個字");
    }
    // The comparison with trimmed() catches blanks at either end. Stored with the text, they could
    // keep the exact comparison in ProductByCode from finding the product.
    if (HasControlCharacters(code) || code != code.trimmed()) {
        return what + QStringLiteral("不能有空白或控制字元");
    }
    return {};
}

// The stored product other than `serial` that already holds the code or the barcode.
QString ClashRefusal(Db& db, const Product& product) {
    // A new product has no row of its own to leave out of the search, so 0 stands in for its
    // serial.
    const QString other = product.serial.isEmpty() ? QStringLiteral("0") : product.serial;
    {
        // The block ends this reader before the barcode query opens its own.
        RowReader row(db,
                      QStringLiteral("SELECT 品名 FROM 商品 WHERE 商品代碼 = ? AND 流水號 <> ?"),
                      {product.code, other.toLongLong()});
        if (row.next()) {
            return QStringLiteral("商品代碼") + product.code + QStringLiteral("已經用在") +
                   row.text(0);
        }
    }
    // Many products may lack a barcode, so an empty one is no clash.
    if (product.barcode.isEmpty()) return {};
    RowReader row(db, QStringLiteral("SELECT 品名 FROM 商品 WHERE 條碼 = ? AND 流水號 <> ?"),
                  {product.barcode, other.toLongLong()});
    if (!row.next()) return {};
    return QStringLiteral("條碼") + product.barcode + QStringLiteral("已經用在") + row.text(0);
}

// Bound to the INSERT and both full UPDATEs, so the order is that of their placeholders; an UPDATE
// appends the serial for its WHERE. Val turns price and cost into numbers, which relies on
// ProductRefusal having passed the product first.
QVariantList StoredValues(const Product& p) {
    return {p.code, p.barcode, p.name, Val(p.price), p.taxType, Val(p.cost)};
}

}  // namespace

// The same list names the columns of the INSERT, so a change to it changes the file format too.
QStringList ProductFileHeader() {
    return ProductColumns();
}

// The checks run in order and the first failure is returned, so an operator sees one reason at a
// time.
QString ProductRefusal(const Product& p) {
    if (p.code.isEmpty()) return QStringLiteral("商品代碼必須有值");
    if (QString refusal = CodeRefusal(QStringLiteral("商品代碼"), p.code); !refusal.isEmpty()) {
        return refusal;
    }
    if (QString refusal = CodeRefusal(QStringLiteral("條碼"), p.barcode); !refusal.isEmpty()) {
        return refusal;
    }
    // Only a wrong check digit refuses the barcode; whatever other kind is found is accepted.
    if (ClassifyBarcode(p.barcode) == BarcodeKind::BadCheckDigit) {
        return QStringLiteral("條碼") + p.barcode + QStringLiteral("的檢查碼不對");
    }
    if (p.name.isEmpty()) return QStringLiteral("品名必須有值");
    if (QString refusal = ControlCharacterRefusal(QStringLiteral("品名"), p.name);
        !refusal.isEmpty()) {
        return refusal;
    }
    if (QString refusal = UnprintableRefusal(QStringLiteral("品名"), p.name); !refusal.isEmpty()) {
        return refusal;
    }
    // Measured in code page 950, where a Chinese character takes two bytes: 17 of them make 34, 18
    // make 36. The message writes its limit out, so it has to change together with
    // kPrintedTextBytes.
    if (const int bytes = Cp950Length(p.name); bytes > kPrintedTextBytes) {
        return QStringLiteral("品名最大34字元(畫面上") + QString::number(bytes) +
               QStringLiteral("字元)");
    }
    // The form is checked before Val reads the text. A price of zero is allowed, unlike a cost of
    // zero.
    if (!IsSingleNumber(p.price)) return QStringLiteral("售價只能輸入數字");
    if (Val(p.price) < 0) return QStringLiteral("售價不能小於零");
    if (p.taxType != u"應稅" && p.taxType != u"零稅" && p.taxType != u"免稅") {
        return QStringLiteral("稅別只能是應稅、零稅或免稅");
    }
    // A line of an invoice needs a cost above zero; a product that has none could not be sold.
    if (!IsSingleNumber(p.cost)) return QStringLiteral("成本只能輸入數字");
    if (Val(p.cost) <= 0) return QStringLiteral("成本必須大於零");
    return {};
}

QString SaveProduct(const Books& books, const Product& product) {
    if (QString refusal = ProductRefusal(product); !refusal.isEmpty()) return refusal;
    Db db(books);
    Transaction transaction(db);
    if (QString clash = ClashRefusal(db, product); !clash.isEmpty()) return clash;
    QVariantList values = StoredValues(product);
    // An empty serial alone decides between adding and changing.
    if (product.serial.isEmpty()) {
        db.exec(QStringLiteral("INSERT INTO 商品 (%1) VALUES (%2)")
                    .arg(ColumnList(ProductColumns()), Placeholders(ProductColumns().size())),
                values);
    } else {
        values << product.serial.toLongLong();
        const int changed = db.change(QStringLiteral("UPDATE 商品 SET 商品代碼=?,條碼=?,品名=?,"
                                                     "售價=?,稅別=?,成本=? WHERE 流水號=?"),
                                      values);
        // No row has this serial any more, for instance because it was deleted while the product
        // was being edited. It is not added anew.
        if (changed == 0) return QStringLiteral("這個商品已經被刪除了");
    }
    transaction.commit();
    return {};
}

void DeleteProduct(const Books& books, const QString& serial) {
    Db db(books);
    db.exec(QStringLiteral("DELETE FROM 商品 WHERE 流水號 = ?"), {serial.toLongLong()});
}

QList<Product> FindProducts(const Books& books, const QString& text) {
    Db db(books);
    // The first seven columns are those ProductOfRow reads; the eighth is the stock. It is summed
    // by name, so two products of the same name show the same figure, and COALESCE gives 0 where
    // no stock row has the name.
    QString sql = QStringLiteral(
        "SELECT 流水號,商品代碼,條碼,品名,售價,稅別,成本,"
        "(SELECT COALESCE(SUM(s.數量), 0) FROM 留抵 AS s WHERE s.品名 = 商品.品名) FROM 商品");
    QVariantList values;
    if (!text.isEmpty()) {
        QStringList conditions;
        for (const QString& column :
             {QStringLiteral("商品代碼"), QStringLiteral("條碼"), QStringLiteral("品名")}) {
            // Each condition's values are appended in step with its SQL, so they meet their
            // placeholders in order.
            const BoundCondition condition =
                Contains(db.engine(), column, text, Wildcards::AsTyped);
            conditions << condition.sql;
            values += condition.values;
        }
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" OR "));
    }
    sql += QStringLiteral(" ORDER BY ") + DigitOrder(db.engine(), QStringLiteral("商品代碼"));
    RowReader rows(db, sql, values);
    QList<Product> products;
    while (rows.next()) {
        products << ProductOfRow(rows);
        products.last().stock = rows.text(7);
    }
    return products;
}

// Runs up to two exact searches and stops at the first hit. The product comes back with an empty
// stock, since kSelect does not read it.
std::optional<Product> ProductByCode(Db& db, const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    // The barcode first: a shop's own code may look like another product's barcode only by
    // mistake, and what the scanner reads is a barcode. The barcode's index holds only products
    // that have one; saying so lets SQLite seek in it.
    for (const QString& where : {QStringLiteral(" WHERE 條碼 = ? AND 條碼 <> ''"),
                                 QStringLiteral(" WHERE 商品代碼 = ?")}) {
        RowReader row(db, kSelect + where, {text});
        if (row.next()) return ProductOfRow(row);
    }
    return std::nullopt;
}

bool HasProducts(Db& db) {
    return db.exists(QStringLiteral("SELECT 1 FROM 商品 LIMIT 1"));
}

// The first query takes the earliest purchase date among rows with goods left, the lower serial on
// a tie. Only when none is left does the second take the highest serial, whatever its quantity.
// With rows 4 (none left), 6 (3 left) and 9 (5 left, bought later) it gives 6; once all are at
// zero it gives 9. Without any row the code stays "0", which TakeStock passes over.
ProductSale SaleOfProduct(Db& db, const Product& product) {
    QString stockCode = QStringLiteral("0");
    for (const QString& sql :
         {QStringLiteral("SELECT 流水號 FROM 留抵 WHERE 品名 = ? AND 數量 > 0 "
                         "ORDER BY 進貨日期, 流水號 LIMIT 1"),
          QStringLiteral("SELECT 流水號 FROM 留抵 WHERE 品名 = ? ORDER BY 流水號 DESC LIMIT 1")}) {
        RowReader row(db, sql, {product.name});
        if (row.next()) {
            stockCode = row.text(0);
            break;
        }
    }
    return {product.name, product.price, product.cost, stockCode, product.taxType == u"應稅"};
}

QString UnknownCodeMessage(const QString& code) {
    return QStringLiteral("商品--找不到條碼或代碼為") + code + QStringLiteral("的商品");
}

// Shows the barcode whenever the product has one, even if it was found by its code.
QString ProductScannedMessage(const Product& product) {
    return QStringLiteral("商品--掃描") + product.name +
           (product.barcode.isEmpty() ? QStringLiteral("(代碼") + product.code
                                      : QStringLiteral("(條碼") + product.barcode) +
           u')';
}

// Judges every line first and sorts the accepted products into added and changed; writing starts
// only when no line was refused. Database errors end up in failure instead of reaching the caller.
ProductImport ImportProducts(const Books& books, const QString& path) {
    ProductImport result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.failure = QStringLiteral("無法讀取檔案: ") + file.errorString();
        return result;
    }
    QList<CsvRecord> records = ReadCsv(DecodeTextFile(file.readAll()));
    // Only a first line equal to the header is dropped; any other is judged as a product.
    if (!records.isEmpty() && records.first().fields == ProductFileHeader()) records.removeFirst();
    try {
        Db db(books);
        Transaction transaction(db);
        // Both tables are keyed by case-folded text, so "ab1" in the file meets a stored "AB1".
        // This one leads from code to serial, the next from barcode to the folded code of its
        // product.
        QHash<QString, QString> serialOfCode;
        QHash<QString, QString> codeOfBarcode;
        {
            RowReader rows(db, QStringLiteral("SELECT 流水號,商品代碼,條碼 FROM 商品"));
            while (rows.next()) {
                serialOfCode.insert(rows.text(1).toCaseFolded(), rows.text(0));
                if (!rows.text(2).isEmpty()) {
                    codeOfBarcode.insert(rows.text(2).toCaseFolded(), rows.text(1).toCaseFolded());
                }
            }
        }
        QSet<QString> codesInFile;
        QList<Product> added, changed;
        for (const CsvRecord& record : records) {
            // Notes the reason and lets the loop go on, so one run reports all refused lines.
            const auto refuse = [&](const QString& reason) {
                result.refusals << QStringLiteral("第") + QString::number(record.line) +
                                       QStringLiteral("行: ") + reason;
            };
            if (record.fields.size() != ProductFileHeader().size()) {
                refuse(QStringLiteral("應有") + QString::number(ProductFileHeader().size()) +
                       QStringLiteral("欄, 這行有") + QString::number(record.fields.size()) +
                       QStringLiteral("欄"));
                continue;
            }
            const QStringList& f = record.fields;
            // The serial stays empty until the code has been looked up. Code and barcode lose
            // blanks at their ends here, while the other fields are taken as they stand.
            Product product{{}, f[0].trimmed(), f[1].trimmed(), f[2], f[3], f[4], f[5]};
            const QString code = product.code.toCaseFolded();
            const QString barcode = product.barcode.toCaseFolded();
            if (QString refusal = ProductRefusal(product); !refusal.isEmpty()) {
                refuse(refusal);
            } else if (codesInFile.contains(code)) {
                refuse(QStringLiteral("商品代碼") + product.code + QStringLiteral("重複"));
            } else if (!barcode.isEmpty() && codeOfBarcode.contains(barcode) &&
                       codeOfBarcode.value(barcode) != code) {
                refuse(QStringLiteral("條碼") + product.barcode +
                       QStringLiteral("已經用在別的商品"));
            } else {
                // Only accepted lines are entered, so a code whose first line was refused is not
                // called a duplicate on a later one.
                codesInFile.insert(code);
                if (!barcode.isEmpty()) codeOfBarcode.insert(barcode, code);
                // An unknown code gives an empty serial, which sends the product to added; a known
                // one sends it to changed.
                product.serial = serialOfCode.value(code);
                (product.serial.isEmpty() ? added : changed) << product;
            }
        }
        if (!result.refusals.isEmpty()) return result;
        RowInserter inserter(db, QStringLiteral("商品"), ProductColumns());
        for (const Product& product : added) inserter.add(StoredValues(product));
        inserter.finish();
        // A barcode moved between two products of the file must not clash half-way through.
        for (const Product& product : changed) {
            db.change(QStringLiteral("UPDATE 商品 SET 條碼 = '' WHERE 流水號 = ?"),
                      {product.serial.toLongLong()});
        }
        for (const Product& product : changed) {
            db.change(
                QStringLiteral("UPDATE 商品 SET 商品代碼=?,條碼=?,品名=?,售價=?,稅別=?,成本=? "
                               "WHERE 流水號=?"),
                StoredValues(product) << product.serial.toLongLong());
        }
        transaction.commit();
        // Counted after the commit, so a failed import reports zero for both.
        result.added = int(added.size());
        result.changed = int(changed.size());
    } catch (const DbError& error) {
        result.failure = error.message();
    }
    return result;
}

// The columns are in the order ImportProducts reads. The serial is left out because an import
// finds it by the code. The products are read before the file is touched, so a DbError, which
// passes to the caller, leaves an existing file as it was.
QString ExportProducts(const Books& books, const QString& path) {
    QList<QStringList> records{ProductFileHeader()};
    for (const Product& p : FindProducts(books, {})) {
        records << QStringList{p.code, p.barcode, p.name, p.price, p.taxType, p.cost};
    }
    QString error;
    if (!ReplaceFile(path, CsvFileBytes(records), &error)) return error;
    return {};
}
