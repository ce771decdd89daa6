#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct EInvoiceSettingsRecord;

// Where the upload client picks the program's messages up: its home, and the folders of the
// storage category (invoices, voids, allowances) and the message category (blank numbers), each
// empty for the client's default below its home. The client keeps each path as a setting of its
// own, so a shop that moved them sets them here too.
struct UploadHome {
    // A home with the client's default category folders.
    UploadHome(const QString& home = {}) : home(home) {}  // NOLINT(google-explicit-constructor)
    QString home, storage, message;

    // The category folder of a message type: <category>/<type>/SRC is its drop folder.
    QString categoryFolder(const QString& messageType) const;
    // The folder that must exist before a message of the type is written: the category folder
    // when it is set, else the home.
    QString root(const QString& messageType) const;
    bool exists(const QString& messageType) const;
    bool isSet() const;
};
UploadHome UploadHomeOf(const EInvoiceSettingsRecord& settings);

// The upload client's folder of the files it downloaded and verified (results, allocations,
// purchase invoices): the results setting, else Unpack/BAK below the client's home.
QString ClientVerifiedFolder(const EInvoiceSettingsRecord& settings);

// One file the client downloaded: its name below the type's folder, and its bytes or why they
// could not be read, in the operator's words.
struct DownloadedFile {
    QString name;
    QByteArray bytes;
    QString error;
};
// Every file below <verified>/<type> (the client files them by day and hour), in name order.
QList<DownloadedFile> ReadDownloadedFiles(const QString& verifiedFolder, const QString& type);
