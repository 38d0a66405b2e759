#include "engine/plugins/audio_player_plugin.h"

#include <QAudioOutput>
#include <QMediaPlayer>

namespace zelmora::engine {

AudioPlayerPlugin::AudioPlayerPlugin(QObject* parent) : Plugin(staticPluginName(), parent) {}

void AudioPlayerPlugin::play(const QUrl& source, float volume) {
  // Created on first use: a terminal that never plays a sound opens no audio device.
  if (!_player) {
    _player = new QMediaPlayer(this);
    _output = new QAudioOutput(this);
    _player->setAudioOutput(_output);
  }
  _player->stop();
  _output->setVolume(volume);
  _player->setSource(source);
  _player->play();
}

void AudioPlayerPlugin::stop() {
  if (_player) _player->stop();
}

}  // namespace zelmora::engine
