// Notices that name their areas: a listener of some areas hears their notices
// and those that name none; a listener of none hears every notice.

#include "utils/change_notifier.h"

#include <gtest/gtest.h>

namespace zelmora::ui {
namespace {

// One bit for each area, so that | joins areas into a set without overlap.
constexpr NoticeAreas kitchen{quint64(1) << 0};
constexpr NoticeAreas devices{quint64(1) << 1};
constexpr NoticeAreas queue{quint64(1) << 2};

// Makes the inherited notifyListeners overloads public, so that the tests can send notices
// themselves.
class Notifier final : public ChangeNotifier {
 public:
  using ChangeNotifier::notifyListeners;
};

TEST(ChangeNotifierAreas, AListenerHearsTheNoticesOfItsAreasAndThoseOfEveryArea) {
  struct Case {
    const char* name;
    std::optional<NoticeAreas> listens;  // none: every area
    std::optional<NoticeAreas> notice;   // none: every area
    bool heard;
  };
  const Case cases[] = {
      {"its own area", kitchen, kitchen, true},
      {"another area", kitchen, devices, false},
      {"one of the notice's areas", kitchen, devices | kitchen, true},
      {"one of its areas", kitchen | queue, queue, true},
      {"a notice of every area", devices, std::nullopt, true},
      {"a listener of every area", std::nullopt, queue, true},
      {"both of every area", std::nullopt, std::nullopt, true},
  };
  for (const Case& c : cases) {
    Notifier notifier;
    int heard = 0;
    // The choice of overload matters: listen without areas subscribes to every notice. The
    // subscription is held until after the notice and the count check.
    Subscription s = c.listens ? listen(notifier, *c.listens, [&] { ++heard; }) : listen(notifier, [&] { ++heard; });
    if (c.notice) {
      notifier.notifyListeners(*c.notice);
    } else {
      notifier.notifyListeners();
    }
    // The count must be exactly one, not merely above zero: a notice of devices | kitchen calls a
    // kitchen listener once, not once per area.
    EXPECT_EQ(heard, c.heard ? 1 : 0) << c.name;
  }
}

// The changed signal is not filtered by area: the devices notice passes the kitchen listener by,
// yet still counts, so two notices give two signals.
TEST(ChangeNotifierAreas, TheChangedSignalFollowsEveryNotice) {
  Notifier notifier;
  int changed = 0;
  QObject::connect(&notifier, &ChangeNotifier::changed, [&] { ++changed; });
  Subscription s = listen(notifier, kitchen, [] {});
  notifier.notifyListeners(devices);
  notifier.notifyListeners(kitchen);
  EXPECT_EQ(changed, 2);
}

}  // namespace
}  // namespace zelmora::ui
