#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// The five words an invoice's status can be, in the order the status lists offer them.
const QStringList& InvoiceStatusWords();

// The small picture lists of invoices show for a status; any text that is not one of the five
// words gets a neutral grey picture, so an odd row stands out without looking like a real state.
QIcon InvoiceStatusIcon(const QString& status);
