#pragma once

#include <QByteArray>
#include <QString>

class SerialLink;

// The customer pole display's three writes, in code page 950.
QByteArray DisplayClearBytes();
// CR LF, then the item name.
QByteArray DisplayItemBytes(const QString& itemName);
// CR LF, then the total right-aligned in a field of 20 characters ending with "元".
QByteArray DisplayTotalBytes(const QString& total);

// Shows the item name and the total on the display at COM<portNumber> through the given link,
// each step paced by 0.2 s pauses of the calling thread (the device thread). False with the reason
// when the port cannot be opened or written; the port is closed either way.
bool ShowOnCustomerDisplay(SerialLink& link, int portNumber, const QString& itemName,
                           const QString& total, QString* error);
