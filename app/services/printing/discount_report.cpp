/*
 * Turns a JSON array of report rows into printable bytes in two stages. formatDiscountReport
 * checks each row and lays it out as lines through ReportLayout, and buildDiscountReportBytes
 * encodes those lines and passes them to an EscPosBuilder. The layout counts UTF-16 units, not
 * encoded bytes, so columns are settled before the encoding matters. One bad row rejects the whole
 * report, before any bytes are built.
 */
#include "services/printing/discount_report.h"

#include "services/printing/escpos_builder.h"
#include "services/printing/printing_error.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

namespace zelmora::printing {

namespace {

const char* const kMalformedReport = "Некорректные данные отчета по скидкам.";

[[noreturn]] void malformedReport() { throw PrintingError(kMalformedReport); }

class ReportLayout {
 public:
  std::vector<PrintedLine> lines;

  void add(const QString& text, bool centered = false) { lines.push_back({text, centered}); }

  // Puts the value at the right edge of the label's last line if at least one space fits between
  // them. A last label line of 10 and a value of 8 pad the label to 40, giving 48. Otherwise the
  // value goes below the label, on right-aligned lines of its own.
  void pair(const QString& label, const QString& value) {
    const QStringList labelLines = wrapReportText(label, reportLineWidth);
    // wrapReportText returns at least one line, even for an empty label, so last() has something
    // to refer to.
    const QString& last = labelLines.last();
    if (last.size() + 1 + value.size() <= reportLineWidth) {
      for (qsizetype i = 0; i + 1 < labelLines.size(); ++i) add(labelLines[i]);
      add(last.leftJustified(reportLineWidth - value.size(), u' ') + value);
      return;
    }
    for (const QString& line : labelLines) add(line);
    for (const QString& line : wrapReportText(value, reportLineWidth)) add(line.rightJustified(reportLineWidth, u' '));
  }
};

// A text field the row's type requires, normalized: absent, null or any
// other kind than a text is malformed.
QString reportRowText(const Json& row, const char* key) {
  const auto it = row.find(key);
  if (it == row.end() || !it->is_string()) malformedReport();
  return normalizeReportText(QString::fromStdString(it->get<std::string>()));
}

}  // namespace

QString normalizeReportText(const QString& text) { return text.simplified(); }

// The width must be positive, because a hard cut at 0 would never shorten the text. With width 5,
// "ab cdefghij" becomes "ab", "cdefg" and "hij".
QStringList wrapReportText(const QString& source, int width) {
  QString text = normalizeReportText(source);
  QStringList out;
  while (text.size() > width) {
    // The search starts at index width itself, so a space just after a full line counts and the
    // line keeps all its characters.
    qsizetype cut = text.lastIndexOf(u' ', width);
    if (cut <= 0) cut = width;
    out.append(text.left(cut));
    QString rest = text.mid(cut);
    qsizetype start = 0;
    while (start < rest.size() && rest[start].isSpace()) ++start;
    text = rest.mid(start);
  }
  out.append(text);
  return out;
}

std::vector<PrintedLine> formatDiscountReport(const QString& rowsJson) {
  Json rows;
  try {
    rows = parseJson(rowsJson.toUtf8());
  } catch (const JsonReadError&) {
    malformedReport();
  }
  // An empty array is refused as well, so a report without rows does not print a blank receipt.
  if (!rows.is_array() || rows.empty()) malformedReport();
  ReportLayout layout;
  for (const Json& row : rows) {
    if (!row.is_object()) malformedReport();
    const auto typeIt = row.find("type");
    if (typeIt == row.end() || !typeIt->is_string()) malformedReport();
    const std::string type = typeIt->get<std::string>();
    if (type == "separator") {
      layout.add(QString(reportLineWidth, u'-'));
    } else if (type == "pair") {
      const QString text = reportRowText(row, "text");
      layout.pair(text, reportRowText(row, "value"));
    } else if (type == "text") {
      const QString text = reportRowText(row, "text");
      const auto alignment = row.find("alignment");
      // Alignment is optional: a missing, non-text or unknown value means left and is not
      // malformed.
      const bool centered = alignment != row.end() && alignment->is_string() && alignment->get<std::string>() == "center";
      for (const QString& line : wrapReportText(text, reportLineWidth)) layout.add(line, centered);
    } else if (type == "table") {
      const QString text = reportRowText(row, "text");
      const QString value = reportRowText(row, "value");
      const QString count = reportRowText(row, "count");
      // The columns are 29 + 1 + 5 + 1 + 12 = 48. leftJustified and rightJustified do not shorten,
      // so a count of 6 characters would push the line past the paper width; such rows take the
      // stacked form below.
      if (count.size() <= 5 && value.size() <= 12) {
        const QStringList label = wrapReportText(text, 29);
        layout.add(label.first().leftJustified(29, u' ') + u' ' + count.rightJustified(5, u' ') + u' ' +
                   value.rightJustified(12, u' '));
        for (qsizetype i = 1; i < label.size(); ++i) layout.add(label[i]);
      } else {
        for (const QString& line : wrapReportText(text, reportLineWidth)) layout.add(line);
        layout.pair(QStringLiteral("Чеков: ") + count, value);
      }
    } else {
      malformedReport();
    }
  }
  // A member of a local object is not moved implicitly on return, so without std::move the vector
  // would be copied.
  return std::move(layout.lines);
}

QByteArray buildDiscountReportBytes(const QString& rowsJson, const QString& encoding, const CapabilityProfile& profile) {
  const std::vector<PrintedLine> lines = formatDiscountReport(rowsJson);
  const bool utf8 = encoding == u"UTF8";
  std::optional<QString> codeTable;
  // Looked up before the builder exists, so an unknown encoding raises even if no line would need
  // it.
  if (!utf8) codeTable = profile.requireCodeTable(encoding).name;
  EscPosBuilder printer(profile);
  printer.reset();
  for (const PrintedLine& line : lines) {
    EscPosStyle style;
    style.align = line.centered ? EscPosAlign::center : EscPosAlign::left;
    style.font = EscPosFont::a;
    style.codeTable = codeTable;
    // An empty line skips encoding but still gets its style commands and LF, so it prints as a
    // blank line.
    printer.textBytes(line.text.isEmpty() ? QByteArray() : printer.encode(line.text, codeTable), style);
  }
  printer.lineFeeds(5);
  printer.fullCut();
  return printer.bytes();
}

}  // namespace zelmora::printing
