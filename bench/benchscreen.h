#pragma once

class Context;
class InvoiceScreen;

// One invoice screen for the whole bench run, opened on the first number of the large
// database's open box, with stock at zero and below hidden; made on the first call, with the
// settings of the context given then.
InvoiceScreen& BenchScreen(Context& context);
