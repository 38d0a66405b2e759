#pragma once
// The app's one owner of the hardware scanner's channel
// ("online.zelmora.app/barcodeChannel", method "onBarcodeScanned" with the
// scanned text). One handler takes the scans at a time: the top one of a
// stack. Installing one replaces the top entry, installing none empties the
// stack; a page that takes the scans while it is shown pushes its entry and
// pops only its own when it closes, so the one below comes back. A handler
// belongs to an owner (its screen) and ignores every call once the owner is
// gone; entries of owners that are gone are skipped.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace zelmora::engine {
class BinaryMessenger;
}

namespace zelmora::scanning {

inline constexpr const char* barcodeChannelName = "online.zelmora.app/barcodeChannel";
inline constexpr const char* barcodeScannedMethod = "onBarcodeScanned";

class ScannerChannel final {
 public:
  // Given the scanned text as the host sent it (untrimmed).
  using Handler = std::function<void(const QString& code)>;

  // The handler takes every "onBarcodeScanned" call with a text argument
  // while `owner` exists; other methods and calls without a text are answered
  // and dropped. Every call is answered with no value.
  static void install(QObject* owner, Handler handler);
  static void remove();
  // Puts `owner`'s handler on top of the stack.
  static void push(QObject* owner, Handler handler);
  // Removes `owner`'s entries; the topmost entry whose owner still exists takes the scans.
  static void pop(QObject* owner);
  // The owner of the installed handler (null when none, or when it is gone).
  static QObject* installedOwner();

  // What is installed now, so a screen that takes the scans for a while (a
  // sheet over the grid) gives them back to whoever had them when it goes.
  struct Installed {
    QPointer<QObject> owner;
    Handler handler;
  };
  static Installed installed();
  // While `owner` still holds the scans: back to `previous` when its owner
  // still exists, else nobody.
  static void handBack(QObject* owner, const Installed& previous);

  // The messenger to install on; by default the app engine's. Tests point it
  // at one side of a pair of their own (null restores the default).
  static void setMessenger(engine::BinaryMessenger* messenger);
};

}  // namespace zelmora::scanning
