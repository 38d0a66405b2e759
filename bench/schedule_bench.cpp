// The schedule grid at 93 days × 60 staff members (a quarter of a large
// venue), 1280 × 800: building the grid from its data, one scroll step of a
// row, and the repaint after one selection toggle.

#include "bench_widgets_main.h"
#include "reference_frame.h"

#include "records/cooking_place.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "screens/schedule/schedule_grid.h"
#include "services/staff/schedule_rules.h"

#include <nlohmann/json.hpp>

#include <QImage>
#include <QScrollBar>

#include <memory>
#include <vector>

namespace zelmora {
namespace {

// Measures the schedule grid by rendering it into an image, with FrameRatio bracketing the work of
// each iteration and reporting at the end. ScheduleFixture makes the same data for every
// benchmark: staff as columns, days as rows and a shift pattern that repeats every five cells. The
// build benchmark sets the data inside the timed part, while the other two set it and draw a first
// frame before timing starts. The image, the grid and the FrameRatio size are all 1280 × 800 and
// have to stay equal.
constexpr int kDays = 93;
constexpr int kMembers = 60;

struct ScheduleFixture {
  std::vector<std::shared_ptr<sales::Organization>> venues;
  ui::ScheduleGridData data;

  ScheduleFixture() {
    for (int v = 0; v < 3; ++v) {
      auto o = std::make_shared<sales::Organization>();
      o->id = QStringLiteral("venue-%1").arg(v);
      o->spotName = QStringLiteral("Заведение %1").arg(v + 1);
      // The third venue keeps no color, so the grid also meets shifts of a venue without one.
      if (v < 2) o->color = v ? QStringLiteral("#007AFF") : QStringLiteral("#24AC5C");
      venues.push_back(o);
    }
    for (int m = 0; m < kMembers; ++m) {
      auto s = std::make_shared<sales::StaffMember>();
      s->id = QStringLiteral("staff-%1").arg(m);
      s->name = QStringLiteral("Сотрудник %1").arg(m);
      s->roleId = QStringLiteral("role");
      data.columns.push_back(s);
    }
    const QDate first(2024, 1, 1);
    for (int d = 0; d < kDays; ++d) {
      Json map = Json::object();
      for (int m = 0; m < kMembers; ++m) {
        // Shifts the pattern by one column each day. Kind 4 leaves the cell empty, which is 12 of
        // the 60 members on every day. Kind 3 is a night shift from 22:00 to 6:30, and the others
        // run from 9:00 to 18:30. For day 40 and member 3, 43 % 5 = 3 gives a night shift at
        // venue-0.
        const int kind = (d + m) % 5;
        if (kind == 4) continue;
        Json shift{{"startHour", kind == 3 ? 22 : 9}, {"startMinute", 0}, {"endHour", kind == 3 ? 6 : 18},
                   {"endMinute", 30}, {"organizationId", "venue-" + std::to_string(kind % 3)},
                   {"vacation", kind == 2 && m % 7 == 0}, {"leader", m % 10 == 0}};
        // The key must equal the id of the staff member in the columns, or the shift belongs to
        // nobody shown.
        map["staff-" + std::to_string(m)] = shift;
      }
      Json day{{"cloudPrefix", "bench"}, {"date", first.addDays(d).toString(Qt::ISODate).toStdString()},
               {"staffShiftsMap", map}};
      data.days.push_back(staff::ScheduleItem::fromJson(day, QStringLiteral("day-%1").arg(d)));
    }
    data.columnWidth = ui::scheduleRoleColumnWidth;
    data.today = first.addDays(40);
    data.locale = QLocale(QStringLiteral("ru_RU"));
    data.vacationText = QStringLiteral("ОТПУСК");
    auto list = venues;
    // The lambdas hold their own copy of the venue list, so the data does not point back into the
    // fixture. An unknown id gives null here and an empty name below.
    data.organization = [list](const QString& id) -> std::shared_ptr<sales::Organization> {
      for (const auto& o : list)
        if (o->id == id) return o;
      return nullptr;
    };
    data.organizationName = [list](const QString& id) {
      for (const auto& o : list)
        if (o->id == id) return o->spotName;
      return QString();
    };
    data.cookingPlace = [](const QString&) { return std::shared_ptr<sales::CookingPlace>(); };
  }
};

// The offscreen platform does not expose windows: every frame is rendered into an image.
QImage frameImage() {
  QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  return image;
}

void BM_BuildGrid(benchmark::State& state) {
  ScheduleFixture f;
  QImage frame = frameImage();
  ui::ScheduleGridView grid;
  grid.resize(1280, 800);
  grid.show();
  bench::FrameRatio frames(QSize(1280, 800));
  for (auto _ : state) {
    frames.start();
    // The same view takes the data again on each pass, so this is the cost of replacing the grid's
    // data, not of constructing the widget.
    grid.setGridData(f.data);
    grid.scrollToRow(37);
    grid.render(&frame);
    frames.stop();
  }
  frames.report(state, "schedule grid build");
  // Counts all 5,580 cells, including the empty ones.
  state.counters["cells"] = kDays * kMembers;
}
BENCHMARK(BM_BuildGrid)->Unit(benchmark::kMillisecond);

void BM_ScrollOneRow(benchmark::State& state) {
  ScheduleFixture f;
  QImage frame = frameImage();
  ui::ScheduleGridView grid;
  grid.resize(1280, 800);
  grid.show();
  grid.setGridData(f.data);
  grid.render(&frame);
  int row = 0;
  bench::FrameRatio frames(QSize(1280, 800));
  for (auto _ : state) {
    frames.start();
    // Steps through rows 0 to 78 and then wraps, which keeps the target 14 rows short of the end.
    // One step in 79 is therefore a jump back to the top.
    row = (row + 1) % (kDays - 14);
    grid.scrollToRow(row);
    grid.render(&frame);
    frames.stop();
  }
  frames.report(state, "schedule scroll one row");
}
BENCHMARK(BM_ScrollOneRow)->Unit(benchmark::kMicrosecond);

void BM_RepaintAfterSelectionToggle(benchmark::State& state) {
  ScheduleFixture f;
  ui::ScheduleGridView grid;
  grid.resize(1280, 800);
  grid.show();
  grid.setGridData(f.data);
  grid.scrollToRow(37);
  QImage frame = frameImage();
  grid.render(&frame);
  // Row 40 is the fixture's today and lies just below the row scrolled to, so the cell is within
  // the frame. It holds a night shift.
  const int row = 40, column = 3;
  const auto& day = f.data.days[row];
  QWidget* viewport = grid.viewport();
  bench::FrameRatio frames(QSize(1280, 800));
  for (auto _ : state) {
    frames.start();
    // Changes the day item itself, so the model must then be told which cell to refresh.
    // Successive passes switch the same cell back and forth.
    staff::toggleScheduleCell(*day, f.data.columns[column]->id);
    grid.gridModel()->cellChanged(row, column);
    // Only the toggled cell is painted again.
    const QRect cell = grid.cellRect(row, column);
    // The image holds the whole grid, so the cell's position is mapped from the viewport to the
    // grid. Without that the cell would be drawn shifted by the viewport's offset.
    viewport->render(&frame, viewport->mapTo(&grid, cell.topLeft()), QRegion(cell));
    frames.stop();
  }
  frames.report(state, "schedule repaint after a toggle");
}
BENCHMARK(BM_RepaintAfterSelectionToggle)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zelmora

int main(int argc, char** argv) { return zelmora::bench::runQuietWidgetBenchmarks(argc, argv); }
