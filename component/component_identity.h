#pragma once

#include <cstdint>

#include "neodb.h"

namespace velrak {

// 89A0684C-5B3D-0755-1D5C-2F9E2E2B1D13
inline constexpr GUID kComponentGuid = {
    0x89A0684C, 0x5B3D, 0x0755, {0x1D, 0x5C, 0x2F, 0x9E, 0x2E, 0x2B, 0x1D, 0x13}};

// The file version 1.13.0.49154 packed: 8 bits, 4 bits, 4 bits, 16 bits.
inline constexpr std::uint32_t kComponentVersion = (1u << 24) | (13u << 20) | (0u << 16) | 49154u;
static_assert(kComponentVersion == 0x01D0C002u);

inline constexpr std::int32_t kComponentCount = 1;

}  // namespace velrak
