#pragma once

namespace qalo::trader::r2r::fan2fan {

// The protocol selection (name, role) of fan2fan. Both peers play "fan".
inline constexpr const char* protocol_name = "fan2fan";
inline constexpr const char* protocol_role = "fan";

}  // namespace qalo::trader::r2r::fan2fan
