/*
 * Turns the typed item boxes into one row for the items list, or into a refusal that names the box
 * at fault. PrepareInvoiceItem runs the checks first, because the steps after them convert the
 * texts to numbers without testing them again. It then nets the price and works out the amount
 * from that rounded net price, not from the typed one. Screen and books are left alone: the row
 * and the log lines go back to the caller.
 */
#include "issuing/itementry.h"

#include <cmath>

#include "common/cp950.h"
#include "common/numbers.h"

namespace {

// The first failing check's message and box, or an empty refusal when every check passes.
ScreenRefusal Refusal(const ItemEntry& e) {
    const auto refuse = [](const QString& words, ScreenBox box) {
        return ScreenRefusal{QStringLiteral("發票--增加項目") + words, box};
    };
    if (e.name.isEmpty()) return refuse(QStringLiteral("品名必須有值"), ScreenBox::ItemName);
    // Printed and backed up in code page 950: what it cannot hold would come out as "?".
    if (const QString refusal = UnprintableRefusal(QStringLiteral("品名"), e.name);
        !refusal.isEmpty()) {
        return refuse(refusal, ScreenBox::ItemName);
    }
    // The limit counts bytes of code page 950, where a Chinese character takes two, so seventeen
    // of them make 34.
    const int bytes = Cp950Length(e.name);
    if (bytes > kPrintedTextBytes) {
        return refuse(QStringLiteral("品名最大34字元(畫面上") + QString::number(bytes) +
                          QStringLiteral("字元)"),
                      ScreenBox::ItemName);
    }
    if (e.quantity.isEmpty()) return refuse(QStringLiteral("必須要有數量"), ScreenBox::Quantity);
    if (!IsSingleNumber(e.quantity)) {
        return refuse(QStringLiteral("數量只能輸入數字"), ScreenBox::Quantity);
    }
    // Tested as a float because the amount is calculated in floats: a quantity so small that it
    // becomes zero there is refused too.
    if (static_cast<float>(Val(e.quantity)) <= 0) {
        return refuse(QStringLiteral("數量必須大於零"), ScreenBox::Quantity);
    }
    if (e.price.isEmpty()) return refuse(QStringLiteral("必須要有單價"), ScreenBox::Price);
    if (!IsSingleNumber(e.price))
        return refuse(QStringLiteral("單價只能輸入數字"), ScreenBox::Price);
    if (e.cost.isEmpty()) return refuse(QStringLiteral("必須要有成本"), ScreenBox::Cost);
    if (!IsSingleNumber(e.cost)) return refuse(QStringLiteral("成本只能輸入數字"), ScreenBox::Cost);
    if (Val(e.cost) <= 0) return refuse(QStringLiteral("成本必須大於零"), ScreenBox::Cost);
    return {};
}

}  // namespace

float NetUnitPrice(float price, bool priceIncludesTax) {
    // The divisor is fixed at 1.05, whatever rate the screen shows.
    if (!priceIncludesTax) return price;
    // A typed 105 gives 100, and a typed 100 gives 95.24. The division is done in double and only
    // the rounded result goes back to float.
    return static_cast<float>(RoundHalfAway2(static_cast<double>(price) / 1.05));
}

float LineAmount(float quantity, float price, bool forceInteger) {
    const float product = quantity * price;
    // Rounded to cents first, even when a whole number is wanted: 3 x 95.24 gives 285.72, and 286
    // with forceInteger.
    const float amount = static_cast<float>(RoundHalfAway2(product));
    return forceInteger ? static_cast<float>(FloorHalf(amount)) : amount;
}

ItemAddition PrepareInvoiceItem(const ItemEntry& entry) {
    const ScreenRefusal refusal = Refusal(entry);
    // A refusal's message is also its one log line, and the missing row tells the caller that
    // nothing is to be added.
    if (!refusal.isEmpty()) return {std::nullopt, {refusal.message}, refusal.box};

    const auto quantity = static_cast<float>(Val(entry.quantity));
    const float price = NetUnitPrice(static_cast<float>(Val(entry.price)), entry.priceIncludesTax);
    const float amount = LineAmount(quantity, price, entry.forceInteger);

    ItemAddition addition;
    addition.row = InvoiceItemRow{entry.name, GeneralNumber(quantity), GeneralNumber(price),
                                  entry.cost, GeneralNumber(amount),   entry.code};
    addition.logLines << QStringLiteral("發票--增加項目(") + entry.name + u'=' + entry.quantity +
                             u'x' + entry.price + u')';
    // A warning only: the row is already filled in and is returned all the same. It compares the
    // price as typed, before any tax is taken out.
    if (Val(entry.price) < Val(entry.cost)) {
        addition.logLines << QStringLiteral("發票--售價低於成本");
    }
    return addition;
}

QString ItemDeletedMessage(const InvoiceItemRow& row) {
    return QStringLiteral("發票--刪除一項(") + row.name + u'=' + row.quantity + u'x' +
           row.unitPrice + u')';
}
