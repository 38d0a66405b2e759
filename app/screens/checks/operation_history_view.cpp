/*
 * Turns JSON history entries into a column of labels and a parallel list of plain lines. The
 * constructor passes over the entries twice: first to learn whether they span several local dates,
 * then to build the widgets. entryText and entryHtml take the same parts in the same order, so a
 * change to one needs the same change in the other. The helpers read missing or wrongly typed
 * fields as empty, which keeps a malformed entry from throwing.
 */
#include "screens/checks/operation_history_view.h"

#include "components/theme.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace zelmora::ui {

namespace {

// Grey shades of the toolkit's palette.
const QColor kHistoryGrey600 = QColor::fromRgb(0x75, 0x75, 0x75);
const QColor kHistoryGrey300 = QColor::fromRgb(0xE0, 0xE0, 0xE0);

// The type is tested first because get<std::string>() throws on a value that isn't a string.
QString ohvHistoryPart(const Json& parts, const char* key) {
  if (!parts.is_object()) return {};
  auto it = parts.find(key);
  return it != parts.end() && it->is_string() ? qs(it->get<std::string>()) : QString();
}

// The pointer leads into the given JSON, so it is valid only while that entry lives unchanged;
// null means there is no array.
const Json* ohvHistorySpans(const Json& parts) {
  if (!parts.is_object()) return nullptr;
  auto it = parts.find("discountSpans");
  return it != parts.end() && it->is_array() ? &*it : nullptr;
}

// Decides whether an entry gets a line. A label or a time alone is not enough: one of the five
// parts must have text, or the span array must have elements.
bool ohvHistoryDrawn(const Json& entry) {
  if (!entry.is_object() || !entry.contains("textObject")) return false;
  const Json& p = entry["textObject"];
  for (const char* k : {"greenPart", "redPart", "boldPartOne", "regularPart", "boldPartTwo"})
    if (!ohvHistoryPart(p, k).isEmpty()) return true;
  const Json* spans = ohvHistorySpans(p);
  return spans && !spans->empty();
}

QString ohvHistorySpan(const QString& text, const QColor& color, bool bold) {
  if (text.isEmpty()) return {};
  // The labels show rich text, so a "<" in the data would be read as markup without the escaping.
  // One arg() call with all three values also keeps a "%1" inside the text from being replaced.
  return QStringLiteral("<span style=\"color:%1;%2\">%3</span>")
      .arg(color.name(), bold ? QStringLiteral("font-weight:700;") : QString(), text.toHtmlEscaped());
}

QString ohvHistoryEntryTime(const Json& entry) {
  auto it = entry.find("createdDateTime");
  return it != entry.end() && it->is_string() ? qs(it->get<std::string>()) : QString();
}

}  // namespace

QDateTime OperationHistory::localTimeOf(const QString& isoText) {
  QDateTime dt = QDateTime::fromString(isoText, Qt::ISODateWithMs);
  // The second format is a fallback for texts the first rejects. If both fail, the result is an
  // invalid time, which the constructor prints as empty.
  if (!dt.isValid()) dt = QDateTime::fromString(isoText, Qt::ISODate);
  if (!dt.isValid()) return {};
  // A text ending in "10:00:00Z" becomes 13:00 at UTC+3, while "10:00:00" without a zone stays
  // 10:00.
  return dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime();
}

QString OperationHistory::entryText(const Json& entry) {
  if (!ohvHistoryDrawn(entry)) return {};
  const Json& p = entry["textObject"];
  QString text;
  auto label = entry.find("historyLabel");
  if (label != entry.end() && label->is_string()) text += qs(label->get<std::string>()) + QStringLiteral(" · ");
  for (const char* k : {"greenPart", "redPart", "boldPartOne", "regularPart", "boldPartTwo"}) text += ohvHistoryPart(p, k);
  if (const Json* spans = ohvHistorySpans(p))
    for (const Json& s : *spans)
      if (s.is_object() && s.contains("text") && s["text"].is_string()) text += qs(s["text"].get<std::string>());
  return text;
}

// Call this only for an entry that has a textObject: the constructor tests that with
// ohvHistoryDrawn beforehand, and reading a missing key of a const JSON object is undefined.
QString OperationHistory::entryHtml(const Json& entry, bool darkMode) {
  const Json& p = entry["textObject"];
  const QColor meta = darkMode ? kHistoryGrey300 : kHistoryGrey600;
  const QColor ink = darkMode ? theme::white : theme::black;
  QString html;
  auto label = entry.find("historyLabel");
  if (label != entry.end() && label->is_string())
    html += ohvHistorySpan(qs(label->get<std::string>()) + QStringLiteral(" · "), meta, false);
  // In dark mode the green and red parts both turn white and are set apart by their weight alone.
  html += ohvHistorySpan(ohvHistoryPart(p, "greenPart"), darkMode ? theme::white : theme::green, true);
  html += ohvHistorySpan(ohvHistoryPart(p, "redPart"), darkMode ? theme::white : theme::red, true);
  html += ohvHistorySpan(ohvHistoryPart(p, "boldPartOne"), ink, true);
  html += ohvHistorySpan(ohvHistoryPart(p, "regularPart"), ink, false);
  html += ohvHistorySpan(ohvHistoryPart(p, "boldPartTwo"), ink, true);
  if (const Json* spans = ohvHistorySpans(p)) {
    for (const Json& s : *spans) {
      if (!s.is_object() || !s.contains("text") || !s["text"].is_string()) continue;
      // Only a JSON true makes a run bold; a missing or differently typed flag leaves it regular.
      const bool bold = s.contains("bold") && s["bold"].is_boolean() && s["bold"].get<bool>();
      html += ohvHistorySpan(qs(s["text"].get<std::string>()), ink, bold);
    }
  }
  return html;
}

OperationHistory::OperationHistory(QColor borderColor, bool darkMode, QString deviceMode, std::vector<Json> entries,
                                   QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("operationHistory"));
  const QLocale ru(QStringLiteral("ru"));
  const QString timeFormat = QStringLiteral("HH:mm:ss");
  const QString dateFormat = QStringLiteral("dd.MM.yy");
  const int size = deviceMode == u"phonePortrait" ? 12 : 14;
  const QColor meta = darkMode ? kHistoryGrey300 : kHistoryGrey600;

  // The dates must be known before the first line is built, because even the first date gets a
  // heading when there are several. An entry without a readable time contributes the empty string
  // as its date.
  QStringList dates;
  for (const Json& e : entries) {
    const QDateTime t = localTimeOf(ohvHistoryEntryTime(e));
    const QString d = t.isValid() ? ru.toString(t, dateFormat) : QString();
    if (!dates.contains(d)) dates << d;
  }
  const bool manyDates = dates.size() > 1;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  // The rule is made without a parent; adding it to the column hands it to this widget, which then
  // deletes it.
  const auto rule = [&] {
    auto* f = new QFrame;
    f->setFixedHeight(1);
    f->setStyleSheet(QStringLiteral("background:%1;").arg(borderColor.name()));
    return f;
  };
  QString lastDate;
  bool any = false;
  for (const Json& e : entries) {
    if (!ohvHistoryDrawn(e)) continue;
    // The top border waits for the first entry that is really drawn, so a list with nothing to
    // draw stays without widgets.
    if (!any) {
      column->addWidget(rule());
      column->addSpacing(4);
      any = true;
    }
    const QDateTime t = localTimeOf(ohvHistoryEntryTime(e));
    const QString d = t.isValid() ? ru.toString(t, dateFormat) : QString();
    // Compares with the last heading only, so the entries should arrive in time order. Entries at
    // 23:50, 00:10 and 00:20 get two headings, one before the first and one before the second.
    if (manyDates && d != lastDate) {
      auto* heading = new QLabel(d);
      heading->setObjectName(QStringLiteral("historyDate"));
      heading->setFont(theme::font(size));
      heading->setStyleSheet(QStringLiteral("color:%1;").arg(meta.name()));
      column->addWidget(heading);
      _lines << d;
      lastDate = d;
    }
    const QString time = t.isValid() ? ru.toString(t, timeFormat) : QString();
    auto* line = new QLabel(ohvHistorySpan(time + QStringLiteral("  "), meta, false) + entryHtml(e, darkMode));
    line->setObjectName(QStringLiteral("historyLine"));
    line->setTextFormat(Qt::RichText);
    line->setWordWrap(true);
    line->setFont(theme::font(size));
    column->addWidget(line);
    // Keeps the plain form of the line just added, with one space after the time where the label
    // has two.
    _lines << time + QStringLiteral(" ") + entryText(e);
  }
  if (any) {
    column->addSpacing(4);
    column->addWidget(rule());
  }
  _hasBorder = any;
}

}  // namespace zelmora::ui
