/*
 * Sorts database faults by SQLSTATE, so an error without one answers false to all three questions.
 * 08007 is both a lost connection and an unknown commit.
 */
#include "core/dberror.h"

DbError::DbError(const QString& message, const QString& state)
    : std::runtime_error(message.toStdString()), message_(message), state_(state) {}

bool DbError::connectionLost() const {
    return state_.startsWith(QLatin1String("08"));
}

bool DbError::commitUnknown() const {
    return state_ == QLatin1String("08007");
}

bool DbError::crossedByAnotherTill() const {
    return state_ == QLatin1String("40P01") || state_ == QLatin1String("40001");
}
