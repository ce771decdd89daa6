#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

#include "einvoice/messages.h"
#include "einvoice/proofcodes.h"

class QPainter;
class SystemPrinter;

// The paper a proof is printed on.
enum class ProofPaper { A4, Roll57 };

// One piece of text on a proof line, placed in millimetres from the content's left edge.
struct ProofCell {
    QString text;
    double leftMm = 0;
    double widthMm = 0;
    Qt::Alignment align = Qt::AlignLeft;
};

// One line of a proof from the top: text cells, or the room the codes or the stamp take.
struct ProofLine {
    enum class Kind { Text, Barcode, QrCodes, StampBox, Rule };
    Kind kind = Kind::Text;
    QList<ProofCell> cells;
    double points = 9;
    bool bold = false;
};

// A proof: the paper, its lines and the codes the code lines show.
struct Proof {
    ProofPaper paper = ProofPaper::Roll57;
    QList<ProofLine> lines;
    ProofCodes codes;
};

// The width between the margins, in millimetres, and the font of the proof's texts.
double ContentWidthMm(ProofPaper paper);
QFont ProofFont(double points, bool bold);

// The amount in Chinese capital numerals: 3569 gives "參仟伍佰陸拾玖元整".
QString ChineseCapitalAmount(long long amount);

// "115年03-04月": the filing period of a date in the ROC calendar.
QString ProofPeriodText(const QDate& date);

// The proof's lines for the 5.7 cm roll (with the barcode and both QR codes) and for A4 (the
// platform's B2B layout, without codes). A reprint is marked in the title.
Proof RollProof(const EInvoice& invoice, const ProofCodes& codes, bool reprint);
Proof A4Proof(const EInvoice& invoice, bool reprint);
// The transaction detail slip on the roll: the items and the total, no codes; a donated
// invoice's number with its last three digits masked.
Proof DetailSlip(const EInvoice& invoice, bool maskNumber);

// The allowance slip (銷貨退回或折讓證明單, 證明聯) on the roll or A4: the allowance and the
// original invoice, the items without tax, the tax, the reason, and a line for the receiver's
// signature. No codes.
Proof AllowanceSlip(const EInvoiceAllowance& allowance, ProofPaper paper);

// Page size in millimetres: A4, or the roll's width by the length its lines need.
QSizeF ProofPageMm(const Proof& proof);

// Draws the proof on a device of the given resolution; false with the reason when a code cannot
// be made.
bool PaintProof(QPainter& painter, double dotsPerInch, const Proof& proof, QString* error);
// The proof as an image at the resolution (for the screen and the tests).
QImage RenderProof(const Proof& proof, double dotsPerInch, QString* error);
// One job on the named system printer, the page sized to the paper. False with the reason.
bool PrintProof(SystemPrinter& printers, const QString& printerName, const QString& documentName,
                const Proof& proof, QString* error);
