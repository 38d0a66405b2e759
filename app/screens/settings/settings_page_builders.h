#pragma once
// The pages the settings cards open, keyed by page name ("CurrentShiftPage",
// "DevicesPage", …). An area that builds one of them installs its builder
// here; a card whose page has no builder yet opens a page that names it.
//
//   SettingsPageBuilders::set(u"DevicesPage"_s, [](const SettingsPageContext& c) {
//     return new DevicesPage(c.model);
//   });

#include "records/sales_fwd.h"
#include "screens/common/screen_forward.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace zelmora::ui {

struct SettingsPageContext {
  AppStateModel& model;
  RebuildEvents* rebuildEvents = nullptr;
  // The card's title in the interface language (the placeholder shows it).
  QString title;
  // The taps card's organization; null for the other pages.
  std::shared_ptr<sales::Organization> organization;
};

using SettingsPageBuilder = std::function<QWidget*(const SettingsPageContext&)>;

class SettingsPageBuilders final {
 public:
  // Null removes the page's builder.
  static void set(const QString& page, SettingsPageBuilder builder);
  static bool has(const QString& page);
  // The installed page, or the placeholder with the card's title.
  static QWidget* build(const QString& page, const SettingsPageContext& context);
  static QStringList installedPages();
};

}  // namespace zelmora::ui
