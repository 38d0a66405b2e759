#include "services/scanning/scanner_channel.h"

#include "engine/method_channel.h"
#include "engine_bridge.h"

#include <QPointer>

namespace zelmora::scanning {

namespace {

struct ScannerChannelSlot {
  QPointer<engine::BinaryMessenger> messenger;  // the override, when set
  bool overridden = false;
  QPointer<QObject> owner;
  ScannerChannel::Handler handler;
};

ScannerChannelSlot& scannerSlot() {
  static ScannerChannelSlot slot;
  return slot;
}

engine::BinaryMessenger* scannerMessenger() {
  ScannerChannelSlot& slot = scannerSlot();
  if (slot.overridden) return slot.messenger;
  engine::AppContext* context = appEngine();
  return context ? context->messenger() : nullptr;
}

}  // namespace

void ScannerChannel::install(QObject* owner, Handler handler) {
  engine::BinaryMessenger* messenger = scannerMessenger();
  scannerSlot().owner = owner;
  scannerSlot().handler = handler;
  if (!messenger) return;
  const engine::MethodChannel channel(messenger, QLatin1String(barcodeChannelName));
  QPointer<QObject> guard(owner);
  channel.setMethodCallHandler(
      [guard, handler = std::move(handler)](const engine::MethodCall& call, engine::MethodResult result) {
        result.success();
        if (!guard) return;
        if (call.method != QLatin1String(barcodeScannedMethod) || !call.arguments.isString()) return;
        handler(call.arguments.text());
      });
}

void ScannerChannel::remove() {
  scannerSlot().owner = nullptr;
  scannerSlot().handler = nullptr;
  if (engine::BinaryMessenger* messenger = scannerMessenger())
    engine::MethodChannel(messenger, QLatin1String(barcodeChannelName)).setMethodCallHandler({});
}

QObject* ScannerChannel::installedOwner() { return scannerSlot().owner; }

ScannerChannel::Installed ScannerChannel::installed() {
  const ScannerChannelSlot& slot = scannerSlot();
  return Installed{slot.owner, slot.owner ? slot.handler : Handler()};
}

void ScannerChannel::handBack(QObject* owner, const Installed& previous) {
  if (!owner || installedOwner() != owner) return;
  if (previous.owner && previous.owner != owner && previous.handler) install(previous.owner, previous.handler);
  else remove();
}

void ScannerChannel::setMessenger(engine::BinaryMessenger* messenger) {
  ScannerChannelSlot& slot = scannerSlot();
  slot.messenger = messenger;
  slot.overridden = messenger != nullptr;
}

}  // namespace zelmora::scanning
