#pragma once

#include <QIcon>
#include <QString>

// The small list icon of an invoice status: its picture in the app folder (none when missing).
QIcon StatusIcon(const QString& status);
