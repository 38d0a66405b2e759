#pragma once
// The platform's text scale: 1 on the terminal's hardware, which has no such
// setting. Sizes that hold text (the timeline's lanes) follow it; tests set it.

namespace zelmora::ui::theme {

double textScaleFactor();
void setTextScaleFactor(double factor);

}  // namespace zelmora::ui::theme
