/*
 * Shows the help page from the program's folder in a fixed-size window, or a built-in page naming
 * the absent file if it cannot be shown.
 */
#include "app/helpviewer.h"

#include <QDir>

#include "common/gui/controls.h"
#include "common/gui/pageview.h"
#include "common/gui/twips.h"
#include "core/program.h"

namespace {
QString MissingPage(const QString& path) {
    return QStringLiteral(
               "<html><head><title>求助</title></head><body>"
               "<h2>找不到說明檔</h2><p>") +
           QDir::toNativeSeparators(path).toHtmlEscaped() +
           QStringLiteral(" 不存在, 請重新安裝程式或向經銷商索取說明檔。</p></body></html>");
}

}  // namespace

HelpViewer::HelpViewer(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      view_(new PageView(this)) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("求助"));
    setFixedSize(Twips(11985), Twips(8430));
    // QDialog centres itself on its owner when shown.
    view_->setGeometry(rect());
    Controls::CloseWindowOnEscape(this);
    const QString page = AppFolder() + QStringLiteral("help/index.htm");
    // showFile reports failure by returning false; the fallback then tells the operator which path
    // was tried.
    if (!view_->showFile(page)) view_->setHtml(MissingPage(page));
}
