#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Db;

// One row of the customer list: name, business number, running total, date of the last
// invoice, code (流水號), as texts.
struct CustomerRow {
    QString name, businessNumber, total, date, code;
    QStringList texts() const { return {name, businessNumber, total, date, code}; }
};

enum class CustomerField { Name, BusinessNumber };

// Customers whose name or business number contains the text, taken literally ("%", "_" and
// quotes are plain characters), in the table's order. Throws DbError.
QList<CustomerRow> SearchCustomers(Db& db, CustomerField field, const QString& text);

// The search's log line, in the form that field's search has.
QString CustomerSearchMessage(CustomerField field, const QString& text, qsizetype count);
// The log line for a customer picked from the list.
QString CustomerPickedMessage(const CustomerRow& row);

// Every customer's running total back to 0. Throws DbError.
void ResetCustomerTotals(Db& db);
