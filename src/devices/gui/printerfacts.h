#pragma once

#include <QList>
#include <QString>

// What the port scan shows of one installed printer.
struct PrinterFacts {
    QString name;
    QString driver;
    // Horizontal "/" vertical dots per inch; empty when the printer does not say.
    QString resolution;
    // The port or device the printer prints to.
    QString port;
    // Stopped, or not accepting jobs: the printer works offline.
    bool offline = false;
    bool isDefault = false;
    // The paper size in the Windows printer numbering (9 is A4); 0 when it has none there.
    int paperCode = 0;
    bool landscape = false;
    bool monochrome = false;
};

// The installed printers in the order the system lists them. A fact the system does not give
// stays empty or false.
QList<PrinterFacts> ListPrinters();

// The text of a paper-size number; "未知" for a number outside the table.
QString PaperSizeText(int code);
QString OrientationText(bool landscape);
QString ColourText(bool monochrome);
