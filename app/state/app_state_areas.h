#pragma once
// The areas of the app state a notice names (`AppStateModel::notify(area::kitchen)`)
// and a listener reads (`listenTo(model, area::devices | area::session)`). A
// notice without an area wakes every listener; a listener without areas hears
// every notice.

#include "utils/change_notifier.h"

namespace zelmora::area {

using ui::NoticeAreas;

inline constexpr NoticeAreas session{quint64(1) << 0};       // sign-in, rights, preferences, cloud choice
inline constexpr NoticeAreas references{quint64(1) << 1};    // organizations, business units, cooking places
inline constexpr NoticeAreas devices{quint64(1) << 2};       // the bound devices
inline constexpr NoticeAreas catalog{quint64(1) << 3};       // products, menus, availability
inline constexpr NoticeAreas queue{quint64(1) << 4};         // the pending operations
inline constexpr NoticeAreas sync{quint64(1) << 5};          // the sync passes and their state
inline constexpr NoticeAreas checks{quint64(1) << 6};        // the local and remote checks
inline constexpr NoticeAreas checkEditing{quint64(1) << 7};  // the check being edited
inline constexpr NoticeAreas shifts{quint64(1) << 8};
inline constexpr NoticeAreas floorPlan{quint64(1) << 9};     // halls, tables and their reservations
inline constexpr NoticeAreas kitchen{quint64(1) << 10};      // the kitchen window
inline constexpr NoticeAreas guests{quint64(1) << 11};
inline constexpr NoticeAreas orders{quint64(1) << 12};       // online orders
inline constexpr NoticeAreas stock{quint64(1) << 13};
inline constexpr NoticeAreas reservations{quint64(1) << 14};
inline constexpr NoticeAreas staff{quint64(1) << 15};
inline constexpr NoticeAreas payments{quint64(1) << 16};     // card payments being recovered

}  // namespace zelmora::area
