#pragma once

#include <QString>

// Builds the large database in the cache folder unless it is there already; gives its path.
QString BuildLargeDatabaseOnce(const QString& cacheFolder);
