/*
 * Each send becomes a queued _deliver call on the peer, and the answer comes back as a second
 * queued call on the sender. The channel's handler is looked up at delivery, so one set after the
 * send but before that turn of the loop still gets the message.
 */
#include "engine/binary_messenger.h"

#include <QMetaObject>

#include <memory>

namespace zelmora::engine {

BinaryMessenger::BinaryMessenger(QObject* parent) : QObject(parent) {}

BinaryMessenger::~BinaryMessenger() = default;

void BinaryMessenger::connectSides(BinaryMessenger& a, BinaryMessenger& b) {
  // Both links are weak: when one side is destroyed, the other's _peer turns null and its later
  // sends take the no-peer path.
  a._peer = &b;
  b._peer = &a;
}

void BinaryMessenger::send(const QString& channel, const QByteArray& message, BinaryReply reply) {
  QPointer<BinaryMessenger> self(this);
  // The reply travels back queued as well, and only while the sending side lives.
  BinaryReply back;
  if (reply) {
    back = [self, reply = std::move(reply)](const QByteArray& bytes) {
      if (!self) return;
      QMetaObject::invokeMethod(
          self.data(), [self, reply, bytes] { if (self) reply(bytes); }, Qt::QueuedConnection);
    };
  }
  BinaryMessenger* target = _peer.data();
  if (!target) {
    // Even here the empty reply is queued, so the caller never sees it before send returns.
    if (back) back({});
    return;
  }
  QPointer<BinaryMessenger> peer(target);
  QMetaObject::invokeMethod(
      target,
      [peer, channel, message, back] {
        if (peer) peer->_deliver(channel, message, back);
      },
      Qt::QueuedConnection);
}

void BinaryMessenger::_deliver(const QString& channel, const QByteArray& message, BinaryReply reply) {
  // A reply is sent at most once, whatever the handler does with it.
  auto answered = std::make_shared<bool>(false);
  // Copies of a std::function would each own a plain bool; the shared flag makes a second call
  // through any copy a no-op.
  BinaryReply once = [answered, reply](const QByteArray& bytes) {
    if (*answered) return;
    *answered = true;
    if (reply) reply(bytes);
  };
  const auto it = _handlers.constFind(channel);
  if (it == _handlers.constEnd()) {
    once({});
    return;
  }
  const BinaryMessageHandler handler = it.value();  // the handler may replace itself
  handler(message, once);
}

void BinaryMessenger::setMessageHandler(const QString& channel, BinaryMessageHandler handler) {
  if (handler) {
    _handlers.insert(channel, std::move(handler));
  } else {
    _handlers.remove(channel);
  }
}

bool BinaryMessenger::hasMessageHandler(const QString& channel) const { return _handlers.contains(channel); }

}  // namespace zelmora::engine
