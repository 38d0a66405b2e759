#pragma once
// A table check on the current check, built from a short description of its
// servings, and the servings list's actions over it.

#include "check_editor_view/editor_view_fixture.h"

#include "records/check.h"
#include "records/product.h"
#include "records/serving.h"
#include "screens/check_editor/current_check_widget_state.h"
#include "screens/check_editor/servings_list_actions.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace zelmora::testing {

struct ServingShape {
  qint64 number;
  std::vector<qint64> guests;
  bool sent = false;
};

class ServingsFixture : public EditorViewFixture {
 protected:
  void SetUp() override {
    EditorViewFixture::SetUp();
    editorState = std::make_unique<ui::CurrentCheckWidgetState>(*state);
  }
  void TearDown() override {
    editorState.reset();
    EditorViewFixture::TearDown();
  }

  // A manager who may change discounts and staff and reopen sent servings.
  void signInManager() {
    signInKassaAdmin(*state, Json{{"kassa", true}, {"kassaAdmin", true}, {"kassaDangerous", true}}, "manager",
                     "Менеджер");
  }

  // The current check on table "Стол 1" with these servings and no lines.
  std::shared_ptr<sales::Check> tableCheck(const std::vector<ServingShape>& shapes) {
    auto check = create();
    check->tableName = QStringLiteral("Стол 1");
    check->hallName = QStringLiteral("Зал");
    check->servings.clear();
    check->productsOrdered.clear();
    for (const auto& shape : shapes) {
      auto s = std::make_shared<sales::Serving>();
      s->servingNumber = sales::Number(shape.number);
      if (shape.sent) s->sentToKitchen = true;
      for (qint64 g : shape.guests) s->tablePersonsNumbers->push_back(sales::Number(g));
      check->servings.push_back(s);
    }
    runVoidTask(state->setCurrentCheck(check));
    editorState->editedCheck = check;
    return check;
  }

  // A line of `serving`, guest `guest`, with its own id.
  static std::shared_ptr<sales::Product> placedLine(const char* id, qint64 serving, qint64 guest) {
    auto l = line(id, 1, 100);
    l->servingNumber = sales::Number(serving);
    l->tablePersonNumber = sales::Number(guest);
    return l;
  }

  ui::ServingsListActions actionsOf(const std::shared_ptr<sales::Check>& check, ui::CurrentCheckWidgetInputs inputs = {}) {
    return ui::ServingsListActions(*editorState, check, std::move(inputs));
  }

  static std::vector<qint64> guestsOf(const sales::Serving& s) {
    std::vector<qint64> out;
    for (const auto& n : *s.tablePersonsNumbers) out.push_back(n.toInt());
    return out;
  }

  std::unique_ptr<ui::CurrentCheckWidgetState> editorState;
};

}  // namespace zelmora::testing
