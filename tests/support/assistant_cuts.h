#pragma once
// What of the assistant's shown entries is not shown whole (empty: nothing):
// an entry squeezed below its height, a text taller than its place or running
// out of its bubble (with `sameTextWidth`, also a text laid out for another
// width than its own), the list's content shorter than its entries.
//
//   EXPECT_EQ(cutAssistantEntries(list->widget(), shownEntries(), true), "");

#include "components/assistant/assistant_message_text.h"

#include <QTextDocument>
#include <QWidget>

#include <cmath>
#include <string>
#include <vector>

namespace zelmora::testing {

template <typename Entry>
std::string cutAssistantEntries(const QWidget* content, const std::vector<Entry*>& entries, bool sameTextWidth) {
  int needed = 0;
  for (Entry* entry : entries) {
    const int height = entry->minimumSizeHint().height();
    needed += height;
    if (entry->height() < height) {
      return "an entry " + std::to_string(entry->height()) + " px tall needs " + std::to_string(height);
    }
    for (auto* text : entry->template findChildren<ui::AssistantMessageText*>()) {
      if (!text->isVisible()) continue;
      const int textHeight = int(std::ceil(text->document()->size().height()));
      const bool otherWidth = sameTextWidth && text->document()->textWidth() != text->viewport()->width();
      if (otherWidth || text->height() < textHeight || text->geometry().bottom() >= entry->height()) {
        std::string cut = "a text " + std::to_string(text->height()) + " px tall at " + std::to_string(text->y()) +
                          " in an entry of " + std::to_string(entry->height()) + " needs " +
                          std::to_string(textHeight);
        if (sameTextWidth) cut += " at the width " + std::to_string(text->viewport()->width());
        return cut;
      }
    }
  }
  if (content->height() < needed) {
    return "the list is " + std::to_string(content->height()) + " px tall for entries of " + std::to_string(needed);
  }
  return {};
}

}  // namespace zelmora::testing
