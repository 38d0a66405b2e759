#pragma once
// The wide green button of the sign-in pages: its label, or a white loading
// indicator in its place while the action runs.

#include <QPushButton>

namespace zelmora::ui {

class LoadingWidget;

class LoadingButton final : public QPushButton {
  Q_OBJECT

 public:
  explicit LoadingButton(const char* objectName, QWidget* parent = nullptr);

  // Shows `label`, or the indicator (no label) while `loading`.
  void setState(const QString& label, bool loading);
  bool isLoading() const { return _loading; }
  LoadingWidget* spinner() const { return _spinner; }

 private:
  void applyStyle();
  LoadingWidget* _spinner;
  QWidget* _spinnerBox;
  bool _loading = false;
  bool _dark = false;
};

}  // namespace zelmora::ui
