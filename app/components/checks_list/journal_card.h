#pragma once
// What the journal list needs of a check card: a screen that shows one check,
// takes a newer copy of it in place (so it keeps its expanded state and loaded
// details across merges and trims) and tells the list when its height changed.
// The checks screens provide the card through a factory.

#include "components/screen.h"

#include <functional>
#include <memory>

namespace zelmora::sales {
class Check;
}

namespace zelmora::ui {

class JournalCard : public Screen {
  Q_OBJECT

 public:
  using Screen::Screen;
  virtual const std::shared_ptr<sales::Check>& check() const = 0;
  virtual void setCheck(std::shared_ptr<sales::Check> check) = 0;
  // The journal was loaded again from the top: an expanded card drops its
  // loaded history and then calls onChecksReloadHandled.
  virtual void setChecksReloaded(bool reloaded) = 0;

  std::function<void()> onChecksReloadHandled;
  std::function<void()> onHeightChanged;
};

using JournalCardFactory = std::function<JournalCard*(std::shared_ptr<sales::Check> check, QWidget* parent)>;

}  // namespace zelmora::ui
