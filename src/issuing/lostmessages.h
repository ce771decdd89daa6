#pragma once

#include <QDate>
#include <QDateTime>

#include "einvoice/einvoicesettings.h"

class Context;

// At start, after the upload folder's repair: a message of an issued or voided e-invoice, an
// allowance or an allowance's void, of the current or the previous period, that no place of the
// upload client holds (any till's staging folder, the drop folder, the client's BAK and ERR) and
// whose final state the books did not keep (the client may have cleaned it away once answered), is
// written again from its rows into the drop folder, each logged once. The books are read before the
// folders: a row committed by then had its message staged before, so it is found in one of them,
// however far it moved meanwhile. A fault is logged and never stops the start.
// The context gives the books, the company, the till and the log.
void RebuildLostMessages(Context& context, const EInvoiceSettingsRecord& settings,
                         const QDateTime& now);
