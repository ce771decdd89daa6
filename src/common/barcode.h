#pragma once

#include <QString>

// What a product's barcode is: EAN-13, EAN-8 and UPC-A carry a check digit in their last place;
// any other text is a shop's own code, taken as it stands.
enum class BarcodeKind { Retail, BadCheckDigit, ShopCode };
BarcodeKind ClassifyBarcode(const QString& code);
