#pragma once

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
