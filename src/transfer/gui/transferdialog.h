#pragma once

#include <QDialog>

class Context;
struct Books;
class QLineEdit;
class QPushButton;
class QTabWidget;
class ReportList;

// Form15: reads customers and stock from text files into lists, writes them into the database,
// and exports the database's customers or stock to a text file.
class TransferDialog : public QDialog {
    Q_OBJECT
  public:
    explicit TransferDialog(Context& context, QWidget* parent = nullptr);

    void done(int result) override;

  private:
    // The controls of one tab page: the import list with its count and buttons, the database
    // list with its.
    struct Page {
        ReportList* imported = nullptr;
        QLineEdit* importedCount = nullptr;
        QPushButton *readButton = nullptr, *writeButton = nullptr, *dropButton = nullptr;
        ReportList* stored = nullptr;
        QLineEdit* storedCount = nullptr;
        QPushButton *listButton = nullptr, *exportButton = nullptr;
    };
    struct PageNames;
    Page buildPage(QWidget* page, const PageNames& names);
    void buildFolderPart();
    void chooseFolder();
    void ListTextFiles();
    // The path of the file selected in the file list, or empty when none is listed.
    QString selectedFilePath() const;
    using RowsOfFile = QList<QStringList> (*)(const QByteArray& bytes);
    using StoredRows = QList<QStringList> (*)(const Books& books);
    // How a page writes its import list: the write itself, the log line with the count as %1,
    // the notice when done and the start of the message when it failed.
    struct Writing {
        int (*write)(const Books& books, const QList<QStringList>& rows);
        QString logged, done, failed;
    };
    void readFile(Page& page, const QString& message, RowsOfFile rowsOf);
    void dropEntry(Page& page, const QString& message);
    void writeEntries(Page& page, const Writing& writing);
    void listDatabase(Page& page, const QString& message, StoredRows rows);
    void exportList(const Page& page, const QString& message);

    Context& context_;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* folder_ = nullptr;      // Text8
    ReportList* files_ = nullptr;      // ListView4
    QLineEdit* exportName_ = nullptr;  // Text9
    Page customers_;                   // ListView1, Text6, ListView3, Text7
    Page stock_;                       // ListView2, Text2, ListView5, Text1
};
