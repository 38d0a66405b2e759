/*
 * Builds the what() text from kind and message as UTF-8, in the form text() returns.
 */
#include "services/labels/label_printer_failure.h"

namespace zelmora::labels {

LabelPrinterFailure::LabelPrinterFailure(const QString& kind, const QString& message)
    : std::runtime_error(QString(kind + QStringLiteral(": ") + message).toStdString()), _kind(kind), _message(message) {}

}  // namespace zelmora::labels
