#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "einvoice/proof.h"

// The commands a receipt printer understands: the common command set with its Chinese text
// mode and its own Code 39, or only raster images for printers that lack those.
enum class ReceiptProfile { EscPos, Images };
enum class ReceiptCut { Partial, Full };

// 58 mm paper has 384 dots across (8 dots to the millimetre), 80 mm paper 576.
constexpr int kReceipt58Dots = 384;
constexpr int kReceipt80Dots = 576;

struct ReceiptLayout {
    int widthDots = kReceipt58Dots;
    ReceiptProfile profile = ReceiptProfile::EscPos;
    ReceiptCut cut = ReceiptCut::Partial;
};

// A roll proof or slip as one printer job: the texts in code page 950 (the large ones at double
// size where they fit), the Code 39 with 1-dot narrow bars, both QR codes side by side in one
// raster image, then the cut. Empty with the reason when a code cannot be made, the proof is not
// for the roll, or the codes do not fit the paper.
QByteArray ReceiptProofBytes(const Proof& proof, const ReceiptLayout& layout, QString* error);

// The two QR codes side by side, top-aligned, each module a square of whole dots (the largest
// that lets both fit with 2 mm between them, at most 4), centred on the paper's width. Black is
// 0xff000000. A null image with the reason when they cannot be made or do not fit.
QImage QrPairRaster(const ProofCodes& codes, int widthDots, QString* error);
