#pragma once

#include <QDeadlineTimer>
#include <QtTest>
#include <memory>
#include <optional>

#include "core/context.h"
#include "devices/devicequeue.h"
#include "issuing/gui/printasking.h"

// Runs one print to its end, the device queue reporting back meanwhile, and gives how it ended.
inline PrintResult IssueAndWait(Context& context, const InvoiceSnapshot& invoice, bool reprint,
                                bool checkBusinessNumber, DeviceQueue& devices) {
    const auto result = std::make_shared<std::optional<PrintResult>>();
    IssueInvoiceAsking(context, invoice, reprint, checkBusinessNumber, devices, nullptr,
                       [result](const PrintResult& end) { *result = end; });
    const QDeadlineTimer deadline(30000);
    while (!*result && !deadline.hasExpired()) QTest::qWait(10);
    if (!*result) QTest::qFail("the print did not end", __FILE__, __LINE__);
    return result->value_or(PrintResult{});
}
