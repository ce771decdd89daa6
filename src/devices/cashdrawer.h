#pragma once

#include <QString>

class SerialLink;

// Opens the cash drawer on COM<portNumber> through the given link (the customer display's): fifty
// bytes 0x40 in one write, with 0.3 s pauses before, after and once the port is closed. False
// with the reason when the port cannot be opened or written.
bool OpenCashDrawer(SerialLink& link, int portNumber, QString* error);
