/*
 * Keeps one process-wide engine pointer and turns a channel's callback reply into something a
 * coroutine can await, through a promise and its future.
 */
#include "engine_bridge.h"

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace zelmora {

namespace {
engine::AppContext* currentEngine = nullptr;
}

engine::AppContext* appEngine() { return currentEngine; }

void setAppEngine(engine::AppContext* context) { currentEngine = context; }

QCoro::Task<engine::MethodResponse> invokeMethod(const engine::MethodChannel& channel, const QString& method,
                                                 const engine::EncodableValue& arguments) {
  // QPromise can only be moved, so a shared pointer lets the callback be copied and keeps the
  // promise alive until it runs.
  auto promise = std::make_shared<QPromise<engine::MethodResponse>>();
  QFuture<engine::MethodResponse> future = promise->future();
  promise->start();
  channel.invokeMethod(method, arguments, [promise](const engine::MethodResponse& response) {
    promise->addResult(response);
    promise->finish();
  });
  co_return co_await future;
}

}  // namespace zelmora
