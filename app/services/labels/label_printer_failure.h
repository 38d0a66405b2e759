#pragma once
// The failures of printing on a label printer. Each has a kind name and a
// message; its text form, which label jobs store, is "<kind>: <message>".

#include <QString>

#include <stdexcept>

namespace zelmora::labels {

// Russian system texts; screens show them through the message translation.
namespace printerMessages {
inline constexpr const char* coverOpen = "Открыта крышка принтера";
inline constexpr const char* paperJam = "Замятие бумаги";
inline constexpr const char* outOfLabels = "Закончились этикетки";
inline constexpr const char* outOfRibbon = "Закончилась красящая лента";
inline constexpr const char* paused = "Принтер приостановлен";
inline constexpr const char* printerError = "Ошибка принтера";
inline constexpr const char* notResponding = "Принтер не отвечает";
inline constexpr const char* notFinished = "Принтер не завершил печать";
inline constexpr const char* labelTextDoesNotFit = "Текст маркировки не помещается на этикетке";
inline constexpr const char* connectionDropped = "Принтер разорвал соединение";
// A printer row without an IP address or a usable port.
inline constexpr const char* noAddress = "У принтера этикеток не указан адрес";
}  // namespace printerMessages

class LabelPrinterFailure : public std::runtime_error {
 public:
  LabelPrinterFailure(const QString& kind, const QString& message);
  QString kind() const { return _kind; }
  QString message() const { return _message; }
  // "<kind>: <message>"
  QString text() const { return _kind + QStringLiteral(": ") + _message; }

 private:
  QString _kind;
  QString _message;
};

// A printer failure: a status bit, no answer, a dropped link, a label that
// does not fit.
class LabelPrinterException final : public LabelPrinterFailure {
 public:
  explicit LabelPrinterException(const QString& message)
      : LabelPrinterFailure(QStringLiteral("Exception"), message) {}
};

// The printer did not report idle after printing.
class LabelPrintTimeoutException final : public LabelPrinterFailure {
 public:
  explicit LabelPrintTimeoutException(const QString& message)
      : LabelPrinterFailure(QStringLiteral("TimeoutException"), message) {}
};

// The connection itself failed: refused, unreachable, not connected in time,
// broken while writing.
class LabelConnectionException final : public LabelPrinterFailure {
 public:
  explicit LabelConnectionException(const QString& message)
      : LabelPrinterFailure(QStringLiteral("SocketException"), message) {}
};

// The device cannot be reached at all: no address or no port.
class LabelPrinterAddressException final : public LabelPrinterFailure {
 public:
  explicit LabelPrinterAddressException(const QString& message)
      : LabelPrinterFailure(QStringLiteral("ArgumentError"), message) {}
};

}  // namespace zelmora::labels
