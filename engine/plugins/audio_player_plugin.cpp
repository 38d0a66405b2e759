#include "engine/plugins/audio_player_plugin.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QtDebug>

namespace zelmora::engine {

AudioPlayerPlugin::AudioPlayerPlugin(QObject* parent) : Plugin(staticPluginName(), parent) {
  // As the video player: the FFmpeg backend comes with the Qt packages, the
  // GStreamer one crashes making a player without its element packages.
  if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

bool AudioPlayerPlugin::play(const QUrl& source, float volume) {
  // Qt's media back ends crash in their render thread when a player starts
  // without an output device: ask for one first, on every sound (an output
  // can come and go).
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    _release();
    _report(source, false);
    return false;
  }
  // Created on first use: a terminal that never plays a sound opens no audio device.
  if (!_player) {
    _player = new QMediaPlayer(this);
    _output = new QAudioOutput(device, this);
    _player->setAudioOutput(_output);
    QMediaPlayer* player = _player;
    connect(player, &QMediaPlayer::errorOccurred, this, [this, player](QMediaPlayer::Error error, const QString& text) {
      if (error == QMediaPlayer::NoError || player != _player) return;
      qWarning().noquote() << "Could not play a sound:" << text;
      // The next sound starts on a fresh player.
      _release();
    });
  } else if (_output->device() != device) {
    _output->setDevice(device);
  }
  _player->stop();
  _output->setVolume(volume);
  _player->setSource(source);
  _player->play();
  _report(source, true);
  return true;
}

void AudioPlayerPlugin::_report(const QUrl& source, bool audible) {
  // Quiet where the app's log is (tests).
  static const bool quiet = qEnvironmentVariableIsSet("ZELMORA_QUIET_LOG") && qgetenv("ZELMORA_QUIET_LOG") != "0";
  if (!quiet) {
    qInfo().noquote() << (audible ? "Sound started:" : "Sound not heard (no audio output):") << source.fileName();
  }
  Q_EMIT soundStarted(source, audible);
}

void AudioPlayerPlugin::stop() {
  if (_player) _player->stop();
}

void AudioPlayerPlugin::_release() {
  if (!_player) return;
  // Later: this may run inside the player's own signal.
  _player->stop();
  _player->deleteLater();
  _output->deleteLater();
  _player = nullptr;
  _output = nullptr;
}

}  // namespace zelmora::engine
