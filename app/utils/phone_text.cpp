/*
 * Only the first character is tested; empty input gives "+".
 */
#include "utils/phone_text.h"

namespace zelmora {

QString phoneWithPlus(const QString& phone) { return phone.startsWith(u'+') ? phone : u'+' + phone; }

}  // namespace zelmora
