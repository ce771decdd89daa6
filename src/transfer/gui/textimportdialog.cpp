/*
 * Turns checked text files of one folder into pending invoices in the database, and shows and
 * prunes that queue beside them. The constructor builds both halves, fills the folder box from the
 * settings and lists its files; from then on file paths are built from the folder box. Importing
 * reads the checked files first, hands the accepted rows to the database in one call, and only
 * then marks those files with the outcome. The queue list is a snapshot: it changes when the
 * operator lists or deletes, not on import. Closing stores the folder and announces a possible
 * change of the queue.
 */
#include "transfer/gui/textimportdialog.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/gui/controls.h"
#include "common/gui/filechooser.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/gui/twips.h"
#include "common/textfile.h"
#include "common/wait.h"
#include "core/context.h"
#include "core/settings.h"
#include "db/database.h"
#include "db/pendingqueue.h"
#include "transfer/gui/transferparts.h"
#include "transfer/invoicefile.h"
#include "transfer/textfiles.h"

using namespace TransferParts;

namespace {

constexpr int kLeft = 120;
constexpr int kFileWidth = 4200;
constexpr int kRightLeft = kLeft + kFileWidth + 120;
// 12900 - 4440 - 120 - 90 = 8250, so the right half ends at 12690, which is 120 short of the
// window's width of 12810.
constexpr int kRightWidth = 12900 - kRightLeft - 120 - 90;
constexpr int kPreviewLines = 30;
constexpr qint64 kPreviewReadLimit = 256 * 1024;
// The state is kept under its own role, so it can be read back without relying on the icon or on
// the tool tip, whose text may carry a reason.
constexpr int kStateRole = Qt::UserRole;

const QString& kBlank() {
    static const QString s = QStringLiteral("空白");
    return s;
}
const QString& kImported() {
    static const QString s = QStringLiteral("成功");
    return s;
}
const QString& kRejected() {
    static const QString s = QStringLiteral("失敗");
    return s;
}

// Sets state, icon and tool tip together so they cannot disagree. The state must be one of the
// three above, as only these have an icon name. A reason goes into the tool tip alone; the stored
// state stays bare, and fileState returns it that way.
void SetFileState(QTreeWidgetItem* item, const QString& state, const QString& reason = {}) {
    static const QHash<QString, QString> icons{
        {kBlank(), QStringLiteral("transfer-file-blank")},
        {kImported(), QStringLiteral("transfer-file-ok")},
        {kRejected(), QStringLiteral("transfer-file-failed")}};
    item->setData(0, kStateRole, state);
    item->setIcon(0, QIcon(QStringLiteral(":/icons/%1.svg").arg(icons.value(state))));
    item->setToolTip(0, reason.isEmpty() ? state : state + QStringLiteral(": ") + reason);
}

// These three share one signature so that setAllChecks can take each as a plain function pointer;
// this one and the next ignore the old state.
Qt::CheckState Checked(Qt::CheckState) {
    return Qt::Checked;
}
Qt::CheckState Unchecked(Qt::CheckState) {
    return Qt::Unchecked;
}
Qt::CheckState Flipped(Qt::CheckState state) {
    return state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
}

}  // namespace

TextImportDialog::TextImportDialog(Context& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("文字檔匯入待印"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Twips(12900 - 90), Twips(7905 - 405));
    // Order matters: the two build calls create the widgets that the next three lines write to,
    // and listFiles reads the folder box, so the box must be filled before it.
    buildFilePart();
    buildQueuePart();
    showInstructions();
    folder_->setText(context_.settings().ImportFolder);
    listFiles();
}

QString TextImportDialog::fileState(const QTreeWidgetItem* item) {
    return item->data(0, kStateRole).toString();
}

void TextImportDialog::buildFilePart() {
    Controls::Label(this, QStringLiteral("目錄"), kLeft, 150, 480);
    folder_ = ReadOnlyBox(this, QStringLiteral("Text10"), kLeft + 480, 150, kFileWidth - 480 - 480);
    auto* pick = new QPushButton(QStringLiteral("..."), this);
    pick->setObjectName(QStringLiteral("Command21"));
    // A push button in a dialog is auto-default otherwise, and Enter could then open the folder
    // chooser.
    pick->setAutoDefault(false);
    PlaceTwips(pick, kLeft + kFileWidth - 420, 150, 420, Controls::kBoxHeight);

    files_ = new ReportList(this);
    files_->setObjectName(QStringLiteral("ListView5"));
    files_->setColumns({{QStringLiteral("檔名"), 3600}});
    PlaceTwips(files_, kLeft, 600, kFileWidth, 5160);

    Controls::Label(this, QStringLiteral("檔案"), kLeft, 5880, 480);
    fileCount_ = ReadOnlyBox(this, QStringLiteral("Text1"), kLeft + 480, 5880, 1200);
    Controls::Label(this, QStringLiteral("選取"), kLeft + 1860, 5880, 480);
    checkedCount_ = ReadOnlyBox(this, QStringLiteral("Text2"), kLeft + 2340, 5880, 1200);
    fileCount_->setAlignment(Qt::AlignRight);
    checkedCount_->setAlignment(Qt::AlignRight);

    constexpr int kButtonTop = 6420;
    QPushButton* all =
        PictureButton(this, QStringLiteral("Command2"), QStringLiteral("transfer-check-all"),
                      QStringLiteral("全選"), kLeft, kButtonTop);
    QPushButton* invert =
        PictureButton(this, QStringLiteral("Command3"), QStringLiteral("transfer-check-invert"),
                      QStringLiteral("反選"), kLeft + 720, kButtonTop);
    QPushButton* none =
        PictureButton(this, QStringLiteral("Command4"), QStringLiteral("transfer-check-none"),
                      QStringLiteral("全不選"), kLeft + 1440, kButtonTop);
    QPushButton* import =
        PictureButton(this, QStringLiteral("Command23"), QStringLiteral("queue-import"),
                      QStringLiteral("匯入"), kLeft + kFileWidth - 600, kButtonTop);

    connect(pick, &QPushButton::clicked, this, &TextImportDialog::chooseFolder);
    connect(all, &QPushButton::clicked, this,
            [this] { setAllChecks(Checked, QStringLiteral("匯入待印--全選")); });
    connect(none, &QPushButton::clicked, this,
            [this] { setAllChecks(Unchecked, QStringLiteral("匯入待印--全不選")); });
    connect(invert, &QPushButton::clicked, this,
            [this] { setAllChecks(Flipped, QStringLiteral("匯入待印--反選")); });
    connect(import, &QPushButton::clicked, this, &TextImportDialog::importFiles);
    // A tick by the operator arrives here as itemChanged; listFiles and setAllChecks block this
    // signal and recount once at the end.
    connect(files_, &QTreeWidget::itemChanged, this, &TextImportDialog::showCheckedCount);
    connect(files_, &ReportList::rowDoubleClicked, this, &TextImportDialog::preview);
}

void TextImportDialog::buildQueuePart() {
    preview_ = new QPlainTextEdit(this);
    preview_->setObjectName(QStringLiteral("Text7"));
    preview_->setReadOnly(true);
    preview_->setLineWrapMode(QPlainTextEdit::NoWrap);
    preview_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    preview_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PlaceTwips(preview_, kRightLeft, 150, kRightWidth, 3150);

    queue_ = new ReportList(this);
    queue_->setObjectName(QStringLiteral("ListView4"));
    queue_->setColumns(PendingListColumns());
    queue_->header()->setSectionsClickable(false);
    PlaceTwips(queue_, kRightLeft, 3420, kRightWidth, 2880);

    constexpr int kButtonTop = 6420;
    Controls::Label(this, QStringLiteral("筆數"), kRightLeft, kButtonTop + 135, 480);
    queueCount_ =
        ReadOnlyBox(this, QStringLiteral("Text22"), kRightLeft + 480, kButtonTop + 135, 1200);
    queueCount_->setAlignment(Qt::AlignRight);
    const int right = kRightLeft + kRightWidth;
    listQueue_ = PictureButton(this, QStringLiteral("Command1"), QStringLiteral("queue-list"),
                               QStringLiteral("列出待印發票"), right - 2040, kButtonTop);
    QPushButton* deleteOne =
        PictureButton(this, QStringLiteral("Command24"), QStringLiteral("queue-delete"),
                      QStringLiteral("刪除一筆"), right - 1320, kButtonTop);
    QPushButton* deleteAll =
        PictureButton(this, QStringLiteral("Command25"), QStringLiteral("transfer-queue-clear"),
                      QStringLiteral("全部刪除"), right - 600, kButtonTop);
    connect(listQueue_, &QPushButton::clicked, this, &TextImportDialog::listQueue);
    connect(deleteOne, &QPushButton::clicked, this, &TextImportDialog::deleteQueueRow);
    connect(deleteAll, &QPushButton::clicked, this, &TextImportDialog::deleteWholeQueue);
}

// Uses the preview box for the format rules and a sample, so the text stays until the first
// double-click on a file clears it.
void TextImportDialog::showInstructions() {
    const QStringList lines{
        QStringLiteral("由文字檔匯入發票, 必須依照指定的格式, 才能匯入."),
        QStringLiteral("不正確的文字檔請勿匯入, 以免影響發票的正確性."),
        QStringLiteral("一個文字檔即為一張發票,可以多檔同時匯入."),
        QStringLiteral("文字檔第一行是買受人的公司名稱,統一編號及代碼,不知代碼請填 0"),
        QStringLiteral("第二行以後為發票項目,格式為:發票品名,數量,單價,單成本,代碼,不知代碼請填 0"),
        QStringLiteral("項目最多為六項, 超過六項,整張發票皆不處理"),
        QStringLiteral("以下為正確的文字檔內容樣本:"),
        QString(),
        QStringLiteral("好業績公司,87654321,0"),
        QStringLiteral("可愛布娃娃,2,680,450,0"),
        QStringLiteral("造形手電筒,1,280,150,0"),
        QStringLiteral("星座相框,1,420,318,0"),
        QStringLiteral("卡通馬克杯,3,145,108,0"),
    };
    preview_->setPlainText(lines.join(u'\n'));
}

void TextImportDialog::chooseFolder() {
    const QString picked = FileChooser::folder(this).trimmed();
    if (picked.isEmpty()) return;
    folder_->setText(WithTrailingSeparator(picked));
    listFiles();
}

QString TextImportDialog::filePath(const QString& name) const {
    return WithTrailingSeparator(folder_->text()) + name;
}

// Rebuilds the list from the folder, so earlier checks and import results are dropped: each row
// starts unchecked and blank.
void TextImportDialog::listFiles() {
    files_->hide();
    files_->beginRefill();
    {
        BusyCursor busy;
        // Setting the check, state, icon and tip of a new row could each emit itemChanged and
        // recount all rows so far; with the signals blocked the count is taken once below.
        const QSignalBlocker quiet(files_);
        for (const QString& name : ListTextFiles(WithTrailingSeparator(folder_->text()))) {
            QTreeWidgetItem* item = files_->addRow({name});
            item->setCheckState(0, Qt::Unchecked);
            SetFileState(item, kBlank());
        }
    }
    files_->show();
    fileCount_->setText(QString::number(files_->rowCount()));
    showCheckedCount();
}

// next maps a row's old check state to its new one: with checks on, off, on, Flipped gives off,
// on, off and the count box goes from 2 to 1.
void TextImportDialog::setAllChecks(Qt::CheckState (*next)(Qt::CheckState),
                                    const QString& message) {
    {
        const QSignalBlocker quiet(files_);
        for (int i = 0; i < files_->rowCount(); ++i) {
            QTreeWidgetItem* item = files_->row(i);
            item->setCheckState(0, next(item->checkState(0)));
        }
    }
    files_->viewport()->update();
    showCheckedCount();
    context_.log().write(message);
}

void TextImportDialog::showCheckedCount() {
    int checked = 0;
    for (int i = 0; i < files_->rowCount(); ++i) {
        checked += files_->row(i)->checkState(0) == Qt::Checked;
    }
    checkedCount_->setText(QString::number(checked));
}

void TextImportDialog::preview() {
    // Cleared first, so a file that has gone or cannot be read leaves an empty box instead of the
    // text of the previous file.
    preview_->clear();
    const int row = files_->selectedRow();
    if (row < 0) return;
    const QString path = filePath(files_->text(row, 0));
    if (!QFileInfo(path).isFile()) return;
    const std::optional<QByteArray> bytes = ReadFileStart(path, kPreviewReadLimit);
    if (!bytes) return;
    preview_->setPlainText(PreviewLines(*bytes, kPreviewLines).join(u'\n'));
}

// Works in three steps: read the checked files, insert the rows that came out in one call, then
// mark the files that gave them. With three files checked and one refused, rows and readItems hold
// two entries each; the refused file is marked at once with its reason, and the other two get
// their mark from the outcome of the insert.
void TextImportDialog::importFiles() {
    if (files_->rowCount() == 0 || folder_->text().isEmpty()) return;
    QList<PendingRow> rows;
    QList<QTreeWidgetItem*> readItems;
    {
        BusyCursor busy;
        for (int i = 0; i < files_->rowCount(); ++i) {
            QTreeWidgetItem* item = files_->row(i);
            const QString path = filePath(item->text(0));
            // A checked file that has vanished since the listing is passed over and keeps its old
            // mark.
            if (item->checkState(0) == Qt::Checked && QFileInfo(path).isFile()) {
                const std::optional<QByteArray> bytes = ReadFileStart(path, kInvoiceFileReadLimit);
                const InvoiceFileRead read =
                    bytes ? ReadInvoiceFile(*bytes)
                          : InvoiceFileRead{std::nullopt, QStringLiteral("無法讀取檔案")};
                if (read.row) {
                    rows << *read.row;
                    readItems << item;
                } else {
                    SetFileState(item, kRejected(), read.refusal);
                }
            }
            // The selection moves along with the loop, over unchecked rows too, so it ends on the
            // last row.
            files_->selectRow(i);
        }
    }
    QString failure;
    try {
        BusyCursor busy;
        InsertPendingRows(context_.books(), rows);
    } catch (const DbError& error) {
        failure = error.message();
    }
    // The insert is judged as a whole: if it throws, each file that was read well is marked failed
    // with the database's message.
    for (QTreeWidgetItem* item : readItems) {
        SetFileState(item, failure.isEmpty() ? kImported() : kRejected(), failure);
    }
    context_.log().write(QStringLiteral("匯入待印--匯入"));
    if (!failure.isEmpty()) {
        MessageBox::inform(this, failure);
        return;
    }
    // The list button shows a picture only; its tool tip names it.
    MessageBox::inform(this, QStringLiteral("匯入完成, 請按 [") + listQueue_->toolTip() +
                                 QStringLiteral("] 按鈕, 資料格式不正確者自動剔除"));
}

void TextImportDialog::listQueue() {
    // Fetched into a local first, so a database error leaves the displayed queue and its count
    // unchanged.
    QList<QStringList> rows;
    try {
        BusyCursor busy;
        rows = ListPending(context_.books());
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
        return;
    }
    queue_->refill(rows);
    context_.log().write(QStringLiteral("匯入待印--列出待印"));
    queueCount_->setText(QString::number(queue_->rowCount()));
}

void TextImportDialog::deleteQueueRow() {
    const int row = queue_->selectedRow();
    if (row < 0) return;
    if (!MessageBox::ask(this,
                         QStringLiteral("確定要刪除 [") + queue_->text(row, 0) + u',' +
                             queue_->text(row, 1) + QStringLiteral("] 這筆資料嗎?"),
                         QStringLiteral("警告"))) {
        return;
    }
    try {
        // The last column holds the key that DeletePending needs; a column added after it in
        // PendingListColumns would break this.
        DeletePending(context_.books(), queue_->text(row, queue_->columnCount() - 1));
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
        return;
    }
    // Done only after the database delete went through, so the list does not drop a row that is
    // still stored.
    queue_->removeSelectedRow();
    queueCount_->setText(QString::number(queue_->rowCount()));
    context_.log().write(QStringLiteral("匯入待印--刪除一筆"));
}

void TextImportDialog::deleteWholeQueue() {
    if (!MessageBox::ask(this, QStringLiteral("確定要清除全部待印發票?"), QStringLiteral("警告"))) {
        return;
    }
    try {
        // Acts on the database, not on the listed rows, so pending rows that were never listed
        // here go too.
        DeleteAllPending(context_.books());
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
        return;
    }
    context_.log().write(QStringLiteral("匯入待印--全部清空"));
    queue_->beginRefill();
    queueCount_->setText(QStringLiteral("0"));
}

// Closing with the title bar button or Esc comes here as well, through QDialog::reject, so the
// folder is stored on those ways out too.
void TextImportDialog::done(int result) {
    // The folder chosen is the one offered next time.
    AppSettingsRecord settings = context_.settings();
    settings.ImportFolder = folder_->text();
    // A failed save is reported but does not keep the window open.
    if (const QString failure = context_.saveSettings(settings); !failure.isEmpty()) {
        MessageBox::inform(this, failure);
    }
    QDialog::done(result);
    context_.log().write(QStringLiteral("待印--文字檔匯入"), true);
    // The screen's queue list shows what arrived while the window was open.
    Q_EMIT context_.pendingChanged();
}
