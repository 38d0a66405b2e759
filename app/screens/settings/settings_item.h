#pragma once
// One card of the settings grid: a rounded tile with its picture over its
// title. It shrinks while pressed; a tap runs the card's action, opens its
// page, or (the card with neither) asks and signs out of the cloud.

#include "components/screen.h"
#include "screens/common/screen_forward.h"
#include "screens/settings/settings_cards.h"

#include <QPointer>

namespace zelmora::ui {

class Navigator;

// Two cards that show the same: title, picture, colour, page, fading and count.
bool settingsCardsLookTheSame(const SettingsCard& a, const SettingsCard& b);

class SettingsItem final : public Screen {
  Q_OBJECT

 public:
  SettingsItem(AppStateModel& model, SettingsCard card, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);

  const SettingsCard& card() const { return _card; }
  // The same card as the grid builds it again (its fading, count or organization changed).
  void setCard(SettingsCard card);
  // The title as shown (through the message translation).
  QString title() const;
  qreal pressScale() const { return _scale; }
  bool isPhoneLayout() const;

  // The sign-out after confirmation: refuses while operations wait; else
  // closes the settings page (and one more page when there is one), signs
  // the terminal out and sends the sign-out event.
  static QCoro::Task<void> logoutUser(QPointer<Navigator> navigator, AppStateModel& model,
                                      QPointer<RebuildEvents> rebuildEvents);

 Q_SIGNALS:
  void tapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void animateTo(qreal target);
  void frame();
  void onTap();
  AppStateModel& _model;
  SettingsCard _card;
  QPointer<RebuildEvents> _rebuildEvents;
  qreal _scale = 1.0;
  qreal _from = 1.0;
  qreal _target = 1.0;
  qint64 _animationStartMs = 0;
  ClockTimer* _animation = nullptr;
};

}  // namespace zelmora::ui
