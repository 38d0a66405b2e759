#include "services/discovery/printer_page.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <QRegularExpression>
#include <QStringList>

#include <memory>

namespace zelmora::discovery {

namespace {

bool hasClass(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>("class"));
  if (!value) return false;
  const QStringList classes =
      QString::fromUtf8(reinterpret_cast<const char*>(value)).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  xmlFree(value);
  return classes.contains(QLatin1String(name));
}

bool isElement(xmlNode* node, const char* tag) {
  return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(tag)) == 0;
}

// The first element below `root` (document order, `root` excluded) that `match` accepts.
template <typename Match>
xmlNode* firstBelow(xmlNode* root, const Match& match) {
  for (xmlNode* child = root ? root->children : nullptr; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (match(child)) return child;
    if (xmlNode* found = firstBelow(child, match)) return found;
  }
  return nullptr;
}

template <typename Match>
void lastBelow(xmlNode* root, const Match& match, xmlNode*& last) {
  for (xmlNode* child = root ? root->children : nullptr; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (match(child)) last = child;
    lastBelow(child, match, last);
  }
}

QString textContent(xmlNode* node) {
  xmlChar* text = xmlNodeGetContent(node);
  if (!text) return {};
  QString out = QString::fromUtf8(reinterpret_cast<const char*>(text));
  xmlFree(text);
  return out;
}

QString innerMarkup(xmlDoc* doc, xmlNode* node) {
  std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
  if (!buffer) return {};
  for (xmlNode* child = node->children; child; child = child->next) htmlNodeDump(buffer.get(), doc, child);
  return QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())), xmlBufferLength(buffer.get()));
}

}  // namespace

PrinterPageInfo readPrinterPage(const QByteArray& html) {
  PrinterPageInfo info;
  if (html.isEmpty()) return info;
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      htmlReadMemory(html.constData(), int(html.size()), nullptr, "UTF-8",
                     HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
      &xmlFreeDoc);
  if (!doc) return info;
  xmlNode* top = xmlDocGetRootElement(doc.get());
  if (!top) return info;
  const auto withClass = [](const char* name) { return [name](xmlNode* n) { return hasClass(n, name); }; };
  xmlNode* table = hasClass(top, "maintable") ? top : firstBelow(top, withClass("maintable"));
  if (!table) return info;
  if (xmlNode* header = firstBelow(table, withClass("header"))) {
    if (xmlNode* h3 = firstBelow(header, [](xmlNode* n) { return isElement(n, "h3"); })) {
      const QString text = textContent(h3);
      if (!text.isEmpty()) {
        const qsizetype dash = text.indexOf(u'-');
        info.model = dash < 0 ? text : text.left(dash);
      }
    }
  }
  if (xmlNode* subsection = firstBelow(table, withClass("subsection"))) {
    xmlNode* cell = nullptr;
    lastBelow(subsection, [](xmlNode* n) { return isElement(n, "td"); }, cell);
    if (cell) info.macAddress = innerMarkup(doc.get(), cell).remove(u' ');
  }
  return info;
}

}  // namespace zelmora::discovery
