#pragma once
// The rounded card under a dialog's content, on the theme's dialog surface
// (its dark one in dark mode), named for the tests that find it.

#include "components/theme.h"

#include <QFrame>
#include <QPainter>

namespace zelmora::ui {

class DialogSurfaceCard final : public QFrame {
 public:
  explicit DialogSurfaceCard(const QString& name) { setObjectName(name); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::isDarkMode() ? theme::darkSurface : theme::dialogSurface);
    p.drawRoundedRect(rect(), theme::dialogRadius, theme::dialogRadius);
  }
};

}  // namespace zelmora::ui
