#pragma once

class InvoiceScreen;

// One invoice screen for the whole bench run, opened on the first number of the large
// database's open box, with stock at zero and below hidden.
InvoiceScreen& BenchScreen();
