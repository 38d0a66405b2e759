#pragma once
// The full-screen loading page: an empty green app bar and a spinner of size
// 56, 200 below the top of the body, centred.

#include "components/page_screen.h"

namespace zelmora::ui {

class LoadingWidget;

class GlobalLoadingWidget final : public PageScreen {
  Q_OBJECT

 public:
  explicit GlobalLoadingWidget(QWidget* parent = nullptr);
  LoadingWidget* spinner() const { return _spinner; }

 private:
  LoadingWidget* _spinner;
};

}  // namespace zelmora::ui
