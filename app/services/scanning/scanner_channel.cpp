/*
 * Routes hardware scans to one handler through a single static slot that all the static methods
 * share. The stack remembers who wants the scans, while the slot's owner and handler record what
 * was last set on the channel. install and push set the new handler directly; pop prunes the stack
 * and lets activateTop choose again.
 */
#include "services/scanning/scanner_channel.h"

#include "engine/method_channel.h"
#include "engine_bridge.h"

#include <QPointer>

#include <vector>

namespace zelmora::scanning {

namespace {

struct ScannerChannelEntry {
  QPointer<QObject> owner;
  ScannerChannel::Handler handler;
};

struct ScannerChannelSlot {
  QPointer<engine::BinaryMessenger> messenger;  // the override, when set
  // Tells "no override" from "override destroyed": in the second case the pointer is null, and
  // scannerMessenger returns null rather than falling back to the app engine.
  bool overridden = false;
  QPointer<QObject> owner;  // of the handler set on the channel
  ScannerChannel::Handler handler;
  std::vector<ScannerChannelEntry> stack;  // the top is last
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

namespace {

void setOnChannel(QObject* owner, ScannerChannel::Handler handler) {
  engine::BinaryMessenger* messenger = scannerMessenger();
  // Recorded before the messenger test, so installedOwner and handBack work even when there is no
  // messenger.
  scannerSlot().owner = owner;
  scannerSlot().handler = handler;
  if (!messenger) return;
  const engine::MethodChannel channel(messenger, QLatin1String(barcodeChannelName));
  QPointer<QObject> guard(owner);
  channel.setMethodCallHandler(
      [guard, handler = std::move(handler)](const engine::MethodCall& call, engine::MethodResult result) {
        // Answered before the checks, so calls that are dropped below get their answer too.
        result.success();
        if (!guard) return;
        if (call.method != QLatin1String(barcodeScannedMethod) || !call.arguments.isString()) return;
        handler(call.arguments.text());
      });
}

void clearChannel() {
  scannerSlot().owner = nullptr;
  scannerSlot().handler = nullptr;
  if (engine::BinaryMessenger* messenger = scannerMessenger())
    engine::MethodChannel(messenger, QLatin1String(barcodeChannelName)).setMethodCallHandler({});
}

// The topmost live entry takes the scans; dead ones are dropped.
void activateTop() {
  auto& stack = scannerSlot().stack;
  while (!stack.empty() && !stack.back().owner) stack.pop_back();
  if (stack.empty()) {
    clearChannel();
    return;
  }
  const ScannerChannelEntry top = stack.back();
  setOnChannel(top.owner, top.handler);
}

}  // namespace

void ScannerChannel::install(QObject* owner, Handler handler) {
  auto& stack = scannerSlot().stack;
  if (!stack.empty()) stack.pop_back();
  // The stack takes a copy first; moving the handler into the channel before this would leave an
  // empty one on the stack.
  stack.push_back({owner, handler});
  setOnChannel(owner, std::move(handler));
}

void ScannerChannel::remove() {
  scannerSlot().stack.clear();
  clearChannel();
}

void ScannerChannel::push(QObject* owner, Handler handler) {
  scannerSlot().stack.push_back({owner, handler});
  setOnChannel(owner, std::move(handler));
}

void ScannerChannel::pop(QObject* owner) {
  auto& stack = scannerSlot().stack;
  // Removes the owner's entries at any depth. If another owner was on top, its handler is simply
  // set again.
  std::erase_if(stack, [owner](const ScannerChannelEntry& e) { return e.owner == owner || !e.owner; });
  activateTop();
}

QObject* ScannerChannel::installedOwner() { return scannerSlot().owner; }

ScannerChannel::Installed ScannerChannel::installed() {
  const ScannerChannelSlot& slot = scannerSlot();
  return Installed{slot.owner, slot.owner ? slot.handler : Handler()};
}

void ScannerChannel::handBack(QObject* owner, const Installed& previous) {
  // A screen that closes after someone else took the scans changes nothing.
  if (!owner || installedOwner() != owner) return;
  // install replaces the top entry and keeps those below, whereas remove empties the whole stack.
  if (previous.owner && previous.owner != owner && previous.handler) install(previous.owner, previous.handler);
  else remove();
}

void ScannerChannel::setMessenger(engine::BinaryMessenger* messenger) {
  ScannerChannelSlot& slot = scannerSlot();
  // Affects later calls; a handler already set stays on the messenger it was set on.
  slot.messenger = messenger;
  slot.overridden = messenger != nullptr;
}

}  // namespace zelmora::scanning
