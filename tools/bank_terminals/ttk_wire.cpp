#include "bank_terminals/ttk_wire.h"

namespace zelmora::standin::ttk {

QByteArray tag(const char* hex) { return QByteArray::fromHex(QByteArray(hex)); }

QByteArray replyFrame(const QList<Field>& fields) {
  QByteArray body("\x97\xF2", 2);
  for (const Field& f : fields) {
    body += f.first;
    const int n = int(f.second.size());
    // The shortest BER length form is used: 100 bytes give 64, 200 give 81 C8, 300 give 82 01 2C.
    if (n < 0x80) {
      body += char(n);
    } else if (n < 0x100) {
      body += char(0x81);
      body += char(n);
    } else {
      body += char(0x82);
      body += char(n >> 8);
      body += char(n & 0xFF);
    }
    body += f.second;
  }
  QByteArray out;
  out += char((body.size() >> 8) & 0xFF);
  out += char(body.size() & 0xFF);
  return out + body;
}

std::optional<QList<Field>> readFields(const QByteArray& frame) {
  if (frame.size() < 4) return std::nullopt;
  QList<Field> out;
  int i = 4;
  const int n = int(frame.size());
  auto at = [&frame](int k) { return quint8(frame.at(k)); };
  while (i < n) {
    const int start = i;
    // Low five bits all set mean a multi-byte tag: further bytes follow while their top bit is
    // set, and the last has it clear.
    if ((at(i++) & 0x1F) == 0x1F) {
      while (i < n && (at(i) & 0x80)) ++i;
      if (i >= n) return std::nullopt;
      ++i;
    }
    const QByteArray t = frame.mid(start, i - start);
    if (i >= n) return std::nullopt;
    int len = at(i++);
    if (len & 0x80) {
      const int k = len & 0x7F;
      // At most three length bytes, so len stays within an int; the indefinite form (80) is
      // refused.
      if (k == 0 || k > 3 || i + k > n) return std::nullopt;
      len = 0;
      for (int j = 0; j < k; ++j) len = (len << 8) | at(i++);
    }
    if (i + len > n) return std::nullopt;
    out.push_back({t, frame.mid(i, len)});
    i += len;
  }
  return out;
}

std::optional<QByteArray> value(const QList<Field>& fields, const char* hex) {
  const QByteArray t = tag(hex);
  for (const Field& f : fields) {
    if (f.first == t) return f.second;
  }
  return std::nullopt;
}

QByteArray cp1251(const QString& text) {
  QByteArray out;
  for (QChar c : text) {
    const ushort u = c.unicode();
    if (u < 0x80) out += char(u);
    else if (u >= 0x410 && u <= 0x44F) out += char(0xC0 + (u - 0x410));
    else if (u == 0x401) out += char(0xA8);
    else if (u == 0x451) out += char(0xB8);
    else out += '?';
  }
  return out;
}

QByteArray idBytes(quint32 id) {
  QByteArray out;
  for (int i = 0; i < 4; ++i) out += char((id >> (8 * i)) & 0xFF);
  return out;
}

}  // namespace zelmora::standin::ttk
