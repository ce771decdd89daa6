#pragma once

#include <QString>
#include <functional>

class Context;
class Db;

// Invoice numbers are eight digits, so no box may run past this one.
constexpr long long kHighestInvoiceNumber = 99999999;
// The one box size offered: a box of blank invoices holds 250 numbers.
constexpr int kBoxSize = 250;

// One box of consecutive blank invoice numbers.
struct BlankBox {
    QString year;
    QString period;
    QString track;  // upper-cased
    long long first = 0;
    int count = kBoxSize;
    bool eInvoice = false;  // generated while e-invoices are on: its rows are marked
    // The till an e-invoice box is given to, whose alone its numbers are; empty: any till's.
    QString givenTo = {};
    // The till that makes the box, kept as the holder of an e-invoice box given to none.
    QString madeBy = {};

    // The eight-digit text of the i-th number of the box, counted from 0.
    QString number(int i) const;
    QString firstNumber() const { return number(0); }
    QString lastNumber() const { return number(count - 1); }
};

// The operator's message for typed values that cannot make a box, or empty text when they can.
// Checked in this order: year, track, first number, and whether the box stays within eight digits.
QString CheckBoxInput(const QString& year, const QString& track, const QString& firstNumber,
                      int count);

// The box of checked values; the track is stored upper-cased.
BlankBox MakeBlankBox(const QString& year, const QString& period, const QString& track,
                      const QString& firstNumber, int count, bool eInvoice = false);

// Whether a row of the same year, period and track already holds a number of the box.
bool BoxClashes(Db& db, const BlankBox& box);

// Inserts the blank rows of the box, all or none: a fault rolls the whole box back and throws
// DbError. False, with nothing written, when the box clashes, also with a box another till made
// at the same time (the unique key on the number refuses the second). progress gets each number
// just before its row is written.
bool GenerateBox(Db& db, const BlankBox& box,
                 const std::function<void(const QString& number)>& progress = {});

// The first number of a new box becomes the current invoice, saved at once. Empty, or why the
// settings could not be saved.
QString MakeBoxCurrent(Context& context, const BlankBox& box);
