#pragma once

// Every name, code and width of the upload messages and the proof codes, in one place: a
// correction from the agency's own tables is one edit here. Comments mark the facts that rest on
// a single public source or are still open, so they can be checked against the official tables.

#include <QString>
#include <QStringList>

namespace Mig {

// Message version written into every namespace.
inline constexpr char16_t kVersion[] = u"4.1";

// Message types; each is also the folder name under the upload client's category folder.
inline constexpr char16_t kInvoiceMessage[] = u"F0401";
inline constexpr char16_t kVoidMessage[] = u"F0501";
inline constexpr char16_t kBlankMessage[] = u"E0402";
inline constexpr char16_t kAllowanceMessage[] = u"G0401";
inline constexpr char16_t kAllowanceVoidMessage[] = u"G0501";

// Drop folders of the upload client, below its home folder. The storage category holds
// F0401/F0501 and the allowances G0401/G0501; E0402 goes to the message category (single source).
inline constexpr char16_t kStorageCategory[] = u"UpCast/B2SSTORAGE";
inline constexpr char16_t kMessageCategory[] = u"UpCast/B2PMESSAGE";
inline constexpr char16_t kSourceFolder[] = u"SRC";

// What the client downloads and has verified lands below its unpack folder's BAK, one folder per
// type, then <yyyyMMdd>/<HH>.
inline constexpr char16_t kUnpackVerified[] = u"Unpack/BAK";
inline constexpr char16_t kAllocationMessage[] = u"E0501";

// The number allocation (E0501, version 4.0), alone or inside an InvoiceEnvelope's InvoicePack.
namespace E0501 {
inline constexpr char16_t kNamespacePrefix[] = u"urn:GEINV:E0501:";
inline constexpr char kRoot[] = "InvoiceAssignNo";
inline constexpr char kBan[] = "Ban";
inline constexpr char kInvoiceType[] = "InvoiceType";
inline constexpr char kYearMonth[] = "YearMonth";
inline constexpr char kInvoiceTrack[] = "InvoiceTrack";
inline constexpr char kInvoiceBeginNo[] = "InvoiceBeginNo";
inline constexpr char kInvoiceEndNo[] = "InvoiceEndNo";
inline constexpr char kInvoiceBooklet[] = "InvoiceBooklet";
// Numbers are allocated in booklets of 50: a range starts at ..00 or ..50, ends at ..49 or ..99.
inline constexpr int kBookletSize = 50;
}  // namespace E0501

inline constexpr char16_t kNamespacePrefix[] = u"urn:GEINV:eInvoiceMessage:";
inline constexpr char16_t kXsiNamespace[] = u"http://www.w3.org/2001/XMLSchema-instance";

// The namespace of a message type, e.g. urn:GEINV:eInvoiceMessage:F0401:4.1.
inline QString NamespaceOf(const QString& messageType) {
    return QString::fromUtf16(kNamespacePrefix) + messageType + u':' + QString::fromUtf16(kVersion);
}

// Formats: Gregorian date and 24-hour time, both in Taiwan time.
inline constexpr char kDateFormat[] = "yyyyMMdd";
inline constexpr char kTimeFormat[] = "HH:mm:ss";

// Codes.
inline constexpr char16_t kConsumerBan[] = u"0000000000";  // buyer without a business number
inline constexpr char16_t kInvoiceTypeGeneral[] = u"07";   // 一般稅額
inline constexpr char16_t kNotDonated[] = u"0";
inline constexpr char16_t kDonated[] = u"1";
inline constexpr char16_t kPrinted[] = u"Y";     // PrintMark: a proof is printed
inline constexpr char16_t kNotPrinted[] = u"N";  // on a carrier or donated
// Carriers a shop without carriers of its own accepts; both ids hold the scanned code.
inline constexpr char16_t kPhoneBarcode[] = u"3J0002";  // 手機條碼: / + 7 of 0-9 A-Z + - .
inline constexpr char16_t kCitizenCertificate[] = u"CQ0001";  // 自然人憑證: 2 letters, 14 digits
inline constexpr char16_t kTaxTaxable[] = u"1";
inline constexpr char16_t kTaxZeroRated[] = u"2";
inline constexpr char16_t kTaxExempt[] = u"3";
// An allowance since MIG 4.1 is always the seller's notice (賣方折讓證明通知單).
inline constexpr char16_t kAllowanceBySeller[] = u"2";
// The tax rates a message may state (single source); the shop's 5 % is "0.05".
inline const QStringList& TaxRates() {
    static const QStringList rates{QStringLiteral("0"),    QStringLiteral("0.01"),
                                   QStringLiteral("0.02"), QStringLiteral("0.05"),
                                   QStringLiteral("0.15"), QStringLiteral("0.25")};
    return rates;
}
// Zero-rated sales also need a customs mark (1 or 2) and a reason (71..79).
inline constexpr char16_t kFirstZeroTaxReason[] = u"71";
inline constexpr char16_t kLastZeroTaxReason[] = u"79";

// Widths and limits (characters). Lengths of Main and the items rest on one transcription of the
// agency's tables; the cancel reason limit on two.
inline constexpr int kSequenceWidth = 4;  // an invoice line, 0001, in the issue and allowance
inline constexpr int kMaxItems = 9999;
inline constexpr int kMaxNameLength = 60;
inline constexpr int kMaxAddressLength = 100;
inline constexpr int kMaxDescriptionLength = 500;
inline constexpr int kMaxMainRemarkLength = 200;
inline constexpr int kMaxCancelReasonLength = 20;
inline constexpr int kRandomCodeLength = 4;
inline constexpr int kMaxDecimals = 7;
inline constexpr int kMaxAllowanceNumberLength = 16;

// Element names, in the order they are written.
namespace F0401 {
inline constexpr char kRoot[] = "Invoice";
inline constexpr char kSchemaFile[] = "F0401.xsd";
inline constexpr char kMain[] = "Main";
inline constexpr char kInvoiceNumber[] = "InvoiceNumber";
inline constexpr char kInvoiceDate[] = "InvoiceDate";
inline constexpr char kInvoiceTime[] = "InvoiceTime";
inline constexpr char kSeller[] = "Seller";
inline constexpr char kBuyer[] = "Buyer";
inline constexpr char kIdentifier[] = "Identifier";
inline constexpr char kName[] = "Name";
inline constexpr char kAddress[] = "Address";
inline constexpr char kMainRemark[] = "MainRemark";
inline constexpr char kCustomsClearanceMark[] = "CustomsClearanceMark";
inline constexpr char kInvoiceType[] = "InvoiceType";
inline constexpr char kDonateMark[] = "DonateMark";
inline constexpr char kCarrierType[] = "CarrierType";
inline constexpr char kCarrierId1[] = "CarrierId1";
inline constexpr char kCarrierId2[] = "CarrierId2";
inline constexpr char kPrintMark[] = "PrintMark";
inline constexpr char kNpoban[] = "NPOBAN";
inline constexpr char kRandomNumber[] = "RandomNumber";
inline constexpr char kZeroTaxRateReason[] = "ZeroTaxRateReason";
inline constexpr char kDetails[] = "Details";
inline constexpr char kProductItem[] = "ProductItem";
inline constexpr char kDescription[] = "Description";
inline constexpr char kQuantity[] = "Quantity";
inline constexpr char kUnitPrice[] = "UnitPrice";
inline constexpr char kTaxType[] = "TaxType";
inline constexpr char kAmount[] = "Amount";
inline constexpr char kSequenceNumber[] = "SequenceNumber";
inline constexpr char kAmountBlock[] = "Amount";
inline constexpr char kSalesAmount[] = "SalesAmount";
inline constexpr char kFreeTaxSalesAmount[] = "FreeTaxSalesAmount";
inline constexpr char kZeroTaxSalesAmount[] = "ZeroTaxSalesAmount";
inline constexpr char kTaxRate[] = "TaxRate";
inline constexpr char kTaxAmount[] = "TaxAmount";
inline constexpr char kTotalAmount[] = "TotalAmount";
}  // namespace F0401

namespace F0501 {
inline constexpr char kRoot[] = "CancelInvoice";
inline constexpr char kCancelInvoiceNumber[] = "CancelInvoiceNumber";
inline constexpr char kInvoiceDate[] = "InvoiceDate";
inline constexpr char kBuyerId[] = "BuyerId";
inline constexpr char kSellerId[] = "SellerId";
inline constexpr char kCancelDate[] = "CancelDate";
inline constexpr char kCancelTime[] = "CancelTime";
inline constexpr char kCancelReason[] = "CancelReason";
}  // namespace F0501

namespace E0402 {
inline constexpr char kRoot[] = "BranchTrackBlank";
inline constexpr char kMain[] = "Main";
inline constexpr char kHeadBan[] = "HeadBan";
inline constexpr char kBranchBan[] = "BranchBan";
inline constexpr char kInvoiceType[] = "InvoiceType";
inline constexpr char kYearMonth[] = "YearMonth";  // ROC year + the period's even month (open)
inline constexpr char kInvoiceTrack[] = "InvoiceTrack";
inline constexpr char kDetails[] = "Details";
inline constexpr char kItem[] = "BranchTrackBlankItem";
inline constexpr char kInvoiceBeginNo[] = "InvoiceBeginNo";
inline constexpr char kInvoiceEndNo[] = "InvoiceEndNo";
}  // namespace E0402

// The allowance: every container takes its children in any order; written as listed.
namespace G0401 {
inline constexpr char kRoot[] = "Allowance";
inline constexpr char kMain[] = "Main";
inline constexpr char kAllowanceNumber[] = "AllowanceNumber";
inline constexpr char kAllowanceDate[] = "AllowanceDate";
inline constexpr char kSeller[] = "Seller";
inline constexpr char kBuyer[] = "Buyer";
inline constexpr char kAllowanceType[] = "AllowanceType";
inline constexpr char kDetails[] = "Details";
inline constexpr char kProductItem[] = "ProductItem";
inline constexpr char kOriginalInvoiceDate[] = "OriginalInvoiceDate";
inline constexpr char kOriginalInvoiceNumber[] = "OriginalInvoiceNumber";
inline constexpr char kOriginalSequenceNumber[] = "OriginalSequenceNumber";
inline constexpr char kOriginalDescription[] = "OriginalDescription";
inline constexpr char kQuantity[] = "Quantity";
inline constexpr char kUnitPrice[] = "UnitPrice";
inline constexpr char kAmount[] = "Amount";  // untaxed
inline constexpr char kTax[] = "Tax";        // whole NT$
inline constexpr char kAllowanceSequenceNumber[] = "AllowanceSequenceNumber";
inline constexpr char kTaxType[] = "TaxType";
inline constexpr char kAmountBlock[] = "Amount";
inline constexpr char kTaxAmount[] = "TaxAmount";
inline constexpr char kTotalAmount[] = "TotalAmount";  // untaxed total
}  // namespace G0401

namespace G0501 {
inline constexpr char kRoot[] = "CancelAllowance";
inline constexpr char kCancelAllowanceNumber[] = "CancelAllowanceNumber";
inline constexpr char kAllowanceType[] = "AllowanceType";
inline constexpr char kAllowanceDate[] = "AllowanceDate";
// Then the parties, when and why, named as in F0501.
}  // namespace G0501

}  // namespace Mig

// The codes printed on the 5.7 cm proof.
namespace ProofCode {

// Left QR: fixed head, then fields each preceded by the separator.
inline constexpr int kHeadLength = 77;
inline constexpr int kHexAmountWidth = 8;  // amounts in lowercase hexadecimal
inline constexpr int kQrBanWidth = 8;
inline constexpr char16_t kQrConsumerBan[] = u"00000000";  // eight zeros here, not ten
inline constexpr char16_t kSeparator = u':';
inline constexpr char16_t kSellerAreaUnused[] = u"**********";
inline constexpr char16_t kUtf8Flag[] = u"1";  // encoding flag: 0 Big5, 1 UTF-8, 2 Base64
inline constexpr char16_t kRightQrStart[] = u"**";
// Bytes each QR may carry: both stay at a size a 5.7 cm roll prints readably.
inline constexpr int kQrByteBudget = 180;
// Smallest version of the left QR (41 x 41) and the error correction level L.
inline constexpr int kMinQrVersion = 6;
inline constexpr int kQrEccLevelL = 1;

// Verification block: AES-128-CBC with PKCS#7 padding under this fixed IV, Base64, 24 characters.
inline constexpr char kAesIvBase64[] = "Dt8lyToo17X/XkXaQvihuA==";
inline constexpr int kAesKeyHexDigits = 32;
inline constexpr int kVerificationLength = 24;

// Code 39 content: ROC year (3) + the period's even month (2) + number (10) + random code (4).
inline constexpr int kBarcodeLength = 19;

}  // namespace ProofCode
