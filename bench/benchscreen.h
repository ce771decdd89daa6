#pragma once

class Context;
class InvoiceScreen;

// The invoice screen of the context for the bench run, opened on the first number of the large
// database's open box, with stock at zero and below hidden; made on the first call for the
// context.
InvoiceScreen& BenchScreen(Context& context);
// Closes the context's screen, if one was made; before the context goes.
void CloseBenchScreen(const Context& context);
