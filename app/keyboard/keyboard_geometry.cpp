/*
 * Turns a screen size into a device mode string, then that mode plus insets, row count and page
 * into panel heights, key widths and face margins. Nothing is kept between calls, so sizes only
 * fit together when the caller passes the same mode and inputs throughout. Phones use fixed row
 * heights and minimum widths for action keys, while tablets scale with the screen.
 */
#include "keyboard/keyboard_geometry.h"

#include <algorithm>

namespace zelmora::keyboard {

using A = VirtualKeyboardKeyAction;

QString deviceModeForSize(double width, double height) {
  const double shortest = std::min(width, height);
  if (shortest > 600) return width > height ? QStringLiteral("tabletLandscape") : QStringLiteral("tabletPortrait");
  if (shortest < 600 && width > height) return QStringLiteral("phoneLandscape");
  return QStringLiteral("phonePortrait");
}

bool isPhoneMode(const QString& deviceMode) {
  return deviceMode == u"phonePortrait" || deviceMode == u"phoneLandscape";
}

bool isPhoneLandscapeMode(const QString& deviceMode) { return deviceMode == u"phoneLandscape"; }

double bottomSpace(const PanelInputs& in) {
  if (!isPhoneMode(in.deviceMode)) return 60;
  return std::max(in.bottomInset, 8.0);
}

double keyboardHeight(const PanelInputs& in) {
  // The percentage is meant for four rows and scales with the count: 800 high at 35 percent gives
  // 280 for four rows and 350 for five.
  if (!isPhoneMode(in.deviceMode)) return in.screenHeight * in.heightInPercent / 100.0 * in.rows / 4.0;
  const double perRow = isPhoneLandscapeMode(in.deviceMode) ? 44 : 54;
  const double wanted = perRow * in.rows;
  // In phone landscape, 320 high with no insets and with the chip, this is 320 - 8 - 50 - 56 =
  // 206, so five rows shrink from 220 to 206. The outer max keeps a tiny screen from giving a
  // negative height.
  const double limit =
      std::max(0.0, in.screenHeight - in.topInset - bottomSpace(in) - (in.pasteChip ? 50.0 : 0.0) - 56.0);
  return std::min(wanted, limit);
}

double sideSpace(const QString& deviceMode) { return isPhoneMode(deviceMode) ? 1 : 10; }

double panelTopInset(const PanelInputs& in) {
  return std::min(in.screenWidth, in.screenHeight) >= 600 ? in.topInset : 0.0;
}

double panelHeight(const PanelInputs& in, double pasteChipPillHeight) {
  const double chip = in.pasteChip ? pasteChipPillHeight + 2 * pasteChipPillMargin : 0.0;
  return panelTopInset(in) + chip + keyAreaGap + keyboardHeight(in) + bottomSpace(in);
}

namespace {
bool isCharacter(const VirtualKeyboardKey& k) { return k.keyType == VirtualKeyboardKeyType::string; }

double tabletWeight(const VirtualKeyboardKey& k) {
  if (isCharacter(k) || !k.action) return 1;
  switch (*k.action) {
    case A::space:
      return 6;
    case A::enter:
    case A::switchNumeric:
      return 2;
    default:
      return 1;
  }
}
}  // namespace

QList<double> rowKeyWidths(const KeyboardRows& pageRows, int rowIndex, VirtualKeyboardType page, double width,
                           const QString& deviceMode) {
  QList<double> widths;
  if (rowIndex < 0 || rowIndex >= pageRows.size()) return widths;
  const KeyboardRow& row = pageRows.at(rowIndex);
  const double w = width;

  if (!isPhoneMode(deviceMode)) {
    double total = 0;
    // A bottom letters row weighs 2 + 1 + 6 + 2 = 11, so a width of 1100 splits into 200, 100, 600
    // and 200.
    for (const auto& k : row) total += tabletWeight(k);
    for (const auto& k : row) widths.append(total > 0 ? w * tabletWeight(k) / total : 0.0);
    return widths;
  }

  // The longest row made of characters alone sets the unit width for the whole page, so shorter
  // letter rows keep the same key size instead of stretching.
  qsizetype m = 0;
  for (const auto& r : pageRows) {
    if (std::all_of(r.begin(), r.end(), isCharacter)) m = std::max(m, r.size());
  }
  const double e = w / double(std::max<qsizetype>(m, 1));

  const bool hasSpace = std::any_of(row.begin(), row.end(), [](const auto& k) { return k.isAction(A::space); });
  if (hasSpace) {
    double used = 0;
    int spaceIndex = -1;
    for (int i = 0; i < row.size(); ++i) {
      const auto& k = row.at(i);
      double kw = 0;
      if (k.isAction(A::space)) {
        spaceIndex = i;
      } else if (k.isAction(A::enter)) {
        kw = std::max(0.24 * w, 64.0);
      } else if (k.isAction(A::switchLanguage)) {
        kw = std::max(0.115 * w, 44.0);
      } else {
        kw = std::max(0.13 * w, 44.0);
      }
      used += kw;
      widths.append(kw);
    }
    // Space takes what the fixed keys leave: at 360 wide, 360 - 46.8 - 44 - 86.4 = 182.8.
    if (spaceIndex >= 0) widths[spaceIndex] = std::max(0.0, w - used);
    return widths;
  }

  const auto c = std::count_if(row.begin(), row.end(), isCharacter);
  const auto d = row.size();
  if (c == d) {
    for (qsizetype i = 0; i < d; ++i) widths.append(e);
    return widths;
  }
  double actionWidth =
      page == VirtualKeyboardType::alphanumeric ? (w - double(c) * e) / double(d - c) : 0.15 * w;
  // Raising the action keys to 44 must come before the characters share the rest. With 11 unit
  // keys in 360, nine letters leave 32.7 for each of two actions; these become 44 and the letters
  // shrink to 30.2.
  actionWidth = std::max(actionWidth, 44.0);
  const double charWidth = c > 0 ? (w - double(d - c) * actionWidth) / double(c) : 0.0;
  for (const auto& k : row) widths.append(isCharacter(k) ? charWidth : actionWidth);
  return widths;
}

QMarginsF keyFaceMargins(const VirtualKeyboardKey& key, const QString& deviceMode) {
  if (!isPhoneMode(deviceMode)) {
    if (isCharacter(key)) return {6, 6, 6, 6};
    return {6, 0, 6, 0};
  }
  const double v = isPhoneLandscapeMode(deviceMode) ? 4 : 5;
  return {3, v, 3, v};
}

}  // namespace zelmora::keyboard
