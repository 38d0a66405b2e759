/*
 * Pins how a checklist and its nested tasks travel between JSON and the record types: reading,
 * refusing malformed input, and writing. The first two tests start from fullChecklist(), which
 * builds a new value at each call, so one case can erase or overwrite keys without touching
 * another's input. The last test builds a record by hand, compares its exact text and reads it
 * back.
 */
#include "records/checklist.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::checklists {
namespace {

// Null entries sit at the top level and in both nested arrays. They count in JSON indexes but not
// in the records: "Столы" is items[1] here and items[0] once read.
Json fullChecklist() {
  return Json{{"_id", "c1"},
              {"name", "Открытие"},
              {"cloudPrefix", "demo"},
              {"organizationId", "org-1"},
              {"cookingPlaceId", "cp-bar"},
              {"status", "pending"},
              {"staffId", nullptr},
              {"items",
               Json::array({nullptr,
                            Json{{"_id", "task-id"}, {"itemText", "Столы"}, {"status", "done"}, {"staffName", "Мария"},
                                 {"doneDateTime", "2024-03-05T07:30:00.000Z"}, {"imageLink", "https://s/a.jpg"}},
                            Json{{"_id", nullptr},
                                 {"itemText", "Холодильник"},
                                 {"subItems", Json::array({Json{{"itemText", "Температура"},
                                                                {"subItems", Json::array({nullptr, Json{{"itemText", "Глубже"}}})}},
                                                           nullptr})}}})},
              {"createdDateTime", "2024-03-05 10:30:00+03:00"},
              {"doneDateTime", nullptr}};
}

TEST(ChecklistRecords, ReadsEveryLevelSkipsNullEntriesAndDropsTaskIds) {
  const auto c = Checklist::fromJson(fullChecklist(), QStringLiteral("c1"));
  EXPECT_EQ(c->id, QStringLiteral("c1"));
  EXPECT_EQ(c->name, QStringLiteral("Открытие"));
  EXPECT_EQ(c->status, QStringLiteral("pending"));
  EXPECT_FALSE(c->staffId);
  ASSERT_EQ(c->items.size(), 2u) << "the null entry is skipped";
  const ChecklistItem& first = *c->items[0];
  EXPECT_EQ(first.itemText, QStringLiteral("Столы"));
  // Done follows from the status text "done". The second task has no status key at all and reads
  // as not done.
  EXPECT_TRUE(first.isDone());
  EXPECT_EQ(first.staffName, QStringLiteral("Мария"));
  EXPECT_EQ(first.doneDateTime, DateTime::utc(2024, 3, 5, 7, 30));
  EXPECT_EQ(first.imageLink, QStringLiteral("https://s/a.jpg"));
  EXPECT_TRUE(first.subItems.empty());
  // The fixture gives this task the id "task-id". The reader accepts it, but it is not written
  // back.
  EXPECT_FALSE(first.toJson().contains("_id"));
  const ChecklistItem& second = *c->items[1];
  EXPECT_FALSE(second.isDone());
  ASSERT_EQ(second.subItems.size(), 1u);
  ASSERT_EQ(second.subItems[0]->subItems.size(), 1u) << "deeper levels are read too";
  EXPECT_EQ(second.subItems[0]->subItems[0]->itemText, QStringLiteral("Глубже"));
  // 10:30 at +03:00 is 07:30 UTC, so the offset has to be applied, not dropped.
  EXPECT_EQ(c->createdDateTime, DateTime::utc(2024, 3, 5, 7, 30));
  EXPECT_FALSE(c->doneDateTime);

  Json bare = fullChecklist();
  bare.erase("items");
  bare.erase("createdDateTime");
  // The JSON still holds "_id": "c1", yet the record has no id: the id comes from the second
  // argument, not from the document.
  const auto noTasks = Checklist::fromJson(bare, std::nullopt);
  EXPECT_FALSE(noTasks->id);
  EXPECT_TRUE(noTasks->items.empty());
  EXPECT_FALSE(noTasks->createdDateTime);
}

TEST(ChecklistRecords, AWrongKindOrAMissingRequiredTextFailsTheRead) {
  struct Case {
    const char* name;
    std::function<void(Json&)> spoil;
  };
  // Indexes below are JSON positions with the nulls counted: items[1] is "Столы", items[2] is
  // "Холодильник", and its subItems[0].subItems[1] is "Глубже". A task id of the wrong kind fails
  // the read even though ids are dropped.
  const Case cases[] = {
      {"no name", [](Json& j) { j.erase("name"); }},
      {"cloud prefix null", [](Json& j) { j["cloudPrefix"] = nullptr; }},
      {"organization a number", [](Json& j) { j["organizationId"] = 5; }},
      {"no cooking place", [](Json& j) { j.erase("cookingPlaceId"); }},
      {"items a map", [](Json& j) { j["items"] = Json::object(); }},
      {"a task a text", [](Json& j) { j["items"].push_back("Столы"); }},
      {"a task without text", [](Json& j) { j["items"][1].erase("itemText"); }},
      {"a task id a number", [](Json& j) { j["items"][1]["_id"] = 7; }},
      {"a sub-task a number", [](Json& j) { j["items"][2]["subItems"].push_back(3); }},
      {"a deeper task without text", [](Json& j) { j["items"][2]["subItems"][0]["subItems"][1].erase("itemText"); }},
      {"an instant that does not parse", [](Json& j) { j["createdDateTime"] = "вчера"; }},
      {"a task instant that does not parse", [](Json& j) { j["items"][1]["doneDateTime"] = "2024-13-45"; }},
      {"an instant a number", [](Json& j) { j["doneDateTime"] = 1709623800000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new copy for each case, so that exactly one defect is present when the read is tried.
    Json j = fullChecklist();
    c.spoil(j);
    EXPECT_THROW(Checklist::fromJson(j, QStringLiteral("c1")), JsonReadError);
  }
  EXPECT_THROW(Checklist::fromJson(Json::array(), std::nullopt), JsonReadError);
}

TEST(ChecklistRecords, WritesTheKeysInOrderWithBothInstantFormsAndNullsForAbsentValues) {
  Checklist c;
  c.name = QStringLiteral("Открытие");
  c.cloudPrefix = QStringLiteral("demo");
  c.organizationId = QStringLiteral("org-1");
  c.cookingPlaceId = QStringLiteral("cp-bar");
  c.createdDateTime = DateTime::utc(2024, 3, 5, 7, 30);
  c.doneDateTime = DateTime::utc(2024, 3, 5, 7, 30);
  auto task = std::make_shared<ChecklistItem>();
  task->itemText = QStringLiteral("Столы");
  task->status = QStringLiteral("done");
  task->imageLink = QStringLiteral("https://s/a.jpg");
  task->doneDateTime = DateTime::utc(2024, 3, 5, 7, 30);
  auto sub = std::make_shared<ChecklistItem>();
  sub->itemText = QStringLiteral("Угол");
  task->subItems.push_back(sub);
  c.items.push_back(task);
  // The comparison is on text, so key order counts. The same instant is written in two forms:
  // createdDateTime with a space and no zone, doneDateTime with "T" and "Z". An unset checklist id
  // becomes null, while a task has no _id key; a task without sub-tasks writes an empty array.
  EXPECT_EQ(jsonText(c.toJson()),
            R"({"_id":null,"name":"Открытие","cloudPrefix":"demo","organizationId":"org-1","cookingPlaceId":"cp-bar",)"
            R"("status":null,"staffId":null,"staffName":null,"items":[{"itemText":"Столы","status":"done",)"
            R"("imageLink":"https://s/a.jpg","staffId":null,"staffName":null,"subItems":[{"itemText":"Угол",)"
            R"("status":null,"imageLink":null,"staffId":null,"staffName":null,"subItems":[],"doneDateTime":null}],)"
            R"("doneDateTime":"2024-03-05T07:30:00.000Z"}],"createdDateTime":"2024-03-05 07:30:00.000",)"
            R"("doneDateTime":"2024-03-05T07:30:00.000Z"})");
  // Read back, the checklist is the same.
  const auto again = Checklist::fromJson(c.toJson(), std::nullopt);
  // For the texts to match, the createdDateTime written without a zone has to come back as the
  // same instant.
  EXPECT_EQ(jsonText(again->toJson()), jsonText(c.toJson()));

  // The readable form differs from the JSON: it leaves out the ids and the image link, gives
  // staffName for tasks only, and prints both instants the same way, with a "Z".
  EXPECT_EQ(c.toString(), QStringLiteral("Открытие (status: null, items: [Столы (status: done, subItems: [Угол (status: null, "
                                         "subItems: [], staffName: null, doneDateTime: null)], staffName: null, doneDateTime: "
                                         "2024-03-05 07:30:00.000Z)], createdDateTime: 2024-03-05 07:30:00.000Z, "
                                         "doneDateTime: 2024-03-05 07:30:00.000Z)"));
}

}  // namespace
}  // namespace zelmora::checklists
