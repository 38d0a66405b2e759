#pragma once
// A stock form as a narrow window shows it: nothing runs off to the side (no
// sideways scroll, the date-time picker's fields inside the view) and the
// picker's texts and month names are those of the form's window's language.

#include "components/date_wheel_picker.h"
#include "components/stock/stock_form_controls.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/formatting_locale.h"
#include "l10n/localization.h"
#include "support/run_task.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace zelmora::testing {

inline void expectNarrowStockFormFits(QScrollArea* scroll, ui::StockDocumentDateTimePicker* picker) {
  ASSERT_NE(scroll, nullptr);
  ASSERT_NE(picker, nullptr);
  // The narrow layout settles over a few turns of the event loop; a slow machine takes more of them.
  QWidget* minute = picker->minuteField();
  const auto fits = [&] {
    return scroll->horizontalScrollBar()->maximum() == 0 && scroll->widget()->width() <= scroll->viewport()->width() &&
           minute->mapTo(scroll->viewport(), QPoint(minute->width(), 0)).x() <= scroll->viewport()->width();
  };
  waitUntil(fits, std::chrono::seconds(10));
  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "the form scrolls sideways";
  EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
  EXPECT_LE(minute->mapTo(scroll->viewport(), QPoint(minute->width(), 0)).x(), scroll->viewport()->width())
      << "the minute field runs past the view";
  const auto& t = l10n::l10n(picker);
  EXPECT_EQ(picker->label()->text(), ui::stockRequiredLabelText(t.terminal0011621b7a()));  // "Дата и время"
  EXPECT_EQ(picker->hourLabel()->text(), ui::stockRequiredLabelText(t.terminal9ce65a67b3()));  // "Час"
  EXPECT_EQ(picker->minuteLabel()->text(), ui::stockRequiredLabelText(t.terminal47e71575fe()));  // "Минута"
  const int month = picker->date().month();
  EXPECT_EQ(picker->wheel()->monthWheel()->textAt(month - 1),
            l10n::formattingLocale(picker).standaloneMonthName(month, QLocale::LongFormat));
}

}  // namespace zelmora::testing
