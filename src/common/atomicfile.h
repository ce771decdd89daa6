#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include "common/textfile.h"

// The name every temporary file of WriteFileAtomically starts with, so that one left by a killed
// run can be found.
inline constexpr char kTemporaryFilePrefix[] = ".writing-";

// Writes the bytes to a new temporary file in tempFolder (same file system as the target), gives
// it the permissions, flushes it and renames it over path in one step. The temporary file is
// owner-only from its creation, so a secret never sits readable by others, not even briefly.
// False with the reason; the old file, if any, then stays as it was.
bool WriteFileAtomically(const QString& path, const QString& tempFolder, const QByteArray& bytes,
                         QFileDevice::Permissions permissions, QString* error);
