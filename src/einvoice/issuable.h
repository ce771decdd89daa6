#pragma once

#include <QString>

class Db;

// Why an e-invoice number may not be issued now, in the operator's words; empty when it may.
// Throws DbError.
QString UnissuableNumberRefusal(Db& db, const QString& year, const QString& period,
                                const QString& track, const QString& number);
