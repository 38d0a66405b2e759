#pragma once
// A table check of three lines on "Стол 1" (serving 1, guest 1), a second
// table "Стол 2" on the veranda and a table of another organization, with a
// manager who may change discounts and staff.

#include "check_servings/servings_fixture.h"

#include "records/guest_table.h"
#include "services/store/box.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFileInfo>

namespace zelmora::testing {

class CheckPanelsFixture : public ServingsFixture {
 protected:
  void SetUp() override {
    ServingsFixture::SetUp();
    signInManager();
    auto table = [](const char* id, const char* name, const char* hall, const char* org) {
      auto t = std::make_shared<sales::GuestTable>();
      t->id = QString::fromLatin1(id);
      t->cloudPrefix = QStringLiteral("demo");
      t->name = QString::fromUtf8(name);
      t->hallId = QString::fromLatin1(hall);
      t->organizationId = QString::fromLatin1(org);
      return t;
    };
    const std::vector<std::shared_ptr<sales::GuestTable>> tables{table("t1", "Стол 1", "h1", "org1"), table("t2", "Стол 2", "h2", "org1"),
                                  table("x9", "Чужой стол", "h1", "org2")};
    state->setTables(tables);
    // The tables' local copy: the reloads that check changes start read it.
    Json rows = Json::array();
    for (const auto& t : tables) rows.push_back(t->toJson());
    runVoidTask(box(store::boxes::dataBox).safePut(store::Key("tablesNew"), store::Value::fromJson(rows)));
    runVoidTask(state->setTableModeOn(true));
  }

  // Soup ×3, bread ×1 and tea ×0.5 on serving 1, guest 1 of table Стол 1; the current check.
  std::shared_ptr<sales::Check> threeLines() {
    auto check = tableCheck({{1, {1}}});
    auto place = [](std::shared_ptr<sales::Product> l) {
      l->servingNumber = sales::Number(qint64(1));
      l->tablePersonNumber = sales::Number(qint64(1));
      return l;
    };
    check->productsOrdered = {place(dish("soup", "Суп дня", 3, 300)), place(dish("bread", "Хлеб", 1, 50)),
                              place(dish("tea", "Чай", 0.5, 200))};
    runVoidTask(state->setCurrentCheck(check));
    runVoidTask(state->updateInLocalChecks(check));
    editorState->editedCheck = check;
    editorState->checkCopy = check->makeCopy();
    return check;
  }

  Json storedCheck(const QString& technicalName) {
    for (const auto& key : box(store::boxes::allLocalChecksBox).keys()) {
      if (key.isInt()) continue;
      const Json j = box(store::boxes::allLocalChecksBox).getJson(key);
      if (j.is_object() && j.value("checkTechnicalName", std::string()) == technicalName.toStdString()) return j;
    }
    return nullptr;
  }
};

}  // namespace zelmora::testing
