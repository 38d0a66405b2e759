/*
 * Keeps one process-wide factor; zero, negative or NaN input resets it to 1.
 */
#include "components/text_scale.h"

namespace zelmora::ui::theme {

namespace {
double textScale = 1.0;
}

double textScaleFactor() { return textScale; }
void setTextScaleFactor(double factor) { textScale = factor > 0 ? factor : 1.0; }

}  // namespace zelmora::ui::theme
