#include "common/gui/pageview.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QImageReader>
#include <QPagedPaintDevice>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

#include "common/cp950.h"

namespace {

const QString kPrintLink = QStringLiteral("page:print");

// A page says it is UTF-8 in its head; the report pages say nothing and are code page 950.
QString Decode(const QByteArray& bytes) {
    static const QRegularExpression utf8(QStringLiteral("<meta[^>]*charset\\s*=\\s*\"?utf-8"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(bytes.left(1024));
    return utf8.match(head).hasMatch() ? QString::fromUtf8(bytes) : Cp950Decode(bytes);
}

// The size a page's style gives an inline picture: small in running text, larger in tables.
int PictureSize(const QString& svgTag) {
    static const QRegularExpression inText(QStringLiteral("class=\"i\""));
    return inText.match(svgTag).hasMatch() ? 20 : 28;
}

QImage DrawSvg(const QString& svg, int size) {
    QByteArray bytes = svg.toUtf8();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "svg");
    // Drawn at twice the size shown, so that it stays sharp on a printed page.
    reader.setScaledSize(QSize(size * 2, size * 2));
    return reader.read();
}

// The pages a document's forced page breaks make: one more than its breaks, tables' and
// paragraphs' alike.
int ForcedPages(const QTextDocument& document) {
    int breaks = 0;
    const auto count = [&breaks](QTextFormat::PageBreakFlags policy) {
        if (policy & QTextFormat::PageBreak_AlwaysBefore) ++breaks;
        if (policy & QTextFormat::PageBreak_AlwaysAfter) ++breaks;
    };
    QList<const QTextFrame*> frames{document.rootFrame()};
    while (!frames.isEmpty()) {
        const QTextFrame* frame = frames.takeLast();
        count(frame->frameFormat().pageBreakPolicy());
        for (const QTextFrame* child : frame->childFrames()) frames << child;
    }
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        count(block.blockFormat().pageBreakPolicy());
    }
    return breaks + 1;
}

}  // namespace

PageView::PageView(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &PageView::followLink);
}

QStringList PageView::SansFamilies() {
    return {QStringLiteral("Noto Sans CJK TC"), QStringLiteral("DejaVu Sans"),
            QStringLiteral("AR PL UMing TW")};
}

bool PageView::showFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QString html = pageHtml(file.readAll());
    shown_ = path;
    document()->setBaseUrl(QUrl::fromLocalFile(path));
    setHtml(html);
    useSansFace();
    return true;
}

QString PageView::pageHtml(const QByteArray& bytes) {
    const QString html = Decode(bytes);

    pictures_.clear();
    static const QRegularExpression svg(QStringLiteral("<svg\\b[^>]*>.*?</svg>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    QString withPictures;
    qsizetype from = 0;
    for (auto it = svg.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString key = QStringLiteral("picture:%1").arg(pictures_.size());
        const int size = PictureSize(m.captured().left(m.captured().indexOf(u'>')));
        pictures_.insert(key, DrawSvg(m.captured(), size));
        withPictures += QStringView(html).mid(from, m.capturedStart() - from);
        withPictures += QStringLiteral("<img src=\"%1\" width=%2 height=%2>").arg(key).arg(size);
        from = m.capturedEnd();
    }
    withPictures += QStringView(html).mid(from);

    static const QRegularExpression printButton(
        QStringLiteral(
            "<input type=button value=\"([^\"]*)\" onclick=\"window\\.print\\(\\);[^\"]*\">"),
        QRegularExpression::CaseInsensitiveOption);
    return withPictures.replace(printButton,
                                QStringLiteral("<a href=\"%1\">[\\1]</a>").arg(kPrintLink));
}

// The pages name Windows faces (Tahoma, Verdana); each text keeps its own face for Latin letters
// and takes a sans-serif Traditional Chinese face for the rest, as the windows do.
void PageView::useSansFace() {
    struct Run {
        int from, length;
        QTextCharFormat format;
    };
    QList<Run> runs;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            QStringList families = format.fontFamilies().toStringList();
            families.removeAll(QStringLiteral("sans-serif"));
            families += SansFamilies();
            format.setFontFamilies(families);
            runs.append({fragment.position(), fragment.length(), format});
        }
    }
    QTextCursor cursor(document());
    // One edit: laid out again after every run, a box report of 250 rows took minutes.
    cursor.beginEditBlock();
    for (const Run& run : runs) {
        cursor.setPosition(run.from);
        cursor.setPosition(run.from + run.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.format);
    }
    cursor.endEditBlock();
    QFont font = document()->defaultFont();
    font.setFamilies(SansFamilies());
    document()->setDefaultFont(font);
}

void PageView::printTo(QPagedPaintDevice* device) const {
    // Laid out on a page measured in screen pixels and scaled onto the device: sizes the pages
    // give in pixels then print as large as they are seen, not as pixels of a 1200 dpi printer.
    constexpr qreal kScreenDpi = 96;
    const std::unique_ptr<QTextDocument> copy(document()->clone());
    // The page's own print button has no place on paper.
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().anchorHref() != kPrintLink) continue;
            QTextCursor cursor(copy.get());
            cursor.setPosition(fragment.fragment().position());
            cursor.setPosition(fragment.fragment().position() + fragment.fragment().length(),
                               QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        }
    }
    const QSizeF sheet(device->widthMM() / 25.4 * kScreenDpi,
                       device->heightMM() / 25.4 * kScreenDpi);
    copy->setPageSize(sheet);
    // A page of the box report a line taller than the sheet pushes its last rows or its page
    // break onto a sheet of their own. A page that forces its breaks is laid out a little smaller
    // then, by a fifth at most, until each forced page fits one sheet.
    if (const int forced = ForcedPages(*copy); forced > 1) {
        for (qreal scale = 1.05; copy->pageCount() > forced && scale < 1.26; scale += 0.05) {
            copy->setPageSize(sheet * scale);
        }
        if (copy->pageCount() > forced) copy->setPageSize(sheet);
    }
    copy->print(device);
}

QVariant PageView::loadResource(int type, const QUrl& name) {
    if (type == QTextDocument::ImageResource) {
        const auto picture = pictures_.constFind(name.toString());
        if (picture != pictures_.constEnd()) return *picture;
    }
    return QTextBrowser::loadResource(type, name);
}

void PageView::followLink(const QUrl& link) {
    if (link.toString() == kPrintLink) {
        Q_EMIT printAsked();
    } else if (link.scheme().isEmpty() || link.isLocalFile()) {
        if (!link.fragment().isEmpty()) scrollToAnchor(link.fragment());
    } else {
        QDesktopServices::openUrl(link);
    }
}
