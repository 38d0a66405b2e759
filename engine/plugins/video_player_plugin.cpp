#include "engine/plugins/video_player_plugin.h"

#include <QMediaPlayer>

namespace zelmora::engine {

VideoPlayerPlugin::VideoPlayerPlugin(QObject* parent) : Plugin(staticPluginName(), parent) {}

QMediaPlayer* VideoPlayerPlugin::createPlayer(const QUrl& source, bool looping, QObject* owner) const {
  auto* player = new QMediaPlayer(owner);
  player->setSource(source);
  if (looping) player->setLoops(QMediaPlayer::Infinite);
  return player;
}

}  // namespace zelmora::engine
