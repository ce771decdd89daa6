#pragma once

#include <QList>
#include <QString>
#include <utility>

class Db;

// Changes the stock rows by the amounts, each pair a row's code and what it gains (less than 0 for
// what it loses), in one statement: one round trip to a server, however many lines. A row named
// twice changes by both; code 0 and amount 0 are passed over. With shippedOn the rows' shipping
// date becomes it. Throws DbError.
void ChangeStock(Db& db, const QList<std::pair<double, double>>& codeAndAmount,
                 const QString& shippedOn = {});
