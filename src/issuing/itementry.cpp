#include "issuing/itementry.h"

#include <cmath>

#include "common/cp950.h"
#include "common/numbers.h"

namespace {

constexpr int kMaxNameBytes = 34;

// The first failing check's message, or empty text when every check passes.
QString Refusal(const ItemEntry& e) {
    if (e.name.isEmpty()) return QStringLiteral("發票--增加項目品名必須有值");
    // Printed and backed up in code page 950: what it cannot hold would come out as "?".
    if (const QString refusal = UnprintableRefusal(QStringLiteral("品名"), e.name);
        !refusal.isEmpty()) {
        return QStringLiteral("發票--增加項目") + refusal;
    }
    const int bytes = Cp950Length(e.name);
    if (bytes > kMaxNameBytes) {
        return QStringLiteral("發票--增加項目品名最大34字元(畫面上") + QString::number(bytes) +
               QStringLiteral("字元)");
    }
    if (e.quantity.isEmpty()) return QStringLiteral("發票--增加項目必須要有數量");
    if (!IsSingleNumber(e.quantity)) return QStringLiteral("發票--增加項目數量只能輸入數字");
    if (static_cast<float>(Val(e.quantity)) <= 0) {
        return QStringLiteral("發票--增加項目數量必須大於零");
    }
    if (e.price.isEmpty()) return QStringLiteral("發票--增加項目必須要有單價");
    if (!IsSingleNumber(e.price)) return QStringLiteral("發票--增加項目單價只能輸入數字");
    if (e.cost.isEmpty()) return QStringLiteral("發票--增加項目必須要有成本");
    if (!IsSingleNumber(e.cost)) return QStringLiteral("發票--增加項目成本只能輸入數字");
    if (Val(e.cost) <= 0) return QStringLiteral("發票--增加項目成本必須大於零");
    return {};
}

}  // namespace

float NetUnitPrice(float price, bool priceIncludesTax) {
    // The divisor is fixed at 1.05, whatever rate the screen shows.
    if (!priceIncludesTax) return price;
    return static_cast<float>(RoundHalfAway2(static_cast<double>(price) / 1.05));
}

float LineAmount(float quantity, float price, bool forceInteger) {
    const float product = quantity * price;
    const float amount = static_cast<float>(RoundHalfAway2(product));
    return forceInteger ? static_cast<float>(FloorHalf(amount)) : amount;
}

ItemAddition PrepareInvoiceItem(const ItemEntry& entry) {
    const QString refusal = Refusal(entry);
    if (!refusal.isEmpty()) return {std::nullopt, {refusal}};

    const auto quantity = static_cast<float>(Val(entry.quantity));
    const float price = NetUnitPrice(static_cast<float>(Val(entry.price)), entry.priceIncludesTax);
    const float amount = LineAmount(quantity, price, entry.forceInteger);

    ItemAddition addition;
    addition.row = InvoiceItemRow{entry.name, GeneralNumber(quantity), GeneralNumber(price),
                                  entry.cost, GeneralNumber(amount),   entry.code};
    addition.logLines << QStringLiteral("發票--增加項目(") + entry.name + u'=' + entry.quantity +
                             u'x' + entry.price + u')';
    if (Val(entry.price) < Val(entry.cost)) {
        addition.logLines << QStringLiteral("發票--售價低於成本");
    }
    return addition;
}

QString ItemDeletedMessage(const InvoiceItemRow& row) {
    return QStringLiteral("發票--刪除一項(") + row.name + u'=' + row.quantity + u'x' +
           row.unitPrice + u')';
}
