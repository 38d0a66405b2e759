#pragma once
// What an endpoint file keeps for each stand-in its endpoints are installed
// on: one slot per stand-in and kind of data, the data made on first use.

#include <map>
#include <memory>

namespace zelmora::standin {

template <typename Data, typename StandIn>
std::shared_ptr<Data>& standInDataSlot(StandIn& standIn) {
  static std::map<StandIn*, std::shared_ptr<Data>> all;
  return all[&standIn];
}

template <typename Data, typename StandIn>
Data& standInData(StandIn& standIn) {
  auto& slot = standInDataSlot<Data>(standIn);
  if (!slot) slot = std::make_shared<Data>();
  return *slot;
}

}  // namespace zelmora::standin
