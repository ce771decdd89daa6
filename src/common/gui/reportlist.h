#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include "common/reportcolumn.h"

// A report-style list: rows of texts under column headers, not edited in place, the selection
// visible without the focus, width-0 columns hidden but holding their values, and the shared
// column-click sorting rule.
class ReportList : public QTreeWidget {
    Q_OBJECT
  public:
    using Column = ReportColumn;

    explicit ReportList(QWidget* parent = nullptr);

    void setColumns(const QList<Column>& columns);
    // Appends a row; texts beyond the columns are ignored, missing ones are empty.
    QTreeWidgetItem* addRow(const QStringList& texts);
    QTreeWidgetItem* insertRowAtTop(const QStringList& texts);
    // Empties the list and switches sorting off, keeping the sort column and order.
    void beginRefill();
    // Empties the list and fills it with the rows, hidden while it fills; the first row is
    // selected.
    void refill(const QList<QStringList>& rows);

    int rowCount() const { return topLevelItemCount(); }
    QTreeWidgetItem* row(int index) const { return topLevelItem(index); }
    QString text(int rowIndex, int column) const;
    QStringList rowTexts(int rowIndex) const;
    // Index of the selected row, or -1.
    int selectedRow() const;
    void selectRow(int index);
    // Removes the selected row and keeps a neighbour selected and in view.
    void removeSelectedRow();

    // The column-click sorting rule: a new column sorts ascending, the same column flips.
    void clickColumn(int column);
    int sortKey() const { return sortKey_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }
    bool isSorted() const { return sorted_; }

  Q_SIGNALS:
    // A row was double-clicked, or Enter was pressed on the current row: the row is picked.
    void rowDoubleClicked();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void applyAlignment(QTreeWidgetItem* item) const;
    QTreeWidgetItem* makeItem(const QStringList& texts) const;

    QList<Column> columns_;
    int sortKey_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    bool sorted_ = false;
};
