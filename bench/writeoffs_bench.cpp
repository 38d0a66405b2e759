// The write-offs page over a range of 2,000 write-offs grouped under 300
// names: decoding the cloud's answer, the strip's first build (the cards
// within reach of a 1280-pixel window, the rest made as they scroll in) with
// its first paint, and the statistics card's first build and paint. One
// frame is 16.7 ms.
//
//   bench_writeoffs_bench

#include "bench_store.h"
#include "bench_widgets_main.h"
#include "reference_frame.h"
#include "records/measurement_item.h"
#include "screens/writeoffs/writeoffs_strip.h"
#include "services/stock/writeoffs_repository.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zelmora;

namespace {

// 2,000 rows over 300 names do not divide evenly: names 0 to 199 get seven write-offs each and
// names 200 to 299 get six.
constexpr int writeoffCount = 2000;
constexpr int nameCount = 300;

// Builds the reply as serialized bytes, not as a Json value, so that decoding starts from text as
// it would with a network answer.
QByteArray answerBody() {
  Json rows = Json::array();
  Json grouped = Json::object();
  for (int i = 0; i < writeoffCount; ++i) {
    const std::string name = "Позиция списания " + std::to_string(i % nameCount);
    // Each write-off holds a single item. Every third one, from row 0 on, has an image link, 667
    // in all, and the others carry an explicit null there, so decoding meets both cases. The links
    // point at this machine.
    rows.push_back(Json{{"_id", "wo-" + std::to_string(i)},
                        {"cloudPrefix", "bench"},
                        {"items", Json::array({Json{{"itemId", "ing-" + std::to_string(i % nameCount)},
                                                    {"itemName", name},
                                                    {"type", "ingredient"},
                                                    {"measurementItemId", "mi-kg"},
                                                    {"measurementItemName", "кг"},
                                                    {"amount", 1.5},
                                                    {"losses", 120.25}}})},
                        {"organizationId", "org-1"},
                        {"warehouseId", "wh-1"},
                        {"losses", 120.25},
                        {"imageLink", i % 3 == 0 ? Json("https://127.0.0.1:1/bench/" + std::to_string(i) + ".jpg") : Json()},
                        {"comments", "Испорчено при хранении"},
                        {"createdDateTime", "2024-03-05T09:30:00.000Z"},
                        {"staffName", "Анна Кассир"},
                        {"staffId", "staff-1"},
                        {"category", "wc-1"},
                        {"writeoffTechnicalName", "bench_" + std::to_string(i)}});
  }
  // One group for each name used in the rows, under the same text. The figures are averages, not
  // sums of the rows: count is 1.5 × 2000 / 300 = 10, while the seven rows of name 0 add up to
  // 10.5.
  for (int n = 0; n < nameCount; ++n) {
    grouped["Позиция списания " + std::to_string(n)] =
        Json{{"count", 1.5 * writeoffCount / nameCount}, {"measurementItemName", "кг"}, {"losses", 801.6666}, {"retailLosses", 1200.5}};
  }
  return jsonBytes(Json{{"statusCode", 200}, {"writeoffs", rows}, {"writeoffsGrouped", grouped}});
}

// Shared data for the three benchmarks: the raw reply for decoding and the decoded answer for the
// widgets. The order of the members matters: answer is initialized from body and must stay below
// it, and dir comes first so that the directory outlives the store.
struct WriteoffsVenue {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  QByteArray body = answerBody();
  stock::WriteoffsAnswer answer = stock::decodeWriteoffsReply(body);

  WriteoffsVenue() {
    store = bench::openStoreForState(dir.path());
    state = bench::makeStateInstance();
    auto kg = std::make_shared<sales::MeasurementItem>();
    kg->id = QStringLiteral("mi-kg");
    kg->name = QStringLiteral("кг");
    state->setMeasurementItems({kg});
  }
};

// Created on first use and kept until the program ends, so the reply is generated and decoded for
// it only once.
WriteoffsVenue& venue() {
  static WriteoffsVenue v;
  return v;
}

void BM_DecodeTheAnswerOf2000Writeoffs(benchmark::State& state) {
  // Fetched ahead of the loop, which keeps the building of the shared data out of the timing.
  auto& v = venue();
  for (auto _ : state) {
    stock::WriteoffsAnswer answer = stock::decodeWriteoffsReply(v.body);
    // The answer lives for one pass, so freeing its 2,000 write-offs is part of the measured time
    // as well.
    benchmark::DoNotOptimize(answer.writeoffs.data());
  }
}
BENCHMARK(BM_DecodeTheAnswerOf2000Writeoffs)->Unit(benchmark::kMillisecond);

void BM_FirstBuildAndPaintOfTheStrip(benchmark::State& state) {
  auto& v = venue();
  // One image serves all passes, so its allocation is not timed.
  QImage frame(1280, ui::WriteoffsStrip::areaHeight, QImage::Format_ARGB32_Premultiplied);
  bench::FrameRatio frames(QSize(1280, ui::WriteoffsStrip::areaHeight));
  for (auto _ : state) {
    frames.start();
    // A new strip on each pass, since a reused one would already have its cards. It is destroyed
    // at the end of the pass, after the timer resumes, so its destructor counts in the benchmark's
    // time but comes after frames.stop().
    ui::WriteoffsStrip strip(*v.state, {});
    // Sized before the write-offs arrive, because the cards built at first depend on the width in
    // reach.
    strip.resize(1280, ui::WriteoffsStrip::areaHeight);
    strip.setWriteoffs(v.answer.writeoffs);
    strip.render(&frame);
    benchmark::DoNotOptimize(strip.builtCards().size());
    frames.stop();
    state.PauseTiming();
    // No event loop runs here to carry out deleteLater(), so queued objects are destroyed by hand,
    // outside the timing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  frames.report(state, "write-offs strip first build and paint");
}
BENCHMARK(BM_FirstBuildAndPaintOfTheStrip)->Unit(benchmark::kMillisecond);

void BM_FirstBuildAndPaintOfTheStatisticsCard(benchmark::State& state) {
  auto& v = venue();
  const int width = 1240;
  // The same 1240 × 400 area that is painted below; change the two together.
  bench::FrameRatio frames(QSize(1240, 400));
  for (auto _ : state) {
    frames.start();
    ui::WriteoffsStatsCard card;
    card.setStatistics(v.answer.writeoffsGrouped, false, QStringLiteral("RUB"));
    // Asked after setStatistics(), as the height depends on the content. The card gets its full
    // height for 1240 pixels, so the whole layout is timed even though only the top is painted.
    const int height = card.heightForWidth(width);
    card.resize(width, height);
    // The part a 1280 × 800 window shows below the strip.
    QImage frame(width, 400, QImage::Format_ARGB32_Premultiplied);
    // The region limits painting to the top 400 pixels of the card, which matches the image's
    // height.
    card.render(&frame, QPoint(), QRegion(0, 0, width, 400));
    benchmark::DoNotOptimize(height);
    frames.stop();
  }
  frames.report(state, "write-offs statistics card");
}
BENCHMARK(BM_FirstBuildAndPaintOfTheStatisticsCard)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runQuietWidgetBenchmarks(argc, argv); }
