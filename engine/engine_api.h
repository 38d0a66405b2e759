#pragma once
// The engine as the app sees it.
//
// The host loads data/libapp.so and calls its C entry `zelmora_app_main`
// (type `AppEntry`) once, on the UI thread, with the `AppContext` and the
// program's arguments as UTF-8 (without the program name). The entry may
// start asynchronous work and return; it then:
//  - shows its screens with `context->setRootView(widget)` (the view takes the
//    widget; the host shows its window on the first frame after that);
//  - reaches the host only through method channels on the app's side of the
//    messenger: `engine::MethodChannel channel(context->messenger(), "online.zelmora.app/windows");`
//    `channel.invokeMethod("getLocalIp", {}, [](const engine::MethodResponse& r) {...});`
//  - receives scanned codes by setting a handler on the barcode channel:
//    `engine::MethodChannel(context->messenger(), "online.zelmora.app/barcodeChannel")`
//    `.setMethodCallHandler([](const engine::MethodCall& call, engine::MethodResult result) {`
//    `  if (call.method == "onBarcodeScanned") use(call.arguments.text()); result.success(); });`
//  - finds a native plug-in with `context->plugin<engine::CharsetConverterPlugin>()`;
//  - reports a start-up that cannot go on with `context->reportStartupFailure(text)`
//    (the host then shows the text in its window and ends with code 1 when it is closed).
// The entry answers 0 when its start-up began; any other answer is a failed start-up.

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "engine/plugin.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace zelmora::engine {

class AppContext {
 public:
  virtual ~AppContext() = default;

  // The app's side of the messenger.
  virtual BinaryMessenger* messenger() = 0;

  // Puts `root` into the engine view in place of the former root (which is deleted).
  virtual void setRootView(QWidget* root) = 0;
  virtual QWidget* rootView() const = 0;
  // The engine view itself: the parent of overlays that cover the whole window.
  virtual QWidget* view() const = 0;

  // The program's arguments, without the program name.
  virtual QStringList arguments() const = 0;
  // The About data of the program: "17.7.2+581" and "Zelmora".
  virtual QString version() const = 0;
  virtual QString productName() const = 0;

  // The native plug-in registered under `name`, or nullptr.
  virtual Plugin* plugin(const QString& name) const = 0;
  template <typename T>
  T* plugin() const {
    return qobject_cast<T*>(plugin(T::staticPluginName()));
  }

  virtual void reportStartupFailure(const QString& message) = 0;
};

// The app library's entry.
using AppEntry = int (*)(AppContext* context, int argc, const char* const* argv);
inline constexpr const char* appEntrySymbol = "zelmora_app_main";

}  // namespace zelmora::engine
