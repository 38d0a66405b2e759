// The text filter kitchen tickets print comments, names and addresses through.
// It walks user-perceived characters, so a letter with a combining mark or an
// emoji sequence goes as a whole instead of leaving a stray part behind.

#include "services/checks/checks_repository.h"

#include <unicode/ubrk.h>
#include <unicode/utypes.h>

#include <memory>

namespace zelmora::checks {

namespace {

// The 76 kept characters: the space, а-я and ё, . , - : ! ?, 0-9 and a-z.
bool keptCharacter(const QString& lower) {
  if (lower.size() != 1) return false;
  const char16_t l = lower.front().unicode();
  const bool russian = (l >= u'а' && l <= u'я') || l == u'ё';
  const bool latin = l >= u'a' && l <= u'z';
  const bool digit = l >= u'0' && l <= u'9';
  const bool mark = l == u' ' || l == u'.' || l == u',' || l == u'-' || l == u':' || l == u'!' || l == u'?';
  return russian || latin || digit || mark;
}

struct BreakIteratorCloser {
  void operator()(UBreakIterator* it) const { ubrk_close(it); }
};

}  // namespace

QString ChecksRepository::sanitizeTextField(const QString& text) {
  if (text.isEmpty()) return text;
  const auto* units = reinterpret_cast<const UChar*>(text.utf16());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBreakIterator, BreakIteratorCloser> it(
      ubrk_open(UBRK_CHARACTER, "", units, int32_t(text.size()), &status));
  QString kept;
  kept.reserve(text.size());
  if (U_FAILURE(status) || !it) {
    // Without the break rules, code points stand for characters.
    for (qsizetype i = 0; i < text.size();) {
      const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
      const QString one = text.mid(i, n);
      if (keptCharacter(one.toLower())) kept.append(one);
      i += n;
    }
    return kept;
  }
  int32_t start = ubrk_first(it.get());
  for (int32_t end = ubrk_next(it.get()); end != UBRK_DONE; start = end, end = ubrk_next(it.get())) {
    const QString cluster = text.mid(start, end - start);
    if (keptCharacter(cluster.toLower())) kept.append(cluster);
  }
  return kept;
}

}  // namespace zelmora::checks
