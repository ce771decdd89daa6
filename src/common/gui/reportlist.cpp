#include "common/gui/reportlist.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "common/collation.h"
#include "common/gui/twips.h"

namespace {
// A row that sorts by the text of the sort column in the order of names.
class ReportRow : public QTreeWidgetItem {
  public:
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return CompareNames(text(column), other.text(column)) < 0;
    }
};
}  // namespace

ReportList::ReportList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setMinimumSectionSize(0);
    // Keep the selection as visible as with the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    connect(header(), &QHeaderView::sectionClicked, this, &ReportList::clickColumn);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { Q_EMIT rowDoubleClicked(); });
}

void ReportList::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && currentItem()) {
        // Picked here; the dialog's default button does not get it as well.
        event->accept();
        Q_EMIT rowDoubleClicked();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void ReportList::setColumns(const QList<Column>& columns) {
    columns_ = columns;
    QStringList titles;
    for (const Column& c : columns) titles << c.title;
    setColumnCount(static_cast<int>(columns.size()));
    setHeaderLabels(titles);
    for (int i = 0; i < columns.size(); ++i) {
        const Column& c = columns.at(i);
        setColumnHidden(i, c.twips == 0);
        if (c.twips > 0) setColumnWidth(i, Twips(c.twips));
        headerItem()->setTextAlignment(
            i, (c.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
}

void ReportList::applyAlignment(QTreeWidgetItem* item) const {
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_.at(i).rightAligned)
            item->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    }
}

QTreeWidgetItem* ReportList::makeItem(const QStringList& texts) const {
    auto* item = new ReportRow;
    const int count = std::min(static_cast<int>(texts.size()), columnCount());
    for (int i = 0; i < count; ++i) item->setText(i, texts.at(i));
    applyAlignment(item);
    return item;
}

QTreeWidgetItem* ReportList::addRow(const QStringList& texts) {
    QTreeWidgetItem* item = makeItem(texts);
    addTopLevelItem(item);
    if (sorted_) sortItems(sortKey_, sortOrder_);
    if (!currentItem()) selectRow(indexOfTopLevelItem(item));
    return item;
}

QTreeWidgetItem* ReportList::insertRowAtTop(const QStringList& texts) {
    QTreeWidgetItem* item = makeItem(texts);
    insertTopLevelItem(0, item);
    if (sorted_) sortItems(sortKey_, sortOrder_);
    selectRow(indexOfTopLevelItem(item));
    return item;
}

void ReportList::beginRefill() {
    sorted_ = false;
    header()->setSortIndicatorShown(false);
    clear();
}

void ReportList::refill(const QList<QStringList>& rows) {
    setVisible(false);
    beginRefill();
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const QStringList& texts : rows) items << makeItem(texts);
    addTopLevelItems(items);
    selectRow(0);
    setVisible(true);
}

QString ReportList::text(int rowIndex, int column) const {
    const QTreeWidgetItem* item = topLevelItem(rowIndex);
    return item ? item->text(column) : QString();
}

QStringList ReportList::rowTexts(int rowIndex) const {
    QStringList texts;
    const QTreeWidgetItem* item = topLevelItem(rowIndex);
    if (!item) return texts;
    for (int i = 0; i < columnCount(); ++i) texts << item->text(i);
    return texts;
}

int ReportList::selectedRow() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!selected.isEmpty()) return indexOfTopLevelItem(selected.first());
    return currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
}

void ReportList::selectRow(int index) {
    QTreeWidgetItem* item = topLevelItem(index);
    if (!item) return;
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
}

void ReportList::removeSelectedRow() {
    const int index = selectedRow();
    if (index < 0) return;
    delete takeTopLevelItem(index);
    if (rowCount() > 0) selectRow(std::min(index, rowCount() - 1));
}

void ReportList::clickColumn(int column) {
    sortOrder_ = (column == sortKey_ && sortOrder_ == Qt::AscendingOrder) ? Qt::DescendingOrder
                                                                          : Qt::AscendingOrder;
    sortKey_ = column;
    sorted_ = true;
    header()->setSortIndicator(sortKey_, sortOrder_);
    header()->setSortIndicatorShown(true);
    sortItems(sortKey_, sortOrder_);
}
