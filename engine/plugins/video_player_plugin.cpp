#include "engine/plugins/video_player_plugin.h"

#include <QMediaPlayer>

namespace zelmora::engine {

VideoPlayerPlugin::VideoPlayerPlugin(QObject* parent) : Plugin(staticPluginName(), parent) {
  // The FFmpeg backend plays the display's videos from the Qt packages alone;
  // the GStreamer one needs codec packages a terminal often lacks. Chosen
  // before the first player of the process exists, unless set from outside.
  if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

QMediaPlayer* VideoPlayerPlugin::createPlayer(const QUrl& source, bool looping, QObject* owner) const {
  auto* player = new QMediaPlayer(owner);
  player->setSource(source);
  if (looping) {
    player->setLoops(QMediaPlayer::Infinite);
    // Some backends end the media once whatever the loop count: start it again.
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [player](QMediaPlayer::MediaStatus status) {
      if (status != QMediaPlayer::EndOfMedia) return;
      player->setPosition(0);
      player->play();
    });
  }
  return player;
}

}  // namespace zelmora::engine
