#pragma once
// The app's one owner of the hardware scanner's channel
// ("online.zelmora.app/barcodeChannel", method "onBarcodeScanned" with the
// scanned text). One handler at a time: installing one replaces the last,
// installing none removes it. A handler belongs to an owner (its screen) and
// ignores every call once the owner is gone; no screen removes its handler
// when it goes.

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
