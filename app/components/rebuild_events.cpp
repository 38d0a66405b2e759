/*
 * Recognises the four rebuild texts and relays text to the event signal until closed; add() itself
 * does not check the text.
 */
#include "components/rebuild_events.h"

namespace zelmora::ui {

bool isRebuildEvent(const QString& text) {
  return text == QLatin1String(kRebuildAuthenticatedFalse) || text == QLatin1String(kRebuildAuthenticatedTrue) ||
         text == QLatin1String(kRebuildAuthenticatedWithPinTrue) ||
         text == QLatin1String(kRebuildAuthenticatedPhone);
}

void RebuildEvents::add(const QString& text) {
  if (_closed) return;
  Q_EMIT event(text);
}

}  // namespace zelmora::ui
