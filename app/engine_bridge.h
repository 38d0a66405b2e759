#pragma once
// The app's hold on the engine that runs it: set once by the entry, read by
// whatever needs a channel, the root view or a plug-in.

#include "engine/engine_api.h"

#include <qcoro/qcorotask.h>

namespace zelmora {

// The engine context of this process; nullptr before the entry ran (tests
// that build screens without a host).
engine::AppContext* appEngine();
void setAppEngine(engine::AppContext* context);

// Calls `method` on `channel` and resumes with its reply.
QCoro::Task<engine::MethodResponse> invokeMethod(const engine::MethodChannel& channel, const QString& method,
                                                 const engine::EncodableValue& arguments = {});

}  // namespace zelmora
