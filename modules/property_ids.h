// The property id lists that modules store: one head that every module's list begins with, and the
// values the families and digital lines add to it.
#pragma once

#include <array>
#include <cstdint>

namespace velrak {

template <std::size_t A, std::size_t B>
constexpr std::array<std::int32_t, A + B> Joined(const std::array<std::int32_t, A>& a,
                                                 const std::array<std::int32_t, B>& b) {
  std::array<std::int32_t, A + B> joined{};
  for (std::size_t i = 0; i < A; ++i) joined[i] = a[i];
  for (std::size_t i = 0; i < B; ++i) joined[A + i] = b[i];
  return joined;
}

namespace property_ids {
// Every module's list begins with these.
inline constexpr std::array<std::int32_t, 26> kHead = {6371, 6372, 1608, 1606, 1602, 1604, 1607, 1605, 1603,
                                                       1609, 1617, 1616, 6373, 1600, 1601, 6249, 4676, 4675,
                                                       6461, 6108, 6374, 6375, 6376, 6377, 6378, 8923};
// What the modules with scanning and routing add.
inline constexpr std::array<std::int32_t, 16> kRouting = {5011, 4965, 4962, 4960, 6426, 5713, 5975, 5714,
                                                          5716, 8760, 8578, 8579, 8580, 4679, 4680, 6105};
// What the MERL A2 modules insert before those.
inline constexpr std::array<std::int32_t, 1> kMERLA2 = {6106};
// What every module with digital lines ends its list with.
inline constexpr std::array<std::int32_t, 6> kDigitalLines = {6438, 6271, 4403, 8569, 6389, 4935};
}  // namespace property_ids

inline constexpr auto PropertyIDs26 = property_ids::kHead;
inline constexpr auto PropertyIDs32 = Joined(property_ids::kHead, property_ids::kDigitalLines);
inline constexpr auto PropertyIDs42 = Joined(property_ids::kHead, property_ids::kRouting);
inline constexpr auto PropertyIDs43 =
    Joined(Joined(property_ids::kHead, property_ids::kMERLA2), property_ids::kRouting);
inline constexpr auto PropertyIDs48 = Joined(PropertyIDs42, property_ids::kDigitalLines);

}  // namespace velrak
