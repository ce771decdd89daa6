#pragma once

#include <QString>
#include <stdexcept>

// A database fault, with a message in the operator's words.
class DbError : public std::runtime_error {
  public:
    // state: the server's SQLSTATE of the fault, when it came from the server.
    explicit DbError(const QString& message, const QString& state = {});
    QString message() const { return message_; }
    QString state() const { return state_; }
    // Whether the server undid the transaction only because another till's transaction crossed
    // it (a deadlock, a serialization failure): the same work may simply be tried again.
    bool crossedByAnotherTill() const;
    // Whether the connection to the server was lost: whatever was sent last may or may not have
    // reached it.
    bool connectionLost() const;
    // Whether a commit was sent and it is not known whether it went through (CommitOrFindOut).
    bool commitUnknown() const;

  private:
    QString message_;
    QString state_;
};
