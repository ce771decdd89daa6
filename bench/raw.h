#pragma once

#include <QString>
#include <QVariantList>

// The same statements through a bare SQLite connection on the same file: opened for the action
// with the program's durable settings, every value bound, every column of every row read as text.
class RawConnection {
  public:
    explicit RawConnection(const QString& path);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Runs the statement to its end; gives the number of rows it returned.
    int run(const QString& sql, const QVariantList& values = {});

  private:
    struct sqlite3* db_ = nullptr;
};

// The settings file written again as durably as the program writes it, without the program.
void RawSettingsSave();
