#pragma once
// Reads an ESC/POS job back for the tests: the printed text lines (decoded
// from the code page), the code tables selected and the images' bands.

#include "printers/escpos_reading.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zelmora::printing::testing {

struct ReadJob {
  QStringList lines;            // text between line feeds, commands left out
  std::vector<int> codeTables;  // every ESC t n in order
  int imageBands = 0;
  int imageWidth = 0;
  std::vector<quint8> imageDots;  // the printed image, one byte a dot (0 dot, 255 paper), bands stacked
  bool cut = false;
};

inline QString decodeBytes(const QByteArray& bytes, const char* converterName) {
  return standin::decodeEscPosText(bytes, QByteArray(converterName));
}

// `converterName` decodes the text bytes ("UTF-8" or "ibm-866").
inline ReadJob readJob(const QByteArray& job, const char* converterName = "ibm-866") {
  ReadJob out;
  QByteArray line;
  const auto flush = [&] {
    out.lines.append(decodeBytes(line, converterName));
    line.clear();
  };
  for (qsizetype i = 0; i < job.size();) {
    const auto b = quint8(job[i]);
    if (b == 0x1B && i + 1 < job.size()) {
      const char c = job[i + 1];
      if (c == '@' || c == '2') {
        i += 2;
      } else if (c == '*') {
        const int width = quint8(job[i + 3]) | (quint8(job[i + 4]) << 8);
        const std::size_t top = std::size_t(out.imageBands) * 24;
        out.imageWidth = width;
        out.imageDots.resize((top + 24) * std::size_t(width), 255);
        for (int x = 0; x < width; ++x)
          for (int dy = 0; dy < 24; ++dy)
            if (quint8(job[i + 5 + 3 * x + dy / 8]) & (0x80 >> (dy % 8))) out.imageDots[(top + dy) * width + x] = 0;
        i += 5 + 3 * width + 1;  // the band and its LF
        ++out.imageBands;
      } else {
        if (c == 't') out.codeTables.push_back(quint8(job[i + 2]));
        i += 3;
      }
    } else if (b == 0x1D && i + 1 < job.size()) {
      if (job[i + 1] == 'V') out.cut = true;
      i += 3;
    } else if (b == 0x0A) {
      flush();
      ++i;
    } else {
      line.append(char(b));
      ++i;
    }
  }
  if (!line.isEmpty()) flush();
  return out;
}

// The lines joined by "\n", which matches how texts with line breaks were handed in.
inline QString jobText(const QByteArray& job, const char* converterName = "ibm-866") {
  return readJob(job, converterName).lines.join(u'\n');
}

}  // namespace zelmora::printing::testing
