#pragma once
// What the receipt printer understands: its code tables by name (with the
// number the printer selects it by and the converter that makes its bytes)
// and the width of a line in dots. Read from the profile data file once per
// print job.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace zelmora::printing {

struct CodeTable {
  QString name;         // "CP866"
  int number = 0;       // ESC t n
  QByteArray converter; // ICU converter name
};

class CapabilityProfile final {
 public:
  // The profile shipped with the app; raises PrintingError when it cannot be read.
  static CapabilityProfile load();
  // Reads a profile's JSON text; raises PrintingError on a malformed one.
  static CapabilityProfile fromJsonText(const QByteArray& text);

  // The code table of that exact name, or nullptr.
  const CodeTable* codeTable(const QString& name) const;
  // Raises PrintingError for a name the profile lacks.
  const CodeTable& requireCodeTable(const QString& name) const;
  int dotsPerLine() const { return _dotsPerLine; }
  const std::vector<CodeTable>& codeTables() const { return _codeTables; }

 private:
  std::vector<CodeTable> _codeTables;
  int _dotsPerLine = 576;
};

}  // namespace zelmora::printing
