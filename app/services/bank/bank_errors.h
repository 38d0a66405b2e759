#pragma once
// The errors of the bank-terminal codecs and readers. Their texts are
// diagnostic (never shown to the cashier) and never carry card data.

#include <QString>

#include <stdexcept>

namespace zelmora::bank {

class BankTerminalError : public std::runtime_error {
 public:
  explicit BankTerminalError(const QString& message)
      : std::runtime_error(message.toStdString()), _message(message) {}
  QString message() const { return _message; }

 private:
  QString _message;
};

// A TTK2 frame or field that does not read ("Incomplete BER tag", ...).
class TtkFormatError : public BankTerminalError {
 public:
  using BankTerminalError::BankTerminalError;
};

// The terminal's stream is gone or not there ("Sber terminal connection was closed", ...).
class TerminalSocketError : public BankTerminalError {
 public:
  using BankTerminalError::BankTerminalError;
};

// No bytes came within the time-out of a read.
class TerminalTimeoutError : public BankTerminalError {
 public:
  using BankTerminalError::BankTerminalError;
};

// A request that cannot be built: a text outside the wire's character set,
// a value too long for its field.
class RequestBuildError : public BankTerminalError {
 public:
  using BankTerminalError::BankTerminalError;
};

}  // namespace zelmora::bank
