#pragma once
// The page of a settings card whose screens are not part of the terminal yet:
// the back arrow and the card's title over the title again.

#include "components/page_screen.h"

class QLabel;

namespace zelmora::ui {

class SettingsPlaceholderPage final : public PageScreen {
  Q_OBJECT

 public:
  SettingsPlaceholderPage(QString page, QString title, QWidget* parent = nullptr);
  const QString& page() const { return _page; }
  QString title() const;
  void setTitleText(const QString& title);

 private:
  QString _page;
  QLabel* _label;
};

}  // namespace zelmora::ui
