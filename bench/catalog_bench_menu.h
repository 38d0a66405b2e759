/*
 * Builds products from an index alone, so the same index gives the same name, barcode and category
 * on every run. A benchmark can thus fill a menu with `productJson` and later ask `barcodeOf` for
 * a code that is in it.
 */
#pragma once
// The generated menu of the catalog benchmarks (the same shape as the cloud
// stand-in's generated products).

#include <nlohmann/json.hpp>

#include <QString>

#include <string>

namespace zelmora::bench {

// Pads to 13 characters: 1234 gives 4600000001234. The `min` keeps the unsigned subtraction from
// wrapping.
inline QString barcodeOf(int index) {
  const std::string n = std::to_string(index);
  return QString::fromStdString("46" + std::string(11 - std::min<size_t>(11, n.size()), '0') + n);
}

// The index must not be negative, as it picks the word.
inline nlohmann::ordered_json productJson(int index) {
  static const char* const words[] = {"Борщ", "Суп", "Салат", "Паста", "Пицца", "Стейк", "Рулет", "Пирог",
                                      "Чай",  "Кофе", "Сок",  "Лимонад", "Торт", "Блин", "Вок", "Бургер"};
  const std::string n = std::to_string(index);
  nlohmann::ordered_json p = nlohmann::ordered_json::object();
  p["name"] = std::string(words[index % 16]) + " " + n;
  p["realId"] = "p" + n;
  p["barcodes"] = nlohmann::ordered_json::array({barcodeOf(index).toStdString()});
  p["categories"] = nlohmann::ordered_json::array({"cat" + std::to_string(index % 12)});
  p["price"] = 100 + (index % 50) * 10;
  p["roles"] = nlohmann::ordered_json::array({"role-cashier", "role-waiter"});
  p["orderInKassa"] = index % 97;
  return p;
}

}  // namespace zelmora::bench
