#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;

// Where the drawing of a job starts on its page.
enum class PageOrigin {
    // At the paper's corner: the page is the paper, without margins.
    Paper,
    // At the printable area's corner, as near the paper's edge as the printer allows. A printer
    // that refuses the page size keeps its own paper.
    Printable,
};

// One job of one page.
struct PrintJob {
    QString printer;   // the system printer's name; empty for the system's default printer
    QString document;  // the job's title in the printer's queue
    QSizeF pageMm;     // the page's width and height in millimetres
    PageOrigin origin = PageOrigin::Paper;
};

// The printers of the system, as the operations reach them: the windows' side provides the real
// ones (the operations need no print module of their own).
class SystemPrinter {
  public:
    // Draws the page at the device's resolution; false with the reason when it cannot.
    using Paint = std::function<bool(QPainter& painter, double dotsPerInch, QString* error)>;
    enum class Outcome { Printed, NoPrinter, Failed };

    virtual ~SystemPrinter() = default;
    // The names of the printers there are.
    virtual QStringList printerNames() const = 0;
    // One job. NoPrinter when the named printer, or for an empty name a default one, is not
    // there; Failed with the reason: the printer's name and what went wrong, or the painting's.
    virtual Outcome print(const PrintJob& job, const Paint& paint, QString* error) = 0;
};

// No printers at all: what a program without the windows' side has.
class NoSystemPrinter final : public SystemPrinter {
  public:
    QStringList printerNames() const override { return {}; }
    Outcome print(const PrintJob&, const Paint&, QString*) override { return Outcome::NoPrinter; }
};
