// The terminal blocks' classes are made here and handed to the registration.
#include "terminal_blocks/terminal_block_rows.h"

namespace velrak {

namespace terminal_block_rows {
// Strips the parentheses that keep a topology list together as one macro argument: (3, 5) becomes
// 3, 5 inside the array's braces.
#define VELRAK_UNPARENTHESISE(...) __VA_ARGS__
#define TERMINAL_BLOCK(Class, ProductName, Display, ProductNumber, Topologies)             \
  inline constexpr std::int32_t Class##_topologies[] = {VELRAK_UNPARENTHESISE Topologies}; \
  inline constexpr TerminalBlockRow Class{ProductName, ProductNumber, Class##_topologies};
#include "terminal_blocks/terminal_blocks.def"
#undef TERMINAL_BLOCK
#undef VELRAK_UNPARENTHESISE
}  // namespace terminal_block_rows

// The second pass over the same table makes one class per row, tied to the row constant of the
// same name; the variadic part swallows the number and topologies, which that constant already
// holds.
#define TERMINAL_BLOCK(Class, ProductName, Display, ...) \
  VELRAK_CATALOGUE_CLASS(Class, Display, terminal_block_rows::Class, TerminalBlock<Class, ClassIndex::Class>)
#include "terminal_blocks/terminal_blocks.def"
#undef TERMINAL_BLOCK

}  // namespace velrak

#define TERMINAL_BLOCK VELRAK_REGISTRATION_ROW
#define VELRAK_FAMILY_TABLE "terminal_blocks/terminal_blocks.def"
#include "base/family_registrations.inc"
#undef TERMINAL_BLOCK
