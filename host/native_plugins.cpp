/*
 * Builds the native plug-ins one after another and passes each to the engine as a unique_ptr, so
 * nothing is kept here.
 */
#include "host/native_plugins.h"

#include "engine/engine.h"
#include "engine/plugins/audio_player_plugin.h"
#include "engine/plugins/camera_plugin.h"
#include "engine/plugins/charset_converter_plugin.h"
#include "engine/plugins/file_selector_plugin.h"
#include "engine/plugins/firebase_core_plugin.h"
#include "engine/plugins/permissions_plugin.h"
#include "engine/plugins/time_zone_plugin.h"
#include "engine/plugins/url_launcher_plugin.h"
#include "engine/plugins/video_player_plugin.h"

namespace zelmora::host {

// Call it once per engine: no earlier call is remembered, so another one would create and register
// a second set.
void registerNativePlugins(engine::Engine& engine) {
  engine.registerPlugin(std::make_unique<engine::AudioPlayerPlugin>());
  engine.registerPlugin(std::make_unique<engine::CameraPlugin>());
  engine.registerPlugin(std::make_unique<engine::CharsetConverterPlugin>());
  engine.registerPlugin(std::make_unique<engine::FileSelectorPlugin>());
  engine.registerPlugin(std::make_unique<engine::FirebaseCorePlugin>());
  // Comes before the permissions plug-in, so the list is not alphabetical; do not sort it.
  engine.registerPlugin(std::make_unique<engine::TimeZonePlugin>());
  engine.registerPlugin(std::make_unique<engine::PermissionsPlugin>());
  engine.registerPlugin(std::make_unique<engine::UrlLauncherPlugin>());
  engine.registerPlugin(std::make_unique<engine::VideoPlayerPlugin>());
}

}  // namespace zelmora::host
