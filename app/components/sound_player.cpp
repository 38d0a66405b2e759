/*
 * Resolves a sound's name to a bundled WAV and starts it through the engine's audio plug-in, or
 * hands the URL to an observer when one is set. Each player remembers whether it started
 * something, and stop() relies on that.
 */
#include "components/sound_player.h"

#include "engine/plugins/audio_player_plugin.h"
#include "engine_bridge.h"

#include <QFile>
#include <QFileInfo>

namespace zelmora::ui {

namespace {
std::function<void(const QUrl&)>& soundPlayObserver() {
  static std::function<void(const QUrl&)> fn;
  return fn;
}

engine::AudioPlayerPlugin* soundAudioPlugin() {
  engine::AppContext* context = appEngine();
  return context ? context->plugin<engine::AudioPlayerPlugin>() : nullptr;
}
}  // namespace

QUrl soundAssetUrl(const QString& assetName) {
  // A separator would let the name lead out of the sounds folder.
  if (assetName.isEmpty() || assetName.contains(QLatin1Char('/')) || assetName.contains(QLatin1Char('\\')))
    return {};
  // Only the last suffix is dropped: "a.b.mp3" gives "a.b".
  const QString stem = QFileInfo(assetName).completeBaseName();
  const QString path = QStringLiteral(":/assets/sounds/") + stem + QStringLiteral(".wav");
  if (stem.isEmpty() || !QFile::exists(path)) return {};
  return QUrl(QStringLiteral("qrc") + path);
}

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent) {}

SoundPlayer::~SoundPlayer() { stop(); }

bool SoundPlayer::play(const QString& assetName) {
  const QUrl url = soundAssetUrl(assetName);
  if (!url.isValid()) return false;
  if (soundPlayObserver()) {
    soundPlayObserver()(url);
    _playing = true;
    return true;
  }
  engine::AudioPlayerPlugin* plugin = soundAudioPlugin();
  // No audio output: no sound, and whatever asked for it goes on.
  if (!plugin || !plugin->play(url)) return false;
  _playing = true;
  return true;
}

void SoundPlayer::stop() {
  // A player that has started nothing leaves the plug-in alone, so its destruction doesn't cut off
  // another player's sound.
  if (!_playing) return;
  _playing = false;
  if (soundPlayObserver()) return;
  if (engine::AudioPlayerPlugin* plugin = soundAudioPlugin()) plugin->stop();
}

void SoundPlayer::setPlayObserver(std::function<void(const QUrl&)> fn) { soundPlayObserver() = std::move(fn); }

}  // namespace zelmora::ui
