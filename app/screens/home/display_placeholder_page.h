#pragma once
// What a terminal in customer-display mode shows until the customer display
// itself is part of the terminal: the logo on the accent colour.

#include <QWidget>

namespace zelmora::ui {

class DisplayPlaceholderPage final : public QWidget {
  Q_OBJECT

 public:
  explicit DisplayPlaceholderPage(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zelmora::ui
