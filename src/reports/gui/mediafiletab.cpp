/*
 * Builds the tab for the media file and writes the file when asked. writeFile() checks the year,
 * makes sure a folder is set, reads the period from the books, turns it into a MediaFile and
 * writes that, with each stage able to stop the run with a message. A successful run is summed up
 * in the result box. The folder and the customs mark live in function-level statics, so a tab made
 * later in the same run starts with the last choices.
 */
#include "reports/gui/mediafiletab.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/gui/filechooser.h"
#include "common/gui/messagebox.h"
#include "common/gui/twips.h"
#include "common/roc.h"
#include "common/wait.h"
#include "core/context.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"
#include "issuing/gui/screenparts.h"
#include "purchases/gui/formparts.h"
#include "reports/mediafile.h"

namespace {

// The folder chosen last in this run.
QString& LastFolder() {
    // Created on the first call and kept until the program ends. Callers get a reference, so
    // assigning to the result of the call stores the new folder.
    static QString folder;
    return folder;
}

// The paper zero-rated sales' customs mark chosen last in this run.
QString& LastPaperCustomsMark() {
    // Starts as "1", which must equal the data of one of the combo entries, since the constructor
    // finds the entry to select by it.
    static QString mark = QStringLiteral("1");
    return mark;
}

}  // namespace

MediaFileTab::MediaFileTab(Context& context, QWidget* parent) : QWidget(parent), context_(context) {
    using ScreenParts::TitleBox;
    TitleBox(this, QStringLiteral("年度"), 90, 600, 750);
    TitleBox(this, QStringLiteral("月份"), 900, 600, 1200);
    TitleBox(this, QStringLiteral("存放資料夾"), 2160, 600, 6000);
    year_ = FormParts::TextBox(this, QStringLiteral("MediaYear"), 90, 930, 750);
    year_->setText(TodayRoc().section(u'-', 0, 0));
    period_ = new QComboBox(this);
    period_->setObjectName(QStringLiteral("MediaPeriod"));
    period_->addItems(Periods());
    // Preselects the period that holds the current month. The combo is not editable, so a text
    // that is not among Periods() would leave the selection as it was.
    period_->setCurrentText(PeriodOfMonthText(TodayRoc().section(u'-', 1, 1)));
    PlaceTwips(period_, 900, 930, 1200, Controls::kBoxHeight);
    folder_ = FormParts::TextBox(this, QStringLiteral("MediaFolder"), 2160, 930, 6000,
                                 FormParts::Box::ReadOnly);
    folder_->setText(LastFolder());
    QPushButton* pick = FormParts::Button(this, QStringLiteral("MediaPickFolder"),
                                          QStringLiteral("選擇資料夾..."), 8280, 900, 1800, 405);
    QPushButton* write = FormParts::Button(this, QStringLiteral("MediaWrite"),
                                           QStringLiteral("產生媒體申報檔"), 10410, 900, 2400, 405);
    TitleBox(this, QStringLiteral("紙本零稅率發票通關方式"), 90, 1500, 3600);
    paperCustoms_ = new QComboBox(this);
    paperCustoms_->setObjectName(QStringLiteral("MediaPaperCustoms"));
    paperCustoms_->addItem(QStringLiteral("1 非經海關出口"), QStringLiteral("1"));
    paperCustoms_->addItem(QStringLiteral("2 經海關出口"), QStringLiteral("2"));
    paperCustoms_->setCurrentIndex(paperCustoms_->findData(LastPaperCustomsMark()));
    PlaceTwips(paperCustoms_, 90, 1830, 3600, Controls::kBoxHeight);
    result_ = new QPlainTextEdit(this);
    result_->setObjectName(QStringLiteral("MediaResult"));
    result_->setReadOnly(true);
    PlaceTwips(result_, 90, 2400, 12765, 6100);
    connect(pick, &QPushButton::clicked, this, &MediaFileTab::pickFolder);
    connect(write, &QPushButton::clicked, this, &MediaFileTab::writeFile);
    // Stores the mark as soon as the selection changes, whether or not a file is written
    // afterwards.
    connect(paperCustoms_, &QComboBox::currentIndexChanged, this,
            [this] { LastPaperCustomsMark() = paperCustoms_->currentData().toString(); });
}

void MediaFileTab::pickFolder() {
    const QString folder = FileChooser::folder(this);
    // An empty result keeps both the folder shown and the remembered one.
    if (folder.isEmpty()) return;
    folder_->setText(folder);
    LastFolder() = folder;
}

void MediaFileTab::writeFile() {
    if (!IsValidYearText(year_->text())) {
        MessageBox::inform(this, QStringLiteral("年度不正確"));
        return;
    }
    // Without a folder the user is asked once; if none is chosen, the second check ends the run
    // without a message.
    if (folder_->text().isEmpty()) pickFolder();
    if (folder_->text().isEmpty()) return;
    MediaFile file;
    {
        BusyCursor busy;
        try {
            // Reading and building happen before anything is written, so a database error or a
            // refusal leaves the folder as it was.
            file = MakeMediaFile(ReadMediaPeriod(
                context_.books(), context_.settings(), context_.eInvoice(), year_->text().trimmed(),
                period_->currentText(), paperCustoms_->currentData().toString()));
        } catch (const DbError& error) {
            MessageBox::inform(this, error.message());
            return;
        }
    }
    if (!file.refusal.isEmpty()) {
        MessageBox::inform(this, file.refusal);
        return;
    }
    const QString failure = WriteMediaFile(folder_->text(), file);
    if (!failure.isEmpty()) {
        MessageBox::inform(this, failure);
        return;
    }
    const QString path = QDir::toNativeSeparators(QDir(folder_->text()).filePath(file.fileName));
    QStringList lines{QStringLiteral("媒體申報檔已寫入: ") + path,
                      QStringLiteral("銷項 %1 筆, 作廢 %2 筆, 空白 %3 筆, 進項 %4 筆")
                          .arg(file.sales)
                          .arg(file.voids)
                          .arg(file.blanks)
                          .arg(file.purchases)};
    // One nonzero count is enough to show the line, so 0 and 2 are both printed; with two zeros it
    // is left out.
    if (file.saleAllowances + file.purchaseAllowances > 0) {
        lines << QStringLiteral("銷項折讓 %1 筆, 進項折讓 %2 筆")
                     .arg(file.saleAllowances)
                     .arg(file.purchaseAllowances);
    }
    // Warnings do not stop the run: the file is already written here. The empty string puts a
    // blank line before them.
    if (!file.warnings.isEmpty()) {
        lines << QString() << QStringLiteral("請注意 (檔案仍已寫入):") << file.warnings;
    }
    // Replaces the summary of the previous run. The early returns above do not reach this, so
    // after a failed run the older summary still stands.
    result_->setPlainText(lines.join(u'\n'));
    context_.log().write(QStringLiteral("申報--媒體申報檔(") + path + u')');
}
