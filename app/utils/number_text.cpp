/*
 * Turns doubles into text by taking locale-independent digits from std::to_chars and placing the
 * point and exponent by hand. NaN, infinities, zeros and smaller whole values return early, so the
 * scientific-form parsing meets only finite nonzero numbers. The QString functions build on
 * appendNumberText.
 */
#include "utils/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace zelmora {

QString numberText(qint64 value) { return QString::number(value); }

void appendNumberText(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "Infinity" : "-Infinity";
    return;
  }
  if (value == 0) {
    // Negative zero also equals 0, so only its sign bit tells the two apart.
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  // Whole values below 1e15 are exact in 64 bits: their digits, then ".0".
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    char whole[24];
    out.append(whole, std::to_chars(whole, whole + sizeof whole, static_cast<long long>(value)).ptr);
    out += ".0";
    return;
  }
  // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]x.
  char buf[64];
  const char* const end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
  const char* p = buf;
  if (*p == '-') {
    out.push_back('-');
    ++p;
  }
  const char* const e = static_cast<const char*>(std::memchr(p, 'e', size_t(end - p)));
  // Shortest round-trip output of a double has at most 17 significant digits, so they fit.
  char digits[32];
  int count = 0;
  for (const char* q = p; q != e; ++q) {
    if (*q != '.') digits[count++] = *q;
  }
  int exponent = 0;
  // std::from_chars accepts a minus but not a plus, so the plus is stepped over.
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);

  if (exponent < -6 || exponent >= 21) {
    out.push_back(digits[0]);
    if (count > 1) {
      out.push_back('.');
      out.append(digits + 1, size_t(count - 1));
    }
    out.push_back('e');
    out.push_back(exponent < 0 ? '-' : '+');
    char exp[8];
    out.append(exp, std::to_chars(exp, exp + sizeof exp, std::abs(exponent)).ptr);
  } else if (exponent < 0) {
    // 0.00025 arrives as 2.5e-04: exponent -4 gives three zeros, then the digits 25.
    out += "0.";
    out.append(size_t(-exponent - 1), '0');
    out.append(digits, size_t(count));
  } else {
    const int intLen = exponent + 1;
    // 1e15 has one digit and intLen 16, so 15 zeros follow; 1234.5 has intLen 4 and takes the
    // other branch.
    if (count <= intLen) {
      out.append(digits, size_t(count));
      out.append(size_t(intLen - count), '0');
      out += ".0";
    } else {
      out.append(digits, size_t(intLen));
      out.push_back('.');
      out.append(digits + intLen, size_t(count - intLen));
    }
  }
}

QString numberText(double value) {
  std::string out;
  appendNumberText(out, value);
  return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString typedNumberText(double value) {
  QString text = numberText(value);
  // Negative zero becomes "-0"; exponent forms such as "1e+21" stay unchanged.
  if (text.endsWith(QLatin1String(".0"))) text.chop(2);
  return text;
}

}  // namespace zelmora
