#include "app/helpviewer.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineView>

#include "common/controls.h"
#include "common/twips.h"
#include "core/program.h"

namespace {
QString MissingPage(const QString& path) {
    return QStringLiteral(
               "<html><head><meta charset=\"utf-8\"><title>求助</title></head>"
               "<body style=\"font-family: sans-serif; margin: 2em\">"
               "<h2>找不到說明檔</h2><p>") +
           QDir::toNativeSeparators(path).toHtmlEscaped() +
           QStringLiteral(" 不存在, 請重新安裝程式或向經銷商索取說明檔。</p></body></html>");
}

QUrl HelpPageUrl() {
    return QUrl::fromLocalFile(AppFolder() + QStringLiteral("help/index.htm"));
}
}  // namespace

HelpViewer::HelpViewer(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      view_(new QWebEngineView(this)) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("求助"));
    setFixedSize(Twips(11985), Twips(8430));
    // QDialog centres itself on its owner when shown.
    view_->setGeometry(rect());
    Controls::CloseWindowOnEscape(this);
    const QUrl page = HelpPageUrl();
    if (QFileInfo::exists(page.toLocalFile())) {
        view_->load(page);
    } else {
        view_->setHtml(MissingPage(page.toLocalFile()));
    }
}
