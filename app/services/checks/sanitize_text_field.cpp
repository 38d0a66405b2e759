// The text filter kitchen tickets print comments, names and addresses through.

#include "services/checks/checks_repository.h"

namespace zelmora::checks {

QString ChecksRepository::sanitizeTextField(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text) {
    const char16_t l = c.toLower().unicode();
    const bool russian = (l >= u'а' && l <= u'я') || l == u'ё';
    const bool latin = l >= u'a' && l <= u'z';
    const bool digit = l >= u'0' && l <= u'9';
    const bool mark = l == u' ' || l == u'.' || l == u',' || l == u'-' || l == u':' || l == u'!' || l == u'?';
    if (russian || latin || digit || mark) kept.append(c);
  }
  return kept;
}

}  // namespace zelmora::checks
