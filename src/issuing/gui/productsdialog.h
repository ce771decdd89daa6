#pragma once

#include <QDialog>

class Context;
class QComboBox;
class QLineEdit;
class ReportList;
struct Product;

// The shop's product list: find, add, change and delete products, import and export CSV.
class ProductsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ProductsDialog(Context& context, QWidget* parent = nullptr);

  private:
    void buildList();
    void buildEditBoxes();
    void search();
    void showSelected();
    void newProduct();
    void saveProduct();
    void deleteProduct();
    void importFile();
    void exportFile();
    Product productInBoxes() const;

    Context& context_;
    QLineEdit* search_ = nullptr;
    ReportList* list_ = nullptr;
    QString serial_;  // the product in the boxes, empty for a new one
    QLineEdit* code_ = nullptr;
    QLineEdit* barcode_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* price_ = nullptr;
    QComboBox* taxType_ = nullptr;
    QLineEdit* cost_ = nullptr;
};
