#pragma once
// The write-off form the page's add button opens, until the form is built:
// the form installs its builder here; without one the button opens a page
// that names it. `onSent` runs once all the form's write-offs are recorded
// and reloads the page (without its loading view).

#include "state/app_state_model_fwd.h"

#include <functional>

class QWidget;

namespace zelmora::ui {

struct WriteoffAddPageContext {
  AppStateModel& model;
  std::function<void()> onSent;
};
using WriteoffAddPageBuilder = std::function<QWidget*(const WriteoffAddPageContext&)>;

// Null removes the builder.
void setWriteoffAddPageBuilder(WriteoffAddPageBuilder builder);
QWidget* buildWriteoffAddPage(const WriteoffAddPageContext& context);

}  // namespace zelmora::ui
