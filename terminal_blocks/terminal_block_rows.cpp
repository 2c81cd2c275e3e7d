/*
 * Copies one table row into an existing block, its name and number each filling both product and
 * accessory fields; call.object must really be a CVELRAKSwitchTerminalBlock, as the cast is
 * unchecked.
 */
#include "terminal_blocks/terminal_block_rows.h"

#include "base/value_encoding.h"

namespace velrak {

void WriteTerminalBlockRow(const TerminalBlockRow& row, const InitializeArguments& call) {
  auto& block = *static_cast<CVELRAKSwitchTerminalBlock*>(call.object);
  block.ProductID = row.productNumber;
  WriteWideString(block.ProductName, row.productName);
  WriteWideString(block.AccessoryName, row.productName);
  block.AccessoryProductID = row.productNumber;
  WriteIntegerList(block.TopoFilePossibilitiesArray, row.topologies);
}

}  // namespace velrak
