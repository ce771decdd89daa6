#pragma once

#include <QDialog>

class Context;
class QComboBox;
class QLineEdit;
class ReportList;

// The e-invoice numbers the platform allocated, period by period, and which till made a box of
// each booklet; imports the allocation files the upload client downloaded.
class AllocationsDialog : public QDialog {
    Q_OBJECT

  public:
    AllocationsDialog(Context& context, const QString& verifiedFolder, QWidget* parent = nullptr);

    void fill();
    void importFiles();

  private:
    Context& context_;
    QString verifiedFolder_;
    QLineEdit* year_;
    QComboBox* period_;
    ReportList* list_;
};
