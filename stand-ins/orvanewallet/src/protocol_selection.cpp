/*
 * Builds, orders and prints the name and role pair that keys the factory registry.
 */
#include "qalo/wallet/trader/protocol_selection.h"

#include <tuple>

namespace qalo::wallet::trader {

protocol_selection_t::protocol_selection_t(std::string&& name, std::string&& role)
    : std::pair<std::string, std::string>(std::move(name), std::move(role)) {}

protocol_selection_t::~protocol_selection_t() = default;

bool protocol_selection_t::operator<(const protocol_selection_t& other) const {
  // The role decides only between equal names: a:b comes before a:c, and also before b:a.
  return std::tie(first, second) < std::tie(other.first, other.second);
}

std::ostream& operator<<(std::ostream& os, const protocol_selection_t& selection) {
  return os << selection.first << ':' << selection.second;
}

}  // namespace qalo::wallet::trader
