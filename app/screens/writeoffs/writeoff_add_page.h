#pragma once
// The write-off form the page's add button opens: `WriteoffPage`, unless a
// builder is installed (a test's stand-in page). `onSent` runs once all the
// form's write-offs are recorded and reloads the page (without its loading
// view); `kept` is a form a restart left with rows not yet recorded.

#include "services/stock/stock_document_submission.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"

#include <functional>
#include <optional>

class QWidget;

namespace zelmora::ui {

struct WriteoffAddPageContext {
  AppStateModel& model;
  std::function<void()> onSent;
  std::optional<stock::KeptDocument> kept = std::nullopt;
};
using WriteoffAddPageBuilder = std::function<QWidget*(const WriteoffAddPageContext&)>;

// Null removes the builder.
void setWriteoffAddPageBuilder(WriteoffAddPageBuilder builder);
QWidget* buildWriteoffAddPage(const WriteoffAddPageContext& context);

}  // namespace zelmora::ui
