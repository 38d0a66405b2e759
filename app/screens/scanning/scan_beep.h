#pragma once
// The scan beep: "scan_beep.mp3" unless the terminal's chosen beep says
// otherwise ("no_sound", or a name that is not built in, plays nothing).
// Each scanning screen plays it on a player of its own.

#include <QString>

#include <functional>
#include <optional>

namespace zelmora {
class AppStateModel;
struct SoundEntry;
}  // namespace zelmora

namespace zelmora::ui {

class SoundPlayer;

// Plays `assetName` without a technical name, else the path of the entry the
// lookup answers (nothing without an entry or path). True when playback started.
bool playOptionalSound(const QString& assetName, SoundPlayer& player, const std::optional<QString>& technicalName,
                       const std::function<std::optional<SoundEntry>(const std::optional<QString>&)>& lookup);

bool playScanBeep(const AppStateModel& state, SoundPlayer& player);

}  // namespace zelmora::ui
