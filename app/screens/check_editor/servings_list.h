#pragma once
// The servings list of a table check in the check editor: each serving with
// its guests and their lines, the add buttons, the reopen and serving-call
// buttons, swiping away an empty guest or serving, and dragging a line to
// another guest. The list registers itself as the editor's servings part.

#include "screens/check_editor/servings_list_actions.h"

#include <QScrollArea>

#include <memory>

namespace zelmora::ui {

class CurrentCheckWidget;

class ServingsList final : public QScrollArea {
  Q_OBJECT

 public:
  ServingsList(CurrentCheckWidget& editor, std::shared_ptr<sales::Check> check, QWidget* parent = nullptr);

  const ServingsListActions& actions() const { return _actions; }

  // The "+ Добавить подачу" button of the editor (also shown for a check without servings).
  static QWidget* _buildAddServingButton(CurrentCheckWidget& editor, std::shared_ptr<sales::Check> check,
                                         QWidget* parent);
  // Makes sure the editor asks for this list (the registration runs once).
  static void registerParts();

 private:
  QWidget* _buildServingBlock(const servings::ServingPtr& serving, const std::map<QString, std::vector<servings::LinePtr>>& index,
                              QWidget* parent);
  QWidget* _buildGuestBlock(const servings::ServingPtr& serving, double guest,
                            const std::vector<servings::LinePtr>& lines, QWidget* parent);
  QWidget* _buildLine(const servings::ServingPtr& serving, double guest, const servings::LinePtr& line, int position,
                      QWidget* parent);
  QWidget* _buildAddTablePersonButton(const servings::ServingPtr& serving, QWidget* parent);
  QWidget* _buildEditServingButton(const servings::ServingPtr& serving, QWidget* parent);

  CurrentCheckWidget& _editor;
  ServingsListActions _actions;
  servings::Selection _selection;
};

}  // namespace zelmora::ui
