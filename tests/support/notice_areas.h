#pragma once
// The areas of the app state one by one, and which of them a screen hears: a
// notice of an area the screen does not read must run nothing of it.

#include "components/screen.h"
#include "state/app_state_model.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QStringList>

#include <utility>

namespace zelmora::testing {

inline constexpr std::pair<const char*, ui::NoticeAreas> everyArea[] = {
    {"session", area::session},   {"references", area::references}, {"devices", area::devices},
    {"catalog", area::catalog},   {"queue", area::queue},           {"sync", area::sync},
    {"checks", area::checks},     {"checkEditing", area::checkEditing}, {"shifts", area::shifts},
    {"floorPlan", area::floorPlan}, {"kitchen", area::kitchen},     {"guests", area::guests},
    {"orders", area::orders},     {"stock", area::stock},           {"reservations", area::reservations},
    {"staff", area::staff},       {"payments", area::payments},
};

// Whether a notice of `areas` rebuilds `screen`: the rebuild it schedules is run at once, so no
// other notice (a pass, a load's end) comes in between.
inline bool noticeRebuilds(AppStateModel& state, ui::Screen* screen, ui::NoticeAreas areas) {
  const int before = screen->rebuildCount();
  state.notify(areas);
  QCoreApplication::sendPostedEvents(screen, QEvent::MetaCall);
  return screen->rebuildCount() > before;
}

// The names of the areas whose notices rebuild `screen`, one notice each.
inline QStringList areasHeard(AppStateModel& state, ui::Screen* screen) {
  QStringList heard;
  for (const auto& [name, areas] : everyArea)
    if (noticeRebuilds(state, screen, areas)) heard << QString::fromLatin1(name);
  return heard;
}

}  // namespace zelmora::testing
