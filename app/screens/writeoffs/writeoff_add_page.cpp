/*
 * Keeps one builder for the whole process; while it is set it makes the page, and an empty one
 * tests false and gives way to WriteoffPage.
 */
#include "screens/writeoffs/writeoff_add_page.h"

#include "screens/writeoffs/writeoff_page.h"

#include <nlohmann/json.hpp>

namespace zelmora::ui {

namespace {
// Created on first use, so it does not depend on static initialization order.
WriteoffAddPageBuilder& writeoffAddBuilder() {
  static WriteoffAddPageBuilder builder;
  return builder;
}
}  // namespace

void setWriteoffAddPageBuilder(WriteoffAddPageBuilder builder) { writeoffAddBuilder() = std::move(builder); }

QWidget* buildWriteoffAddPage(const WriteoffAddPageContext& context) {
  if (writeoffAddBuilder()) return writeoffAddBuilder()(context);
  return new WriteoffPage(context.model, context.onSent, context.kept);
}

}  // namespace zelmora::ui
