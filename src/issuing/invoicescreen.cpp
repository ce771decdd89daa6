/*
 * Sets up the invoice screen's widget with its object name.
 */
#include "issuing/invoicescreen.h"

InvoiceScreen::InvoiceScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
}
