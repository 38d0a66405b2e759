// The app library's entry: the host's engine calls `zelmora_app_main` once,
// on the UI thread. Start-up runs as a coroutine; the entry returns at once.

#include "engine_bridge.h"

#include <QWidget>

#include <exception>

namespace zelmora {

namespace {

// The steps before the first screen, in order; each may wait (co_await). An
// exception from a step ends start-up there and is reported to the host, which
// shows it instead of staying invisible. The local store, housekeeping, image
// cache, state object, interface language and endpoints go here, then the root view.
QCoro::Task<void> startApp(engine::AppContext* context) {
  // Until the app shell's root view exists, an empty root gives the host its first frame.
  context->setRootView(new QWidget);
  co_return;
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
  context->reportStartupFailure(QStringLiteral("The terminal could not start: ") + failure);
}

}  // namespace

}  // namespace zelmora

extern "C" Q_DECL_EXPORT int zelmora_app_main(zelmora::engine::AppContext* context, int argc, const char* const* argv) {
  (void)argc;  // the arguments change nothing in start-up
  (void)argv;
  if (!context) return 1;
  zelmora::setAppEngine(context);
  // Kept for the whole process: the start-up may still be suspended when the entry returns.
  static auto* startup = new QCoro::Task<void>(zelmora::runStartup(context));
  (void)startup;
  return 0;
}
