// How terminal blocks are declared: one row each, in a table that reads like the catalogue's.
#pragma once

#include <cstdint>
#include <span>

#include "base/catalogue_row.h"
#include "base/terminal_block_root.h"

namespace velrak {

struct TerminalBlockRow {
  const char* productName;
  std::int32_t productNumber;
  // Topology numbers, in the block's stored order.
  std::span<const std::int32_t> topologies;
};

// The product, its accessory identity and its topology numbers; it reads neither count nor tags and
// makes nothing.
void WriteTerminalBlockRow(const TerminalBlockRow& row, const InitializeArguments& call);

template <class Self, ClassIndex Index>
using TerminalBlock =
    CatalogueClass<Self, CVELRAKSwitchTerminalBlock, Index, TerminalBlockRow, &WriteTerminalBlockRow>;

}  // namespace velrak
