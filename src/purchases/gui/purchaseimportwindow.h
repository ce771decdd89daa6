#pragma once

class Context;
class QWidget;

// The purchase window's import of the purchase e-invoices the upload client downloaded: stores
// those not in the books yet and tells the operator what it took, passed over and could not take.
void RunPurchaseImport(Context& context, QWidget* parent);
