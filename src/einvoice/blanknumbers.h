#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "einvoice/messages.h"

class Db;

// Whether an e-invoice number never carried an issued invoice: blank, or voided before it was
// issued (an issued one keeps its random code). The platform must hear of it as unused.
bool IsUnusedEInvoiceNumber(const QString& status, const QString& randomCode);

// The unused numbers of the period's e-invoice boxes, one entry per track, runs collapsed.
// Throws DbError.
QList<BlankTrack> PeriodBlankTracks(Db& db, const QString& sellerBan, const QString& year,
                                    const QString& period);

// Writes one blank-numbers message per track into the upload client's folder. Gives the paths
// written; on a failure stops with the reason (the messages written before it stay, each whole).
QStringList WriteBlankMessages(const QList<BlankTrack>& tracks, const QString& uploadHome,
                               QString* error);
