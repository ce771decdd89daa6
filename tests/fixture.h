#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary app folder with the status pictures, a fresh database and default settings;
// "today" is fixed, message boxes are answered by the test.
class TestAppFolder {
  public:
    explicit TestAppFolder(const QString& todayRoc = QStringLiteral("115-12-15"));
    ~TestAppFolder();

    QString path() const { return dir_.path() + u'/'; }
    QString file(const QString& relative) const { return path() + relative; }
    // The lines of a code page 950 file, without their CR LF.
    static QStringList readLines(const QString& filePath);
    QStringList logLines() const;

  private:
    QTemporaryDir dir_;
};
