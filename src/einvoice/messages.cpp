/*
 * Checks invoice data and turns invoices, allowances, voids and unused number ranges into the XML
 * messages for upload. The refusal functions return the first problem as operator text, or an
 * empty string. The message functions do no such checks, so EInvoiceRefusal() and
 * CancelReasonRefusal() belong before them. Each message function drives one Writer from root() to
 * finish(), takes names and codes from Mig and returns the bytes; nothing here writes a file.
 * Shared helpers for parties, void facts, line numbers and decimals keep the messages consistent
 * with each other.
 */
#include "einvoice/messages.h"

#include <QDir>
#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <algorithm>

#include "common/controlchars.h"
#include "einvoice/consumer.h"
#include "einvoice/migfields.h"

namespace {

// The anchored pattern has to cover the whole text: with "[0-9]{8}", a text of nine digits fails
// although it contains eight.
bool Matches(const QString& text, const char* pattern) {
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return expression.match(text).hasMatch();
}

bool IsBusinessNumber(const QString& text) {
    return Matches(text, "[0-9]{8}");
}

// A non-negative decimal with at most the allowed decimals.
bool IsMessageDecimal(const QString& text) {
    // The 7 here must stay equal to Mig::kMaxDecimals, which ItemRefusal() quotes to the operator.
    // "5." passes, and MessageDecimal() later drops the bare point; ".5" and "-1" fail for want of
    // a leading digit.
    return Matches(text.trimmed(), "[0-9]{1,20}(\\.[0-9]{0,7})?");
}

// An invoice line's number, 0001 for the first. The allowance names the line with the same text,
// since the platform matches the two as texts.
QString LineNumberText(int line) {
    return QStringLiteral("%1").arg(line, Mig::kSequenceWidth, 10, QLatin1Char('0'));
}

QString TaxCode(EInvoiceTax tax) {
    switch (tax) {
        case EInvoiceTax::ZeroRated:
            return QString::fromUtf16(Mig::kTaxZeroRated);
        case EInvoiceTax::Exempt:
            return QString::fromUtf16(Mig::kTaxExempt);
        case EInvoiceTax::Taxable:
            // Leaves the switch for the return below, which gives the function a result on every
            // path.
            break;
    }
    return QString::fromUtf16(Mig::kTaxTaxable);
}

// The caller's label starts the message, so one check serves names, addresses and item
// descriptions. The size counts UTF-16 units, so a character outside the basic plane counts as
// two.
QString LengthRefusal(const QString& what, const QString& text, int longest) {
    if (text.isEmpty()) return what + QStringLiteral("不可空白");
    if (text.size() > longest) return what + QStringLiteral("最多%1字").arg(longest);
    return {};
}

QString PartyRefusal(const EInvoiceParty& party, const QString& role, bool needsAddress) {
    // Ten zeros are accepted for either role here; EInvoiceRefusal() rules them out for the seller
    // before it calls this.
    if (!IsBusinessNumber(party.identifier) && party.identifier != Mig::kConsumerBan) {
        return role + QStringLiteral("統編必須是8個數字");
    }
    QString refusal = LengthRefusal(role + QStringLiteral("名稱"), party.name, Mig::kMaxNameLength);
    // An address that is not required may be empty, but one that is given must still fit the
    // limit.
    if (refusal.isEmpty() && (needsAddress || !party.address.isEmpty())) {
        refusal =
            LengthRefusal(role + QStringLiteral("地址"), party.address, Mig::kMaxAddressLength);
    }
    return refusal;
}

// Here n counts from 1, as the operator sees the lines. The description is checked before the
// numbers, and the first problem ends the check.
QString ItemRefusal(const EInvoiceItem& item, int n) {
    const QString which = QStringLiteral("第%1項").arg(n);
    QString refusal =
        LengthRefusal(which + QStringLiteral("品名"), item.description, Mig::kMaxDescriptionLength);
    if (!refusal.isEmpty()) return refusal;
    // The proof's QR code separates its fields with ':'.
    if (item.description.contains(ProofCode::kSeparator)) {
        return which + QStringLiteral("品名不可含半形冒號(:)");
    }
    // Each number is paired with its label, so the message can name the field and quote the text
    // that failed.
    for (const auto& [word, text] : {std::pair{QStringLiteral("數量"), item.quantity},
                                     std::pair{QStringLiteral("單價"), item.unitPrice},
                                     std::pair{QStringLiteral("小計"), item.amount}}) {
        if (!IsMessageDecimal(text)) {
            return which + word +
                   QStringLiteral("必須是不小於0的數字, 最多%1位小數(畫面上")
                       .arg(Mig::kMaxDecimals) +
                   text + u')';
        }
    }
    return {};
}

// Builds one message in memory. Calls run root(), then open(), text() and close() in document
// order, then finish(). Every element is written in the namespace derived from the message type.
class Writer {
  public:
    explicit Writer(const QString& messageType, bool withSchemaLocation) : xml_(&bytes_) {
        xml_.setAutoFormatting(true);
        xml_.setAutoFormattingIndent(2);
        xml_.writeStartDocument();
        namespace_ = Mig::NamespaceOf(messageType);
        withSchemaLocation_ = withSchemaLocation;
    }
    void root(const char* name, const char* schemaFile = nullptr) {
        // Namespace declarations made before the start element are attached to it. Declared later,
        // they would come too late for the root's own name.
        xml_.writeDefaultNamespace(namespace_);
        if (withSchemaLocation_)
            xml_.writeNamespace(QString::fromUtf16(Mig::kXsiNamespace), QStringLiteral("xsi"));
        xml_.writeStartElement(namespace_, QString::fromLatin1(name));
        if (withSchemaLocation_ && schemaFile) {
            // The attribute value is a pair, namespace then schema file, such as
            // "urn:GEINV:eInvoiceMessage:F0401:4.1 F0401.xsd".
            xml_.writeAttribute(QString::fromUtf16(Mig::kXsiNamespace),
                                QStringLiteral("schemaLocation"),
                                namespace_ + u' ' + QString::fromLatin1(schemaFile));
        }
    }
    void open(const char* name) { xml_.writeStartElement(namespace_, QString::fromLatin1(name)); }
    void close() { xml_.writeEndElement(); }
    void text(const char* name, const QString& value) {
        xml_.writeTextElement(namespace_, QString::fromLatin1(name), value);
    }
    // An empty value leaves the element out altogether, where text() would write an empty element.
    void optional(const char* name, const QString& value) {
        if (!value.isEmpty()) text(name, value);
    }
    QByteArray finish() {
        // Ending the document also closes any elements still open, so the bytes are complete only
        // after this call.
        xml_.writeEndDocument();
        return bytes_;
    }

  private:
    // Must stay declared before xml_, which is constructed to write into it: members are
    // initialized in declaration order and destroyed in reverse.
    QByteArray bytes_;
    QXmlStreamWriter xml_;
    QString namespace_;
    bool withSchemaLocation_ = false;
};

// Serves both the invoice and the allowance message, so the F0401 child names used here must also
// suit G0401.
void WriteParty(Writer& w, const char* role, const EInvoiceParty& party) {
    w.open(role);
    w.text(Mig::F0401::kIdentifier, party.identifier);
    w.text(Mig::F0401::kName, party.name);
    w.optional(Mig::F0401::kAddress, party.address);
    w.close();
}

// An invalid date gives an empty text, so the element would be written without content.
QString Date(const QDate& date) {
    return date.toString(QString::fromLatin1(Mig::kDateFormat));
}
QString Time(const QTime& time) {
    return time.toString(QString::fromLatin1(Mig::kTimeFormat));
}

// The parties, when and why, which the void of an invoice and of an allowance name alike.
void WriteCancelFacts(Writer& w, const EInvoiceVoid& cancel) {
    namespace E = Mig::F0501;
    w.text(E::kBuyerId, cancel.buyerId);
    w.text(E::kSellerId, cancel.sellerId);
    w.text(E::kCancelDate, Date(cancel.cancelled.date()));
    w.text(E::kCancelTime, Time(cancel.cancelled.time()));
    // Trimmed because CancelReasonRefusal() measures the trimmed text; the untrimmed one could
    // exceed the limit.
    w.text(E::kCancelReason, cancel.reason.trimmed());
}

}  // namespace

// Trailing zeros go first, and only after a point, so "100" keeps its zeros. " 002.50" becomes
// "002.5" and then "2.5"; "0.00" becomes "0." and then "0".
QString MessageDecimal(const QString& text) {
    QString decimal = text.trimmed();
    if (decimal.contains(u'.')) {
        while (decimal.endsWith(u'0')) decimal.chop(1);
        if (decimal.endsWith(u'.')) decimal.chop(1);
    }
    const qsizetype leading = decimal.indexOf(QRegularExpression(QStringLiteral("[^0]")));
    if (leading > 0) decimal.remove(0, leading);
    // Cutting leading zeros also takes the one before the point: "0.50" has become ".5" by now,
    // and this makes it "0.5".
    if (decimal.isEmpty() || decimal.startsWith(u'.')) decimal.prepend(u'0');
    return decimal;
}

// Any identifier other than the ten zeros counts as a business, even an empty one, so the answer
// means something only for an invoice that passes EInvoiceRefusal().
bool HasBusinessBuyer(const EInvoice& invoice) {
    return invoice.buyer.identifier != Mig::kConsumerBan;
}

QString EInvoiceRefusal(const EInvoice& invoice) {
    // The checks sit in a lambda so that each can return at once while the common prefix is added
    // in a single place below.
    QString refusal = [&]() -> QString {
        if (!Matches(invoice.number, "[A-Z]{2}[0-9]{8}")) {
            return QStringLiteral("發票號碼必須是2個大寫英文字母和8個數字");
        }
        // Stricter than the test in PartyRefusal(), which would let the consumer's ten zeros
        // through for the seller.
        if (!IsBusinessNumber(invoice.seller.identifier)) {
            return QStringLiteral("賣方統編必須是8個數字(請在公司資料設定)");
        }
        QString party = PartyRefusal(invoice.seller, QStringLiteral("賣方"), true);
        if (party.isEmpty()) party = PartyRefusal(invoice.buyer, QStringLiteral("買方"), false);
        if (!party.isEmpty()) return party;
        if (invoice.items.isEmpty()) return QStringLiteral("至少要有一個項目");
        // Keeps line numbers within the four digits of LineNumberText().
        if (invoice.items.size() > Mig::kMaxItems) {
            return QStringLiteral("最多%1項").arg(Mig::kMaxItems);
        }
        for (qsizetype i = 0; i < invoice.items.size(); ++i) {
            const QString item = ItemRefusal(invoice.items.at(i), static_cast<int>(i) + 1);
            if (!item.isEmpty()) return item;
        }
        // Rates are compared as texts, not values: "0.05" passes, while "0.050" or "5" is refused.
        if (!Mig::TaxRates().contains(invoice.taxRate)) {
            return QStringLiteral("稅率只能是 ") + Mig::TaxRates().join(QStringLiteral(", "));
        }
        if (invoice.salesAmount < 0 || invoice.taxAmount < 0 ||
            invoice.totalAmount != invoice.salesAmount + invoice.taxAmount) {
            return QStringLiteral("金額不可為負數, 總計必須是銷售額加稅額");
        }
        if (!Matches(invoice.randomCode, "[0-9]{4}")) return QStringLiteral("隨機碼必須是4個數字");
        if (const QString keeping = KeepingRefusal(invoice); !keeping.isEmpty()) return keeping;
        if (invoice.mainRemark.size() > Mig::kMaxMainRemarkLength) {
            return QStringLiteral("備註最多%1字").arg(Mig::kMaxMainRemarkLength);
        }
        // The range test compares texts, so "715" would fall between "71" and "79"; the two-digit
        // pattern is what excludes it. Invoices of the other tax kinds skip these checks, and
        // F0401Xml() leaves both fields out for them.
        if (invoice.tax == EInvoiceTax::ZeroRated &&
            (!Matches(invoice.customsMark, "[12]") ||
             invoice.zeroTaxReason < QString::fromUtf16(Mig::kFirstZeroTaxReason) ||
             invoice.zeroTaxReason > QString::fromUtf16(Mig::kLastZeroTaxReason) ||
             !Matches(invoice.zeroTaxReason, "[0-9]{2}"))) {
            return QStringLiteral("零稅率發票要在電子發票設定選擇通關方式和零稅率原因");
        }
        return {};
    }();
    return refusal.isEmpty() ? refusal : QStringLiteral("電子發票--") + refusal;
}

// Elements are written in the order in which Mig::F0401 lists them. Moving a line here changes the
// message's element order.
QByteArray F0401Xml(const EInvoice& invoice) {
    namespace E = Mig::F0401;
    const bool zeroRated = invoice.tax == EInvoiceTax::ZeroRated;
    const QString taxCode = TaxCode(invoice.tax);
    Writer w(QString::fromUtf16(Mig::kInvoiceMessage), true);
    w.root(E::kRoot, E::kSchemaFile);
    w.open(E::kMain);
    w.text(E::kInvoiceNumber, invoice.number);
    w.text(E::kInvoiceDate, Date(invoice.issued.date()));
    w.text(E::kInvoiceTime, Time(invoice.issued.time()));
    WriteParty(w, E::kSeller, invoice.seller);
    WriteParty(w, E::kBuyer, invoice.buyer);
    w.optional(E::kMainRemark, invoice.mainRemark);
    if (zeroRated) w.text(E::kCustomsClearanceMark, invoice.customsMark);
    w.text(E::kInvoiceType, QString::fromUtf16(Mig::kInvoiceTypeGeneral));
    // The donation code alone decides the mark, and the same code is written as NPOBAN below, so
    // the two cannot disagree.
    const bool donated = !invoice.donateCode.isEmpty();
    w.text(E::kDonateMark, QString::fromUtf16(donated ? Mig::kDonated : Mig::kNotDonated));
    w.optional(E::kCarrierType, invoice.carrierType);
    // The visible and the hidden id of the carriers taken here are the same code.
    w.optional(E::kCarrierId1, invoice.carrierId);
    w.optional(E::kCarrierId2, invoice.carrierId);
    w.text(E::kPrintMark,
           QString::fromUtf16(invoice.proofPrinted ? Mig::kPrinted : Mig::kNotPrinted));
    w.optional(E::kNpoban, invoice.donateCode);
    w.text(E::kRandomNumber, invoice.randomCode);
    if (zeroRated) w.text(E::kZeroTaxRateReason, invoice.zeroTaxReason);
    w.close();

    w.open(E::kDetails);
    for (qsizetype i = 0; i < invoice.items.size(); ++i) {
        const EInvoiceItem& item = invoice.items.at(i);
        w.open(E::kProductItem);
        w.text(E::kDescription, item.description);
        w.text(E::kQuantity, MessageDecimal(item.quantity));
        w.text(E::kUnitPrice, MessageDecimal(item.unitPrice));
        // The invoice has a single tax kind, so every line repeats the code that the amount block
        // states.
        w.text(E::kTaxType, taxCode);
        w.text(E::kAmount, MessageDecimal(item.amount));
        w.text(E::kSequenceNumber, LineNumberText(static_cast<int>(i) + 1));
        w.close();
    }
    w.close();

    // Puts the whole sales amount under the invoice's own tax kind and 0 under the other two. A
    // zero-rated sale of 1000 gives 0 taxable, 0 exempt and 1000 zero-rated.
    const auto amountFor = [&](EInvoiceTax kind) {
        return QString::number(invoice.tax == kind ? invoice.salesAmount : 0);
    };
    w.open(E::kAmountBlock);
    w.text(E::kSalesAmount, amountFor(EInvoiceTax::Taxable));
    w.text(E::kFreeTaxSalesAmount, amountFor(EInvoiceTax::Exempt));
    w.text(E::kZeroTaxSalesAmount, amountFor(EInvoiceTax::ZeroRated));
    w.text(E::kTaxType, taxCode);
    w.text(E::kTaxRate, invoice.taxRate);
    w.text(E::kTaxAmount, QString::number(invoice.taxAmount));
    w.text(E::kTotalAmount, QString::number(invoice.totalAmount));
    w.close();
    w.close();
    return w.finish();
}

QString CancelReasonRefusal(const QString& reason) {
    // Looks at the reason as typed, before trimming, because trimming would hide tabs or line
    // breaks at its ends.
    if (QString refusal = ControlCharacterRefusal(QStringLiteral("作廢原因"), reason);
        !refusal.isEmpty()) {
        return refusal;
    }
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > Mig::kMaxCancelReasonLength) {
        return QStringLiteral("作廢原因必須是1到%1個字").arg(Mig::kMaxCancelReasonLength);
    }
    return {};
}

// Unlike the invoice message, this one has no Main block: the facts stand directly under the root,
// the invoice's number and date first.
QByteArray F0501Xml(const EInvoiceVoid& cancel) {
    namespace E = Mig::F0501;
    Writer w(QString::fromUtf16(Mig::kVoidMessage), false);
    w.root(E::kRoot);
    w.text(E::kCancelInvoiceNumber, cancel.number);
    w.text(E::kInvoiceDate, Date(cancel.invoiceDate));
    WriteCancelFacts(w, cancel);
    w.close();
    return w.finish();
}

// Summed from the lines on each call, so the total follows any change to the items; without items
// it is 0.
long long EInvoiceAllowance::amount() const {
    long long sum = 0;
    for (const AllowanceItem& item : items) sum += item.amount;
    return sum;
}

long long EInvoiceAllowance::taxAmount() const {
    long long sum = 0;
    for (const AllowanceItem& item : items) sum += item.tax;
    return sum;
}

// The part shared by all numbers of one day; AllowanceNumberOf() appends the serial to it.
QString AllowanceNumberDayPrefix(const QDate& day) {
    return QStringLiteral("AL") + Date(day);
}

// Serial 1 on 15 December 2026 gives "AL2026121500001". The width is only a minimum: serial 100000
// would make 14 digits, which IsAllowanceNumberForm() does not accept, so a day's serials must
// stay at or below 99999.
QString AllowanceNumberOf(const QDate& day, int serial) {
    return AllowanceNumberDayPrefix(day) +
           QStringLiteral("%1").arg(serial, kAllowanceSerialWidth, 10, QLatin1Char('0'));
}

bool IsAllowanceNumberForm(const QString& text) {
    // The 13 digits are eight for the day and five for the serial, so a change of
    // kAllowanceSerialWidth must be made here too. Only the shape is tested: "AL9999999900001"
    // passes although it holds no real day.
    return Matches(text, "AL[0-9]{13}");
}

QByteArray G0401Xml(const EInvoiceAllowance& allowance) {
    namespace E = Mig::G0401;
    const QString taxCode = TaxCode(allowance.tax);
    Writer w(QString::fromUtf16(Mig::kAllowanceMessage), false);
    w.root(E::kRoot);
    w.open(E::kMain);
    w.text(E::kAllowanceNumber, allowance.number);
    w.text(E::kAllowanceDate, Date(allowance.issued.date()));
    WriteParty(w, E::kSeller, allowance.seller);
    WriteParty(w, E::kBuyer, allowance.buyer);
    w.text(E::kAllowanceType, QString::fromUtf16(Mig::kAllowanceBySeller));
    w.close();
    w.open(E::kDetails);
    for (qsizetype i = 0; i < allowance.items.size(); ++i) {
        const AllowanceItem& item = allowance.items.at(i);
        w.open(E::kProductItem);
        w.text(E::kOriginalInvoiceDate, Date(item.originalDate));
        w.text(E::kOriginalInvoiceNumber, item.originalNumber);
        // Names the line of the original invoice in the padded form, such as "0003". The
        // allowance's own line number further down is written plain, as "3".
        w.text(E::kOriginalSequenceNumber, LineNumberText(item.originalSequence));
        w.text(E::kOriginalDescription, item.description);
        w.text(E::kQuantity, MessageDecimal(item.quantity));
        w.text(E::kUnitPrice, MessageDecimal(item.unitPrice));
        w.text(E::kAmount, QString::number(item.amount));
        w.text(E::kTax, QString::number(item.tax));
        w.text(E::kAllowanceSequenceNumber, QString::number(i + 1));
        w.text(E::kTaxType, taxCode);
        w.close();
    }
    w.close();
    w.open(E::kAmountBlock);
    w.text(E::kTaxAmount, QString::number(allowance.taxAmount()));
    // The total leaves the tax out: lines of 100 and 200 with tax 5 and 10 give a total of 300 and
    // a tax amount of 15.
    w.text(E::kTotalAmount, QString::number(allowance.amount()));
    w.close();
    w.close();
    return w.finish();
}

QByteArray G0501Xml(const EInvoiceVoid& cancel) {
    namespace E = Mig::G0501;
    Writer w(QString::fromUtf16(Mig::kAllowanceVoidMessage), false);
    w.root(E::kRoot);
    // The void structure is shared with invoices; here its number and invoiceDate hold the
    // allowance's own number and date.
    w.text(E::kCancelAllowanceNumber, cancel.number);
    w.text(E::kAllowanceType, QString::fromUtf16(Mig::kAllowanceBySeller));
    w.text(E::kAllowanceDate, Date(cancel.invoiceDate));
    WriteCancelFacts(w, cancel);
    w.close();
    return w.finish();
}

// Expects texts of digits only, since a text that does not parse counts as 0. For 7, 5, 6, 6 and
// 10 the result is the runs 00000005 to 00000007 and 00000010 to 00000010; an empty list gives no
// runs.
QList<NumberRange> CollapseRanges(const QStringList& numbers) {
    QList<long long> values;
    for (const QString& n : numbers) values << n.toLongLong();
    std::sort(values.begin(), values.end());
    // Sorting puts equal values side by side, which unique() needs. A duplicate left in would
    // split a run, because the loop below continues only on a step of exactly 1.
    values.erase(std::unique(values.begin(), values.end()), values.end());
    const auto eight = [](long long v) {
        return QStringLiteral("%1").arg(v, 8, 10, QLatin1Char('0'));
    };
    QList<NumberRange> ranges;
    // Here i is the start of a run and j moves to its last member; the next run starts just after
    // j, so each value lands in exactly one run.
    for (qsizetype i = 0; i < values.size();) {
        qsizetype j = i;
        while (j + 1 < values.size() && values.at(j + 1) == values.at(j) + 1) ++j;
        ranges.append(NumberRange{eight(values.at(i)), eight(values.at(j))});
        i = j + 1;
    }
    return ranges;
}

QString PeriodYearMonth(const QString& rocYear, const QString& period) {
    // Takes the last two characters as the month, so the period must end in two digits, as "03-04"
    // does.
    return rocYear + period.right(2);
}

QByteArray E0402Xml(const BlankTrack& blanks) {
    namespace E = Mig::E0402;
    Writer w(QString::fromUtf16(Mig::kBlankMessage), false);
    w.root(E::kRoot);
    w.open(E::kMain);
    // A shop without branches reports under its own number as head and branch.
    w.text(E::kHeadBan, blanks.sellerBan);
    w.text(E::kBranchBan, blanks.sellerBan);
    w.text(E::kInvoiceType, QString::fromUtf16(Mig::kInvoiceTypeGeneral));
    w.text(E::kYearMonth, PeriodYearMonth(blanks.rocYear, blanks.period));
    w.text(E::kInvoiceTrack, blanks.track);
    w.close();
    w.open(E::kDetails);
    // A single unused number is written as a range whose begin and end are equal. Without ranges
    // the Details element stays empty.
    for (const NumberRange& range : blanks.ranges) {
        w.open(E::kItem);
        w.text(E::kInvoiceBeginNo, range.first);
        w.text(E::kInvoiceEndNo, range.last);
        w.close();
    }
    w.close();
    w.close();
    return w.finish();
}

// Only composes the path, such as F0401/SRC below the category folder that uploadHome gives for
// the type; it neither creates the folder nor checks that it exists.
QString MessageDropFolder(const UploadHome& uploadHome, const QString& messageType) {
    return QDir(uploadHome.categoryFolder(messageType))
        .filePath(messageType + u'/' + QString::fromUtf16(Mig::kSourceFolder));
}
