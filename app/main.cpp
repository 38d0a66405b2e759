// The app library's entry: the host's engine calls `zelmora_app_main` once,
// on the UI thread. Start-up runs as a coroutine; the entry returns at once.

#include "components/font_warmup.h"
#include "engine_bridge.h"
#include "screens/zelmora_app.h"
#include "state/app_state_model.h"
#include "services/cloud/cloud_settings.h"
#include "services/image_cache/terminal_image_cache.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "utils/debug_log.h"
#include "utils/memory_allocator.h"

#include <QDir>
#include <QStandardPaths>
#include <QWidget>

#include <exception>
#include <stdexcept>

namespace zelmora {

namespace {

// The user's documents folder, where every box file lives directly.
// ZELMORA_DOCUMENTS_DIR replaces it (tests, a terminal run beside its build).
QString documentsFolder() {
  QString folder = qEnvironmentVariable("ZELMORA_DOCUMENTS_DIR").trimmed();
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) throw std::runtime_error("no documents folder");
  if (!QDir().mkpath(folder)) throw std::runtime_error("could not create the documents folder " + folder.toStdString());
  return folder;
}

// Where the customer display keeps its downloaded media.
QString applicationSupportFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString imageCacheFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

// The steps before the first screen, in order; each may wait (co_await). An
// exception from a step ends start-up there and is reported to the host, which
// shows it instead of staying invisible; the root view is then not started.
QCoro::Task<void> startApp(engine::AppContext* context) {
  // 1. The engine binding exists: the host made it before calling the entry. The fonts start
  // filling their database off the UI thread, so that the first screen never waits on it.
  ui::startFontWarmup();
  // So does the TLS library with the trusted certificates, before the first client connects.
  cloud::startLoadingTrustedCertificates();

  // 2. The local store on the documents folder. Lives for the whole process.
  auto* store = new store::Store(documentsFolder());
  store::Store::setInstance(store);

  // 3. Compact what exists on disk, then open the working boxes.
  co_await store::StorageCleanup::openBoxes(*store);

  // 4. Customer-display media that no stored translation names.
  co_await store::StorageCleanup::cleanStoredDisplayMedia(*store, applicationSupportFolder());

  // 5. Old camera photos: runs in the background, nothing waits for it.
  static auto* photoCleanup = new QCoro::Task<void>(store::StorageCleanup::cleanOldPhotos(*store));
  (void)photoCleanup;

  // 6. The cache of every network image the screens show.
  auto* imageCache = new images::TerminalImageCache(imageCacheFolder());
  images::TerminalImageCache::install(imageCache);
  imageCache->startCleanup();

  // 7. The one state object; its repositories take the boxes opened above.
  auto* state = new AppStateModel();
  AppStateModel::setInstance(state);
  // A shift closing that a crash cut short is finished before anything reads the shifts.
  co_await state->finishInterruptedShiftClosings();

  // 8. The stored interface language.
  state->loadInterfaceLanguageFromStorage();

  // 9. The API hosts of this cloud.
  co_await state->initializeApiEndpoints();

  // 10. The root view, once the font database is filled (it has been filling while the store opened).
  auto fonts = ui::startFontWarmup();
  co_await fonts;
  context->setRootView(new ui::ZelmoraApp(*state));
}

QCoro::Task<void> runStartup(engine::AppContext* context) {
  QString failure;
  try {
    co_await startApp(context);
    co_return;
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  } catch (...) {
    failure = QStringLiteral("unknown error");
  }
  debugLog(QStringLiteral("Start-up failed: ") + failure);
  // The host may end the process at once: the font database's fill and the TLS library's load, on
  // threads of their own since the first step, end first (a thread still inside either while the
  // process ends crashes it).
  auto fonts = ui::startFontWarmup();
  co_await fonts;
  cloud::applyTrustedCertificates();
  context->reportStartupFailure(QStringLiteral("The terminal could not start: ") + failure);
}

}  // namespace

}  // namespace zelmora

extern "C" Q_DECL_EXPORT int zelmora_app_main(zelmora::engine::AppContext* context, int argc, const char* const* argv) {
  (void)argc;  // the arguments change nothing in start-up
  (void)argv;
  if (!context) return 1;
  // Before the store starts its workers.
  zelmora::tuneMemoryAllocator();
  zelmora::setAppEngine(context);
  // Kept for the whole process: the start-up may still be suspended when the entry returns.
  static auto* startup = new QCoro::Task<void>(zelmora::runStartup(context));
  (void)startup;
  return 0;
}
