/*
 * Turns the bytes of one invoice text file into a single queue row, or into a refusal that names
 * the offending line. The first failed check ends the read, so a returned row has a buyer of three
 * fields, and the slots filled in it hold only numbers that passed IsSingleNumber.
 */
#include "transfer/invoicefile.h"

#include <QStringList>

#include "common/numbers.h"
#include "transfer/textfiles.h"

namespace {

constexpr qsizetype kItemSlots = 6;

// Lines count from 0 in the code and from 1 for the operator: index 0 is reported as 第1行.
QString LineRefusal(qsizetype lineIndex, const QString& reason) {
    return QStringLiteral("第%1行%2").arg(lineIndex + 1).arg(reason);
}

}  // namespace

InvoiceFileRead ReadInvoiceFile(const QByteArray& bytes) {
    const QList<TextLine> lines = ReadTextLines(bytes);
    if (lines.isEmpty()) return {std::nullopt, QStringLiteral("檔案是空的")};

    if (!lines.first().readable)
        return {std::nullopt, LineRefusal(0, QStringLiteral("含有無法辨識的字元"))};
    // The window promises that a file of more than six items is not processed at all.
    for (qsizetype i = kItemSlots + 1; i < lines.size(); ++i) {
        // The scan starts at index 7, the eighth line, past the buyer and six items. Blank lines
        // there do not count as a seventh item.
        if (lines.at(i).readable && !lines.at(i).text.trimmed().isEmpty()) {
            return {std::nullopt, LineRefusal(i, QStringLiteral("超過六項, 整張發票不處理"))};
        }
    }
    const QStringList buyer = lines.first().text.split(u',');
    if (buyer.size() != 3) {
        return {std::nullopt, LineRefusal(0, QStringLiteral("必須是以兩個逗號分開的三個欄位"))};
    }
    if (!IsSingleNumber(buyer.at(2))) {
        return {std::nullopt, LineRefusal(0, QStringLiteral("的客戶代碼不是數字"))};
    }
    PendingRow row;
    row.customerName = buyer.at(0);
    row.businessNumber = buyer.at(1);
    row.customerCode = Val(buyer.at(2));

    static const QString kNumberNames[] = {QStringLiteral("數量"), QStringLiteral("單價"),
                                           QStringLiteral("單成本"), QStringLiteral("代碼")};
    for (qsizetype i = 1; i < lines.size() && i <= kItemSlots; ++i) {
        // Like a line of the wrong form, an unreadable item line leaves only its own slot empty.
        const QStringList fields = lines.at(i).text.split(u',');
        if (!lines.at(i).readable || fields.size() != 5) continue;
        for (int f = 1; f < 5; ++f) {
            if (!IsSingleNumber(fields.at(f))) {
                return {std::nullopt,
                        LineRefusal(i, u'的' + kNumberNames[f - 1] + QStringLiteral("不是數字"))};
            }
        }
        PendingSlot& slot = row.items.at(static_cast<size_t>(i - 1));
        slot.name = fields.at(0);
        slot.quantity = Val(fields.at(1));
        slot.price = Val(fields.at(2));
        slot.cost = Val(fields.at(3));
        slot.code = Val(fields.at(4));
    }
    return {row, {}};
}
