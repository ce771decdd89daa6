#pragma once

#include "core/systemprinter.h"

// The system's printers through Qt's print support (CUPS, or the Windows spooler).
class QtSystemPrinter final : public SystemPrinter {
  public:
    QStringList printerNames() const override;
    Outcome print(const PrintJob& job, const Paint& paint, QString* error) override;
};
