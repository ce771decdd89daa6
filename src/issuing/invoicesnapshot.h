#pragma once

#include <QList>
#include <QString>

// One row of the invoice screen's items list, as the texts it shows.
struct InvoiceItemRow {
    QString name;
    QString quantity;
    QString unitPrice;
    QString unitCost;
    QString subtotal;
    QString code = QStringLiteral("0");  // 流水號 of the stock row, "0" when typed
};

// What the invoice screen shows, read from its controls when an operation needs it.
struct InvoiceSnapshot {
    QString year, period, track, number;  // Text30, Text31, Text23, Text24
    QString date;                         // Text17
    QString header1, header2, header3;    // Text12, Text13, Text14
    QString customerName;                 // Text15
    QString businessNumber;               // Text16
    QString customerCode;                 // Text25
    QList<InvoiceItemRow> items;          // ListView1 in list order
    QString remark1, remark2;             // Text6, Text18
    QString untaxed, tax, total;          // Text3, Text4, Text5
    QString rate;                         // Text2
    QString taxType;                      // Combo1
    QString status;                       // Text32
    QString randomCode;                   // an e-invoice's random code, stored when it is recorded
    QString issueTime;                    // "HH:mm:ss" of the print, stored when it is recorded
};
