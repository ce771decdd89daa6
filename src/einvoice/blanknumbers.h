#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "einvoice/messages.h"

class Db;

// The unused numbers of the period's e-invoice boxes, one entry per track, runs collapsed.
// Throws DbError.
QList<BlankTrack> PeriodBlankTracks(Db& db, const QString& sellerBan, const QString& year,
                                    const QString& period);

// Writes one blank-numbers message per track into the upload client's folder. Gives the paths
// written; on a failure stops with the reason (the messages written before it stay, each whole).
QStringList WriteBlankMessages(const QList<BlankTrack>& tracks, const QString& uploadHome,
                               QString* error);
