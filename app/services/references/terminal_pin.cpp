#include "services/references/terminal_pin.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zelmora::references {

namespace {

constexpr int kIterations = 1000;
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;
constexpr const char* kScheme = "pbkdf2-sha256";
const char* const kDroppedKeys[] = {"terminalCode", "staffToken", "adminToken", "internalApiToken", "apiToken"};

// SHA-256 whose state can be copied: HMAC's keyed inner and outer states are hashed once per PIN, so that
// each iteration of the derivation costs two blocks (a general HMAC hashes four, and sets up anew each time).
class Sha256 {
 public:
  void add(const unsigned char* data, std::size_t size) {
    _length += size;
    while (size > 0) {
      const std::size_t take = std::min(size, std::size_t(64) - _filled);
      std::memcpy(_block + _filled, data, take);
      _filled += take;
      data += take;
      size -= take;
      if (_filled == 64) {
        compress(_block);
        _filled = 0;
      }
    }
  }
  void finish(unsigned char out[32]) {
    const std::uint64_t bits = _length * 8;
    const unsigned char one = 0x80;
    add(&one, 1);
    const unsigned char zero = 0;
    while (_filled != 56) add(&zero, 1);
    unsigned char length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    add(length, 8);
    for (int i = 0; i < 8; ++i)
      for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<unsigned char>(_h[i] >> (24 - 8 * b));
  }

 private:
  static std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
  void compress(const unsigned char* block) {
    static constexpr std::uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
             std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
      const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = _h[0], b = _h[1], c = _h[2], d = _h[3], e = _h[4], f = _h[5], g = _h[6], h = _h[7];
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
      const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    _h[0] += a, _h[1] += b, _h[2] += c, _h[3] += d, _h[4] += e, _h[5] += f, _h[6] += g, _h[7] += h;
  }

  std::uint32_t _h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  unsigned char _block[64] = {};
  std::size_t _filled = 0;
  std::uint64_t _length = 0;
};

// PBKDF2 with HMAC-SHA-256, one block of output (the digest is 32 bytes).
QByteArray derive(const QString& pin, const QByteArray& salt, int iterations) {
  static_assert(kDigestBytes == 32);
  QByteArray key = pin.toUtf8();
  unsigned char pad[64] = {};
  if (key.size() > 64) {
    Sha256 hashedKey;
    hashedKey.add(reinterpret_cast<const unsigned char*>(key.constData()), std::size_t(key.size()));
    hashedKey.finish(pad);
  } else {
    std::memcpy(pad, key.constData(), std::size_t(key.size()));
  }
  Sha256 inner, outer;
  unsigned char keyed[64];
  for (int i = 0; i < 64; ++i) keyed[i] = pad[i] ^ 0x36;
  inner.add(keyed, 64);
  for (int i = 0; i < 64; ++i) keyed[i] = pad[i] ^ 0x5c;
  outer.add(keyed, 64);
  const auto hmac = [&](const unsigned char* data, std::size_t size, unsigned char out[32]) {
    Sha256 in = inner;
    in.add(data, size);
    unsigned char digest[32];
    in.finish(digest);
    Sha256 second = outer;
    second.add(digest, 32);
    second.finish(out);
  };
  QByteArray first = salt;
  first.append(char(0)).append(char(0)).append(char(0)).append(char(1));  // the first (and only) block's index
  unsigned char u[32];
  hmac(reinterpret_cast<const unsigned char*>(first.constData()), std::size_t(first.size()), u);
  unsigned char result[32];
  std::memcpy(result, u, 32);
  for (int i = 1; i < iterations; ++i) {
    hmac(u, 32, u);
    for (int b = 0; b < 32; ++b) result[b] ^= u[b];
  }
  return QByteArray(reinterpret_cast<const char*>(result), 32);
}

QString hashWithSalt(const QString& pin, const QByteArray& salt, int iterations) {
  return QString::fromLatin1(kScheme) + u'$' + QString::number(iterations) + u'$' +
         QString::fromLatin1(salt.toHex()) + u'$' + QString::fromLatin1(derive(pin, salt, iterations).toHex());
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

QString hashTerminalPin(const QString& pin) {
  QByteArray salt(kSaltBytes, Qt::Uninitialized);
  for (char& c : salt) c = char(QRandomGenerator::system()->bounded(256));
  return hashWithSalt(pin, salt, kIterations);
}

Json protectTerminalStaffList(const Json& list) {
  if (!list.is_array()) return list;
  Json out = Json::array();
  for (const Json& entry : list) {
    if (!entry.is_object()) {
      out.push_back(entry);
      continue;
    }
    Json safe = entry;
    const auto code = entry.find("terminalCode");
    if (code != entry.end() && code->is_string()) {
      safe["terminalCodeHash"] = u8(hashTerminalPin(qs(code->get<std::string>())));
    }
    for (const char* key : kDroppedKeys) safe.erase(key);
    out.push_back(std::move(safe));
  }
  return out;
}

bool hasClearTerminalCodes(const Json& list) {
  if (!list.is_array()) return false;
  for (const Json& entry : list) {
    if (!entry.is_object()) continue;
    for (const char* key : kDroppedKeys) {
      if (entry.contains(key)) return true;
    }
  }
  return false;
}

bool terminalPinMatches(const Json& entry, const QString& pin) {
  if (!entry.is_object()) return false;
  const auto hash = entry.find("terminalCodeHash");
  if (hash != entry.end() && hash->is_string()) {
    const QStringList parts = qs(hash->get<std::string>()).split(u'$');
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme)) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > 1000000) return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    return constantTimeEqual(derive(pin, salt, iterations), expected);
  }
  const auto code = entry.find("terminalCode");
  return code != entry.end() && code->is_string() && qs(code->get<std::string>()) == pin;
}

}  // namespace zelmora::references
