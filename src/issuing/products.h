#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Db;
struct Books;

// A product of the shop's list, as the texts of the product window. The price is the shelf
// price, tax included for a taxable product.
struct Product {
    QString serial;  // 流水號; empty for a product not stored yet
    QString code, barcode, name, price, taxType, cost;
    QString stock = {};  // read only: the quantity left in the stock rows of the same name
};

// The columns of a product CSV file, in their order.
QStringList ProductFileHeader();

// The first reason the product cannot be stored, in the operator's words; empty when it can.
// The stored list is not consulted (see SaveProduct).
QString ProductRefusal(const Product& product);

// Stores a new product (no serial) or changes the stored one; the code and the barcode each
// belong to one product only. Returns the refusal, empty when stored. Throws DbError.
QString SaveProduct(const Books& books, const Product& product);
// Deletes the product with the serial; one already gone deletes nothing. Throws DbError.
void DeleteProduct(const Books& books, const QString& serial);
// Products whose code, barcode or name holds the text (all for an empty text), by code, each
// with the stock left under its name.
// Throws DbError.
QList<Product> FindProducts(const Books& books, const QString& text);
// The product whose barcode or code is exactly the text, if any. Throws DbError.
std::optional<Product> ProductByCode(Db& db, const QString& text);
// Whether the shop keeps a product list at all. Throws DbError.
bool HasProducts(Db& db);

// What selling one piece of a product puts into the item-entry boxes.
struct ProductSale {
    QString name, price, cost;
    QString stockCode;      // 流水號 of the stock row it is sold from, "0" when none
    bool priceIncludesTax;  // a taxable shelf price, which the invoice states without tax
};
// The product's line, sold from its stock row of the same name: the oldest with goods left,
// else the newest. Throws DbError.
ProductSale SaleOfProduct(Db& db, const Product& product);

// The operator's sentence for a scanned code that names no product.
QString UnknownCodeMessage(const QString& code);
// The log line of a product sold by its code.
QString ProductScannedMessage(const Product& product);

// A product CSV file read whole: nothing is stored when any line is refused.
struct ProductImport {
    int added = 0, changed = 0;
    QStringList refusals;  // "第N行: reason", in line order
    QString failure;       // the file could not be read or stored
};
// Reads the file (UTF-8, with or without a byte-order mark, else code page 950); a product whose
// code is stored already is changed, others are added, all in one transaction.
ProductImport ImportProducts(const Books& books, const QString& path);
// Writes every product, UTF-8 with a byte-order mark; the reason when it cannot, else empty.
QString ExportProducts(const Books& books, const QString& path);
