/*
 * Supplies one fixed invoice for tests, with totals computed from the chosen items, so that
 * expected amounts can be worked out by hand.
 */
#pragma once

#include <cmath>

#include "issuing/invoicesnapshot.h"

// A blank invoice on the test app folder's default current number (115 11-12 WW12345678) with
// the first itemCount of six typed items and the totals the screen would show at rate 0.05.
inline InvoiceSnapshot SampleInvoice(int itemCount = 1) {
    static const QList<InvoiceItemRow> kItems{
        {QStringLiteral("紙杯"), "2", "150", "100", "300", "0"},
        {QStringLiteral("馬克杯"), "1", "250", "180", "250", "0"},
        {QStringLiteral("保溫杯"), "3", "400", "300", "1200", "0"},
        {QStringLiteral("原子筆"), "10", "12", "8", "120", "0"},
        {QStringLiteral("筆記本"), "5", "30", "20", "150", "0"},
        {QStringLiteral("影印紙"), "1", "95.5", "80", "95.5", "0"},
    };
    InvoiceSnapshot invoice;
    invoice.year = "115";
    invoice.period = "11-12";
    invoice.track = "WW";
    invoice.number = "12345678";
    invoice.date = "115-12-15";
    invoice.header1 = QStringLiteral("好好商行");
    invoice.header2 = QStringLiteral("台北市中山路1號");
    invoice.header3 = QStringLiteral("電話 02-1234567");
    invoice.customerName = QStringLiteral("大華公司");
    invoice.businessNumber = "12345676";
    invoice.customerCode = "0";
    // A count above six gives the six items, since mid stops at the end of the list.
    invoice.items = kItems.mid(0, itemCount);
    invoice.remark1 = QStringLiteral("謝謝惠顧");
    invoice.remark2 = "";
    double sum = 0;
    for (const InvoiceItemRow& item : invoice.items) sum += item.subtotal.toDouble();
    // Halves round up, and the tax comes from the unrounded sum. Two items give 300 + 250 = 550,
    // tax 27.5 becomes 28, total 578. Six items give 2115.5: untaxed 2116, tax 105.775 becomes
    // 106, total 2222.
    const double untaxed = std::floor(sum + 0.5);
    const double tax = std::floor(sum * 0.05 + 0.5);
    invoice.untaxed = QString::number(untaxed);
    invoice.tax = QString::number(tax);
    invoice.total = QString::number(untaxed + tax);
    invoice.rate = "0.05";
    invoice.taxType = QStringLiteral("應稅");
    invoice.status = QStringLiteral("空白");
    return invoice;
}
