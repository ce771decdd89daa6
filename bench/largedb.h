#pragma once

#include <QString>

// Builds the large database in the cache folder unless it is there already; gives its path.
QString BuildLargeDatabaseOnce(const QString& cacheFolder);

// The EAN-13 barcode of the large database's product number n (Taiwan's prefix 471).
QString ProductBarcode(int product);
