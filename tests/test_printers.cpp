/*
 * Sends sample invoices to a paint device, a CUPS queue, a parallel port path and serial ports,
 * then checks what arrived at the other end. Painted text is caught by TextRecorder and put back
 * into lines by PageLines, while a printed PDF is rendered to a picture and measured by its rows
 * of ink. The port tests create a TestAppFolder first, because the port paths lie in it, and a
 * SerialPeer on a COM name collects the bytes with their arrival times. Elapsed times are held
 * between a floor for the required pauses and a looser ceiling.
 */
#include <sys/stat.h>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "cupspdf.h"
#include "devices/cashdrawer.h"
#include "devices/gui/qtsystemprinter.h"
#include "devices/invoiceprinters.h"
#include "devices/ports.h"
#include "fixture.h"
#include "invoicesample.h"
#include "issuing/printlayout.h"
#include "serialpeer.h"

namespace {

// A paint device that keeps the text handed to its engine with the point it was drawn at.
class TextRecorder : public QPaintDevice {
  public:
    struct Drawn {
        QPointF at;
        QString text;
    };
    QList<Drawn> drawn;

    QPaintEngine* paintEngine() const override { return &engine_; }

  protected:
    // The values describe one page and have to change together: 76 / 25.4 * 600 gives 1795 dots
    // and 140 / 25.4 * 600 gives 3307. If they disagreed, a font sized in points would no longer
    // fit the page it is drawn on.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return 1795;  // 76 mm at 600 dpi
            case PdmHeight:
                return 3307;  // 140 mm
            case PdmWidthMM:
                return 76;
            case PdmHeightMM:
                return 140;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 600;
            case PdmDepth:
                return 32;
            case PdmNumColors:
                return INT_MAX;
            case PdmDevicePixelRatio:
                return 1;
            // Qt expects this ratio as a scaled integer, so the plain 1 of the case above becomes
            // the scale itself.
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

  private:
    // Claims all features so that the painter passes its calls on, and keeps the text alone. State
    // changes are dropped, so a transform set on the painter would not show in the recorded
    // points.
    class Engine : public QPaintEngine {
      public:
        explicit Engine(TextRecorder* device) : QPaintEngine(AllFeatures), device_(device) {}
        // A false here would leave the painter inactive and nothing would be recorded.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            device_->drawn.append({at, item.text()});
        }
        Type type() const override { return User; }

      private:
        TextRecorder* device_;
    };
    // Mutable because paintEngine() is const but has to hand out a pointer the painter can write
    // through.
    mutable Engine engine_{this};
};

// The page as lines: text drawn on one baseline is one line (fragments in x order, the first at
// the left edge); baselines are one line step apart, counted from the top baseline, which must
// lie within the first line; a line without text is empty. Empty when the drawing breaks that.
QStringList PageLines(QList<TextRecorder::Drawn> drawn, int firstDrawnLine, int lineCount) {
    // Sorting by baseline and then by x makes the result independent of the drawing order.
    // Fragments at the same point stay in the order they were drawn.
    std::stable_sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) {
        return a.at.y() < b.at.y() || (a.at.y() == b.at.y() && a.at.x() < b.at.x());
    });
    QList<qreal> baselines;
    for (const auto& d : drawn) {
        if (baselines.isEmpty() || baselines.last() != d.at.y()) {
            // After the sort the first fragment of a baseline is its leftmost one, so the edge
            // check is made here and not for the fragments that follow.
            if (d.at.x() != 0) return {};
            baselines << d.at.y();
        }
    }
    // The step is measured between the two topmost baselines, so the first two drawn lines must be
    // neighbours with no empty line between them.
    if (baselines.size() < 2) return {};
    const qreal step = baselines.at(1) - baselines.at(0);
    const qreal top = baselines.at(0) - firstDrawnLine * step;
    if (top <= 0 || top >= step) return {};
    QStringList lines(lineCount);
    for (const auto& d : drawn) {
        const qreal k = (d.at.y() - top) / step;
        const int index = qRound(k);
        if (qAbs(k - index) > 0.001 || index < 0 || index >= lineCount) return {};
        lines[index] += d.text;
    }
    return lines;
}

// Waits up to a minute and returns standard output alone. A program that cannot be started gives
// an empty string, which the caller's checks then turn into a failure.
QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Runs of pixel rows holding ink: the printed lines of a rendered page.
struct InkBand {
    // Both rows are inclusive, so a band one pixel high has top equal to bottom.
    int top, bottom;
};
// Gray below 128 counts as ink, so the pale edge pixels of smoothed glyphs are left out.
bool RowHasInk(const QImage& page, int y) {
    for (int x = 0; x < page.width(); ++x) {
        if (qGray(page.pixel(x, y)) < 128) return true;
    }
    return false;
}
// Ink on rows 10, 11, 12 and 20 gives the bands 10 to 12 and 20 to 20: a row touching the last
// band extends it, and a row after a gap starts a new one.
QList<InkBand> InkBands(const QImage& page) {
    QList<InkBand> bands;
    for (int y = 0; y < page.height(); ++y) {
        if (!RowHasInk(page, y)) continue;
        if (!bands.isEmpty() && bands.last().bottom == y - 1) {
            bands.last().bottom = y;
        } else {
            bands.append({y, y});
        }
    }
    return bands;
}
// Walks column by column, so the first dark pixel met is the leftmost. A blank page gives its full
// width.
int LeftmostInk(const QImage& page) {
    for (int x = 0; x < page.width(); ++x) {
        for (int y = 0; y < page.height(); ++y) {
            if (qGray(page.pixel(x, y)) < 128) return x;
        }
    }
    return page.width();
}

// A job title of this run alone.
QString UniqueLabel() {
    return QStringLiteral("TV") + UniqueDigits();
}

}  // namespace

class PrintersTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void paintedLines() {
        const QStringList lines = InvoiceLines(SampleInvoice(6), InvoiceOutput::SystemPrinter);
        TextRecorder device;
        QPainter painter(&device);
        painter.setFont(QFont(QStringLiteral("Verdana"), 9));
        PaintInvoiceLines(painter, lines);
        painter.end();
        // The 4 is the index of the first line that has text. The full list is compared, so the
        // empty lines above it and between the others count too.
        QCOMPARE(PageLines(device.drawn, 4, lines.size()), lines);
    }

    void systemPrinterJobOnCupsPdf() {
        if (QPrinterInfo::printerInfo(QStringLiteral("TalvornPDF")).isNull()) {
            QSKIP("no CUPS queue TalvornPDF: run scripts/cups-pdf-queue.sh");
        }
        const QString label = UniqueLabel();
        QString error;
        QtSystemPrinter printers;
        QVERIFY2(PrintOnSystemPrinter(printers, QStringLiteral("TalvornPDF"), label,
                                      InvoiceLines(SampleInvoice(2), InvoiceOutput::SystemPrinter),
                                      &error),
                 qPrintable(error));
        const QString pdf = WaitForPdf(label);
        QVERIFY2(!pdf.isEmpty(), "no PDF from cups-pdf within a minute");

        const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))),
                 qPrintable(info));
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                .match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        // 76 mm is 215.4 points and 140 mm is 396.9; the conversion to int cuts the fraction,
        // hence 215 and 396.
        QCOMPARE(int(size.captured(1).toDouble()), 215);
        QCOMPARE(int(size.captured(2).toDouble()), 396);

        // cups-pdf redraws the glyphs without their text, so the page is checked as a picture:
        // thirteen lines of ink (two items), the first below four empty lines, at the left edge.
        const QString png = QDir::tempPath() + QStringLiteral("/talvorn-invoice");
        // With -singlefile no page number is added to the name, so the picture is found at the
        // base name plus .png.
        Run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"),
             QStringLiteral("-singlefile"), pdf, png});
        const QImage page(png + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        const QList<InkBand> bands = InkBands(page);
        QCOMPARE(bands.size(), 13);
        // The distance between the tops of the first two bands serves as the line pitch in pixels.
        // Four empty lines should put the first band about four pitches down; asking for more than
        // three leaves room for glyph height and margins.
        const int pitch = bands.at(1).top - bands.at(0).top;
        QVERIFY2(bands.first().top > 3 * pitch, qPrintable(QString::number(bands.first().top)));
        // At 150 dpi twelve pixels are about 2 mm.
        QVERIFY2(LeftmostInk(page) < 12, qPrintable(QString::number(LeftmostInk(page))));
        QFile::remove(pdf);
        qInfo("page rendered to %s/talvorn-invoice.png", qPrintable(QDir::tempPath()));
    }

    // The same QtSystemPrinter object takes both jobs, because the second one depends on the
    // printer chosen by the first. The second name differs from the queue's in case alone and must
    // still end up in the same queue without an error.
    void unknownNameKeepsTheChosenPrinter() {
        if (QPrinterInfo::printerInfo(QStringLiteral("TalvornPDF")).isNull()) {
            QSKIP("no CUPS queue TalvornPDF: run scripts/cups-pdf-queue.sh");
        }
        QString error;
        QtSystemPrinter printers;
        const QStringList lines = InvoiceLines(SampleInvoice(), InvoiceOutput::SystemPrinter);
        const QString chosen = UniqueLabel();
        QVERIFY2(
            PrintOnSystemPrinter(printers, QStringLiteral("TalvornPDF"), chosen, lines, &error),
            qPrintable(error));
        // Waiting here also makes sure the first job is through before the second is sent.
        QFile::remove(WaitForPdf(chosen));
        const QString label = UniqueLabel();
        QVERIFY2(PrintOnSystemPrinter(printers, QStringLiteral("talvornpdf"), label, lines, &error),
                 qPrintable(error));
        const QString pdf = WaitForPdf(label);
        QVERIFY2(!pdf.isEmpty(), "the job went elsewhere");
        QFile::remove(pdf);
    }

    void parallelPort_data() {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("plain file") << false;
        QTest::newRow("fifo") << true;
    }
    // Runs once with the port as an ordinary file and once as a FIFO, and expects the same bytes
    // from both.
    void parallelPort() {
        QFETCH(bool, fifo);
        TestAppFolder app;
        const QString path = app.port(QStringLiteral("LPT1"));
        QProcess reader;
        if (!fifo) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
#ifdef Q_OS_WIN
            QSKIP("Wine: Windows has no named FIFOs in the file system");
#else
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
            // Opening a FIFO for writing needs a reader at the other end, so cat is started before
            // the print.
            reader.start(QStringLiteral("cat"), {path});
            QVERIFY(reader.waitForStarted());
        }
        const QByteArray text = ParallelPortText(SampleInvoice());
        QString error;
        QVERIFY2(PrintOnParallelPort(text, &error), qPrintable(error));
        QByteArray received;
        if (fifo) {
            // cat ends when the writer closes the FIFO, so this also shows that the port was
            // closed after printing.
            QVERIFY(reader.waitForFinished(5000));
            received = reader.readAllStandardOutput();
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            received = file.readAll();
        }
        QCOMPARE(received, text);
        // The text closes with a form feed on a line of its own.
        QVERIFY(received.endsWith("\r\n\x0c\r\n"));
    }

    void parallelPortFault() {
        TestAppFolder app;
        // A directory in place of the port cannot be opened for writing, which makes the print
        // fail.
        QVERIFY(QDir().mkpath(app.port(QStringLiteral("LPT1"))));
        QString error;
        QVERIFY(!PrintOnParallelPort("x", &error));
        QVERIFY2(error.startsWith(QStringLiteral("LPT1 無法寫入")), qPrintable(error));
    }

    void serialPrinterPacedWrites() {
        TestAppFolder app;
        SerialPeer peer(app.path(), "COM5");
        QVERIFY2(peer.ready(), "socat pty pair");
        const QByteArray expected =
            Cp950Lines(InvoiceLines(SampleInvoice(), InvoiceOutput::SerialPrinter), "\n") + "\x0c";
        SerialLink link;
        QString error;
        QElapsedTimer clock;
        peer.restartClock();
        clock.start();
        QVERIFY2(PrintOnSerialPrinter(link, 5, SerialPrinterWrites(SampleInvoice()), &error),
                 qPrintable(error));
        const qint64 took = clock.elapsed();
        // The opening second and six pauses of 0.3 s come to 2.8 s. The floor of 4100 ms is above
        // that, so the call is expected to wait longer than these alone.
        QVERIFY2(took >= 4100 && took < 6500, qPrintable(QString::number(took)));
        QVERIFY(!link.isOpen());
        QCOMPARE(peer.waitForBytes(expected.size()), expected);
        // The received bytes equal expected, so this shows that lines went out with a line feed
        // and no carriage return.
        QVERIFY(!expected.contains('\r'));
        // The first byte after the opening second; the form feed after six pauses of 0.3 s.
        const qint64 first = peer.arrivalOf(0);
        const qint64 formFeed = peer.arrivalOf(expected.size() - 1);
        QVERIFY2(first >= 950 && first < 2000, qPrintable(QString::number(first)));
        // Six pauses make 1800 ms; 1750 allows for small differences in the arrival times.
        QVERIFY2(formFeed - first >= 1750 && formFeed - first < 3500,
                 qPrintable(QString::number(formFeed - first)));
    }

    // The port name exists here but is a plain file, not a terminal. The cash drawer and line test
    // faults below use a name that was never created.
    void serialPrinterFault() {
        TestAppFolder app;
        QFile notAPort(app.port(QStringLiteral("COM9")));
        QVERIFY(notAPort.open(QIODevice::WriteOnly));
        notAPort.close();
        SerialLink link;
        QString error;
        QVERIFY(!PrintOnSerialPrinter(link, 9, SerialPrinterWrites(SampleInvoice()), &error));
        QVERIFY2(error.startsWith(QStringLiteral("COM9 無法開啟")), qPrintable(error));
    }

    void cashDrawer() {
        TestAppFolder app;
        SerialPeer peer(app.path(), "COM6");
        QVERIFY2(peer.ready(), "socat pty pair");
        SerialLink link;
        QString error;
        QElapsedTimer clock;
        peer.restartClock();
        clock.start();
        QVERIFY2(OpenCashDrawer(link, 6, &error), qPrintable(error));
        const qint64 took = clock.elapsed();
        // Both clocks start just before the call: this one measures the whole call, the peer's the
        // wait before the first byte.
        QVERIFY2(took >= 900 && took < 2500, qPrintable(QString::number(took)));
        QVERIFY(!link.isOpen());
        QCOMPARE(peer.waitForBytes(50), QByteArray(50, '\x40'));
        const qint64 first = peer.arrivalOf(0);
        QVERIFY2(first >= 280 && first < 1200, qPrintable(QString::number(first)));
    }

    void cashDrawerFault() {
        TestAppFolder app;
        SerialLink link;
        QString error;
        QVERIFY(!OpenCashDrawer(link, 9, &error));
        QVERIFY(error.startsWith(QStringLiteral("COM9 無法開啟")));
    }

    void printerLineTest() {
        TestAppFolder app;
        SerialPeer peer(app.path(), "COM5");
        QVERIFY2(peer.ready(), "socat pty pair");
        SerialLink link;
        QString error;
        QElapsedTimer clock;
        clock.start();
        // A pty raises no DSR; the port stays open for the operator's answer.
        QCOMPARE(OpenPrinterLine(link, 5, &error), PrinterLine::NotReady);
        const qint64 opened = clock.elapsed();
        // The clock is not restarted between the calls, so the later floor of 2000 ms means that
        // closing takes about another second.
        QVERIFY2(opened >= 1000 && opened < 2000, qPrintable(QString::number(opened)));
        QVERIFY(link.isOpen());
        ClosePrinterLine(link);
        const qint64 took = clock.elapsed();
        QVERIFY2(took >= 2000 && took < 3500, qPrintable(QString::number(took)));
        QVERIFY(!link.isOpen());
        // The line test looks at the signal and must not send a byte to the printer.
        QVERIFY(peer.bytes().isEmpty());
    }

    void printerLineFault() {
        TestAppFolder app;
        SerialLink link;
        QString error;
        // Fault stands for a port that could not be opened, while NotReady above leaves an open
        // link that has to be closed with ClosePrinterLine.
        QCOMPARE(OpenPrinterLine(link, 9, &error), PrinterLine::Fault);
        QVERIFY(error.startsWith(QStringLiteral("COM9 無法開啟")));
    }
};

// QTEST_MAIN sets up the application object that fonts and painting need. The moc output is
// included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(PrintersTest)
#include "test_printers.moc"
