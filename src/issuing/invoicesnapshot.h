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

// How the buyer keeps an e-invoice, as the screen's carrier, donation and proof boxes hold it.
struct InvoiceKeeping {
    QString carrierType;  // the message's type code, empty for none
    QString carrierId;
    QString donateCode;
    bool printProof = true;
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
    InvoiceKeeping keeping;               // CarrierType, CarrierId, DonateCode, PrintProof
    QString issueTime;                    // "HH:mm:ss" of the print, stored when it is recorded
};

// The control of the invoice screen that a refusal is about.
enum class ScreenBox {
    None,
    Printer,         // Text29, the printer read-out
    Reprint,         // Check1
    Header1,         // Text12
    Header2,         // Text13
    Header3,         // Text14
    CustomerName,    // Text15
    BusinessNumber,  // Text16
    ItemName,        // Text21
    Quantity,        // Text8
    Price,           // Text9
    Cost,            // Text28
    Items,           // ListView1
    Remark1,         // Text6
    Remark2,         // Text18
    Rate,            // Text2
    Date,            // Text17
    Last = Date,
};

// Why an action of the invoice screen was refused: its log line, empty when it was not, and the
// box at fault.
struct ScreenRefusal {
    QString message;
    ScreenBox box = ScreenBox::None;

    bool isEmpty() const { return message.isEmpty(); }
};
