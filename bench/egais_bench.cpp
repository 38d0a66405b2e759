// EGAIS waybills: reading a large list, the bottle progress of its
// positions, one mark scan (lookup, save into the record, count) over
// 25,000 marks, and drawing a row of 48 bottles with and without the
// DataMatrix cache.

#include "bench_widgets_main.h"
#include "reference_frame.h"

#include "components/egais/egais_bottle.h"
#include "records/egais_ttn.h"
#include "services/egais/egais_bottle_progress.h"
#include "services/egais/egais_scan_rules.h"

#include <nlohmann/json.hpp>

#include <QImage>
#include <QPainter>

namespace zelmora {
namespace {

// Each mark joins its waybill, position and index, so no two marks of a list are equal. Waybill 1,
// position 2, index 3 begins 22N00001-2-100003; counting from 100000 keeps the index at six
// digits.
Json marksOf(int waybill, int position, int count) {
  Json out = Json::array();
  for (int i = 0; i < count; ++i)
    out.push_back("22N0000" + std::to_string(waybill) + "-" + std::to_string(position) + "-" + std::to_string(100000 + i) + "QWERTYUIOPASDFGHJKLZXCVBNM1234567890");
  return out;
}

// Builds the reply body that readList() takes apart.
Json waybills(int count, int positions, int marks) {
  Json rows = Json::array();
  for (int w = 0; w < count; ++w) {
    Json list = Json::array();
    for (int p = 0; p < positions; ++p) {
      Json m = marksOf(w, p, marks);
      Json validated = Json::array();
      // The first half of the marks also counts as validated, rounded down: 500 marks give 250,
      // and 5 would give 2.
      for (int i = 0; i < marks / 2; ++i) validated.push_back(m[std::size_t(i)]);
      list.push_back(Json{{"positionNumber", p + 1}, {"fullName", "Вино " + std::to_string(p)}, {"quantity", std::to_string(marks)},
                          {"price", "850.00"}, {"informF2", Json{{"marks", m}, {"validatedMarks", validated}}}});
    }
    rows.push_back(Json{{"_id", "ttn-" + std::to_string(w)}, {"cloudPrefix", "demo"}, {"status", "Created"},
                        {"positions", list}});
  }
  return Json{{"statusCode", 200}, {"egaisTtns", rows}};
}

// Starts from text, so a caller that times it measures the JSON parse as well as the making of the
// records. The _id is handed to fromJson separately from the row.
egais::EgaisTTNList readList(const std::string& body) {
  const Json reply = Json::parse(body);
  egais::EgaisTTNList out;
  for (const Json& row : reply["egaisTtns"]) out.push_back(egais::EgaisTTN::fromJson(row, json::optString(row, "_id")));
  return out;
}

// The body lists 50 × 50 × 500 = 1,250,000 marks, and 625,000 of them a second time as validated.
// It is built once, before the loop; freeing each list that was read is timed.
void BM_ReadWaybills50x50x500(benchmark::State& state) {
  const std::string body = waybills(50, 50, 500).dump();
  for (auto _ : state) benchmark::DoNotOptimize(readList(body));
  state.counters["bytes"] = double(body.size());
}
BENCHMARK(BM_ReadWaybills50x50x500)->Unit(benchmark::kMillisecond);

// Makes a new progress object for each of the 2,500 positions in every iteration. The sum is there
// so that the work can't be optimized away.
void BM_BottleProgressOfAllPositions(benchmark::State& state) {
  const egais::EgaisTTNList list = readList(waybills(50, 50, 500).dump());
  for (auto _ : state) {
    int accepted = 0;
    for (const auto& ttn : list)
      for (const auto& p : ttn->positions) accepted += egais::EgaisBottleProgress(p, QStringLiteral("Created")).accepted;
    benchmark::DoNotOptimize(accepted);
  }
}
BENCHMARK(BM_BottleProgressOfAllPositions)->Unit(benchmark::kMillisecond);

void BM_OneScanOver25000Marks(benchmark::State& state) {
  // One waybill of 50 positions × 500 marks; the scan finds the last mark of the last position.
  egais::EgaisTTNList list = readList(waybills(1, 50, 500).dump());
  egais::EgaisTTN& ttn = *list[0];
  // This mark has index 499, while only indexes 0 to 249 start out validated, so it stands for a
  // bottle that has not been scanned yet.
  const QString code = qs(ttn.positions.back().informF2["marks"].back().get<std::string>());
  for (auto _ : state) {
    const egais::EgaisTTNPosition* found = egais::findPositionByBarcode(ttn.positions, code);
    // The lookup returns a pointer to const, but the position belongs to ttn, which is held here
    // by a non-const reference. The pointer is used without a null test because code was read from
    // this same waybill.
    egais::EgaisTTNPosition& p = const_cast<egais::EgaisTTNPosition&>(*found);
    const bool before = egais::markAlreadyWasScanned(p, code);
    // The list is taken out, extended from 250 to 251 marks and written back whole, so the cost of
    // a save grows with the marks already validated.
    std::vector<QString> validated = p.marks("validatedMarks").items();
    validated.push_back(code);
    p.setMarkList("validatedMarks", validated);
    benchmark::DoNotOptimize(egais::getAmountOfValidMarksVsTotalMarks(ttn.positions));
    state.PauseTiming();
    // Takes the mark out again with the clock stopped. Without this the second iteration would
    // find the mark already scanned, and the list would grow by one each time.
    validated.pop_back();
    p.setMarkList("validatedMarks", validated);
    benchmark::DoNotOptimize(before);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OneScanOver25000Marks)->Unit(benchmark::kMicrosecond);

// Paints the same 48 bottles in each frame, so the two benchmarks differ only in the cache switch.
// The switch is set before the bottles are made.
void drawRow(bool cache, benchmark::State& state) {
  ui::setEgaisDataMatrixCacheEnabled(cache);
  const Json marks = marksOf(1, 1, 48);
  // Each bottle gets 36 pixels, so the image is 1,728 wide and the last bottle, at x = 1,692, ends
  // exactly at its edge.
  QImage image(48 * 36, 56, QImage::Format_ARGB32_Premultiplied);
  std::vector<std::unique_ptr<ui::EgaisBottle>> bottles;
  for (const Json& m : marks)
    bottles.push_back(std::make_unique<ui::EgaisBottle>(qs(m.get<std::string>()), QStringLiteral("Вино"), false, false,
                                                        egais::EgaisBottleState::accepted));
  bench::FrameRatio frames(image.size());
  for (auto _ : state) {
    frames.start();
    QPainter painter(&image);
    for (std::size_t i = 0; i < bottles.size(); ++i) bottles[i]->render(&painter, QPoint(int(i) * 36, 0));
    // Ends the painter before the frame is stopped, so that finishing the drawing counts in the
    // frame's time.
    painter.end();
    frames.stop();
  }
  frames.report(state, cache ? "egais row of 48 bottles, cached" : "egais row of 48 bottles, uncached");
  // The switch outlives this call, so it is turned on again for whatever runs after the uncached
  // case.
  ui::setEgaisDataMatrixCacheEnabled(true);
}

void BM_Draw48GlyphsCached(benchmark::State& state) { drawRow(true, state); }
void BM_Draw48GlyphsUncached(benchmark::State& state) { drawRow(false, state); }
BENCHMARK(BM_Draw48GlyphsCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw48GlyphsUncached)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelmora

int main(int argc, char** argv) { return zelmora::bench::runQuietWidgetBenchmarks(argc, argv); }
