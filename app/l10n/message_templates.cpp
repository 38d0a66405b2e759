/*
 * Recognises a text by its fixed pieces and cuts out what lies between them. A template with n
 * groups owns n + 1 consecutive entries of the piece table, starting at `first`: the head, the
 * middle pieces and the tail. The search tries templates in table order, and the groups of the
 * first that fits become the arguments of the catalog entry with its key.
 */
#include "l10n/message_templates.h"

#include "l10n/app_localizations.h"
#include "l10n/message_tables.h"

namespace zelmora::l10n {

namespace {

QStringView piece(int i) {
  const detail::TemplatePiece& p = detail::kTemplatePieces[i];
  return QStringView(p.text, p.length);
}

// Fills `groups` (when given) on success.
bool matchTemplate(const detail::MessageTemplate& t, QStringView text, QStringList* groups) {
  const QStringView head = piece(t.first);
  const QStringView tail = piece(t.first + t.groups);
  // Keeps head and tail from overlapping: head "ab" and tail "bc" would otherwise both fit "abc".
  if (text.size() < head.size() + tail.size()) return false;
  if (!text.startsWith(head) || !text.endsWith(tail)) return false;
  const qsizetype end = text.size() - tail.size();
  // The middle pieces must lie between the head and the tail; the first
  // occurrence of each is the lazy choice, and taking it never leaves the
  // rest less room than a later one would.
  const QStringView middle = text.first(end);
  qsizetype pos = head.size();
  // A template may have at most eight groups, the room these arrays give.
  qsizetype groupStart[8];
  qsizetype groupEnd[8];
  for (int g = 0; g < t.groups; ++g) {
    groupStart[g] = pos;
    // The last group is not searched for: it takes everything up to the tail, whose place is
    // already fixed.
    if (g + 1 == t.groups) {
      groupEnd[g] = end;
      break;
    }
    const QStringView lit = piece(t.first + g + 1);
    // An empty piece between two groups matches on the spot and leaves the earlier group empty.
    // For "Выплата {0}{1} из кассы" the text "Выплата 500 из кассы" gives "" and "500".
    const qsizetype at = lit.isEmpty() ? pos : middle.indexOf(lit, pos);
    if (at < 0) return false;
    groupEnd[g] = at;
    pos = at + lit.size();
  }
  // Reached only after all pieces have been found, so a failed match leaves the caller's list
  // untouched.
  if (groups) {
    groups->clear();
    groups->reserve(t.groups);
    for (int g = 0; g < t.groups; ++g)
      groups->append(text.sliced(groupStart[g], groupEnd[g] - groupStart[g]).toString());
  }
  return true;
}

}  // namespace

int messageTemplateCount() { return detail::kTemplateCount; }

QString messageTemplateKey(int index) {
  if (index < 0 || index >= detail::kTemplateCount) return {};
  return QString::fromUtf16(detail::kTemplates[index].key);
}

QString messageTemplateSource(int index) {
  if (index < 0 || index >= detail::kTemplateCount) return {};
  const detail::MessageTemplate& t = detail::kTemplates[index];
  QString out = piece(t.first).toString();
  for (int g = 0; g < t.groups; ++g) {
    out += QLatin1Char('{') + QString::number(g) + QLatin1Char('}');
    // Piece g + 1 follows group g, so the last round writes the tail.
    out += piece(t.first + g + 1);
  }
  return out;
}

std::optional<QStringList> matchMessageTemplate(int index, QStringView text) {
  if (index < 0 || index >= detail::kTemplateCount) return std::nullopt;
  QStringList groups;
  if (!matchTemplate(detail::kTemplates[index], text, &groups)) return std::nullopt;
  return groups;
}

std::optional<TemplateMatch> findMessageTemplate(QStringView text) {
  for (int i = 0; i < detail::kTemplateCount; ++i) {
    if (!matchTemplate(detail::kTemplates[i], text, nullptr)) continue;
    TemplateMatch m;
    m.index = i;
    matchTemplate(detail::kTemplates[i], text, &m.groups);
    return m;
  }
  return std::nullopt;
}

std::optional<QString> applyMessageTemplates(const AppLocalizations& catalog, QStringView text) {
  const std::optional<TemplateMatch> m = findMessageTemplate(text);
  if (!m) return std::nullopt;
  // The groups are passed in the order they stand in the recognised text, group 0 first.
  return catalog.textForKey(QStringView(detail::kTemplates[m->index].key), m->groups);
}

}  // namespace zelmora::l10n
