/*
 * Resolves an asset name and an optional technical name to a path and hands it to the caller's
 * player; the scan beep takes the same route with a fixed asset and the beep lookup.
 */
#include "screens/scanning/scan_beep.h"

#include "components/sound_player.h"
#include "state/app_state_model.h"

namespace zelmora::ui {

bool playOptionalSound(const QString& assetName, SoundPlayer& player, const std::optional<QString>& technicalName,
                       const std::function<std::optional<SoundEntry>(const std::optional<QString>&)>& lookup) {
  const std::optional<QString> path = AppStateSession::optionalSoundPath(assetName, technicalName, lookup);
  // No path means silence, which the caller sees as false.
  if (!path) return false;
  return player.play(*path);
}

bool playScanBeep(const AppStateModel& state, SoundPlayer& player) {
  return playOptionalSound(QStringLiteral("scan_beep.mp3"), player, state.beepSoundTechnicalName(),
                           &AppStateSession::getBeepSoundByTechnicalName);
}

}  // namespace zelmora::ui
