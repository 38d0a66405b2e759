#pragma once
// A point in time with microseconds and a UTC flag. A local value shows its
// fields in the machine's time zone; a UTC value in UTC. Both compare by the
// instant they denote.

#include <QString>

#include <compare>
#include <optional>

namespace zelmora {

class DateTime {
 public:
  // The instants a value can hold: the years -99999 to 99999 in UTC, so that
  // the difference of any two values fits in 64 bits.
  static constexpr qint64 minMicrosecondsSinceEpoch = -3217830796800000000LL;  // -99999-01-01T00:00:00Z
  static constexpr qint64 maxMicrosecondsSinceEpoch = 3093527980799999999LL;   // 99999-12-31T23:59:59.999999Z

  DateTime() = default;
  // Out-of-range counts are held at the nearest end of the range.
  static DateTime fromMicrosecondsSinceEpoch(qint64 us, bool isUtc = false);
  // Throws std::out_of_range outside the range; readers of outside data use
  // the checked form, which gives nullopt there.
  static DateTime fromMillisecondsSinceEpoch(qint64 ms, bool isUtc = false);
  static std::optional<DateTime> tryFromMillisecondsSinceEpoch(qint64 ms, bool isUtc = false);
  // Fields are normalised (month 13 is January of the next year and so on);
  // fields beyond the range throw std::out_of_range.
  static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0, int microsecond = 0);
  static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                      int millisecond = 0, int microsecond = 0);

  // Accepts "YYYY-MM-DD", "T" or a blank before the time, compact forms
  // without separators, any number of fraction digits (the first six count),
  // "Z" or a numeric offset (both give a UTC value); no zone gives local time.
  // A text beyond the range, or with a field out of its range (month 13, day 30
  // of February, hour 24, second 60), gives nullopt, as a malformed one does.
  // Years count astronomically (0 is 1 BC), here and in the fields.
  static std::optional<DateTime> tryParse(const QString& text);

  qint64 microsecondsSinceEpoch() const { return _us; }
  qint64 millisecondsSinceEpoch() const;
  bool isUtc() const { return _utc; }

  DateTime toUtc() const { return fromMicrosecondsSinceEpoch(_us, true); }
  DateTime toLocal() const { return fromMicrosecondsSinceEpoch(_us, false); }
  // Sums beyond the range stop at its ends.
  DateTime addMicroseconds(qint64 us) const;
  DateTime addMilliseconds(qint64 ms) const { return addScaled(ms, 1000); }
  DateTime addSeconds(qint64 s) const { return addScaled(s, 1000000); }
  DateTime addMinutes(qint64 m) const { return addScaled(m, 60000000); }
  // Microseconds from `other` to this.
  qint64 differenceUs(const DateTime& other) const { return _us - other._us; }

  int year() const;
  int month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;
  int millisecond() const;
  int microsecond() const;
  int weekday() const;  // 1 = Monday … 7 = Sunday
  int offsetFromUtcSeconds() const;

  // "2024-03-05 14:07:09.120", microseconds only when non-zero, "Z" on UTC.
  QString toText() const;
  // Same with "T" between date and time.
  QString toIso8601() const;

  friend bool operator==(const DateTime& a, const DateTime& b) { return a._us == b._us; }
  friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) { return a._us <=> b._us; }

 private:
  struct Fields {
    int year, month, day, hour, minute, second, millisecond, microsecond, weekday;
  };
  Fields fields() const;
  DateTime addScaled(qint64 count, qint64 unitUs) const;
  QString format(QChar separator) const;

  qint64 _us = 0;
  bool _utc = false;
};

}  // namespace zelmora
