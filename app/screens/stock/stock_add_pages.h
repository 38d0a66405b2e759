#pragma once
// The add pages of transfers and realizations, until their forms are built:
// the forms install their builders here; without one the add button opens a
// page that names the form. `onSaved` reloads the list that opened the page.

#include "state/app_state_model_fwd.h"

#include <functional>

class QWidget;

namespace zelmora::ui {

struct StockAddPageContext {
  AppStateModel& model;
  std::function<void()> onSaved;
};
using StockAddPageBuilder = std::function<QWidget*(const StockAddPageContext&)>;

// Seams of TransferAddPage and RealizationAddPage; null removes a builder.
void setTransferAddPageBuilder(StockAddPageBuilder builder);
void setRealizationAddPageBuilder(StockAddPageBuilder builder);
QWidget* buildTransferAddPage(const StockAddPageContext& context);
QWidget* buildRealizationAddPage(const StockAddPageContext& context);

}  // namespace zelmora::ui
