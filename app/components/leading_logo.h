#pragma once
// The app-bar emblem of the full pages: the logo tinted white, 50 wide,
// 15 in from the leading edge.

#include <QWidget>

namespace zelmora::ui {

class LeadingLogo final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kAssetPath = "assets/images/zelmora_menu.svg";
  explicit LeadingLogo(QWidget* parent = nullptr);
  QString assetPath() const { return QString::fromLatin1(kAssetPath); }
  // The logo as drawn (white on transparent), at the widget's logo size.
  QImage renderLogo(qreal devicePixelRatio = 1.0) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zelmora::ui
