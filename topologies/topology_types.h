// The 110 topology types, one row each; the module topologies derive from them.
#pragma once

#include "topologies/topology_rows.h"

namespace velrak {

#define TOPOLOGY_TYPE(Class, Display, File, Wires, Scanning, Rows, Columns, Banks, Reserved, Destination) \
  struct Class : TopologyType<Class, ClassIndex::Class> {                                                 \
    static constexpr const char* kDisplayName = Display;                                                  \
    static constexpr TopologyTypeRow kRow{                                                                \
        File, Wires, Scanning, Rows, Columns, Banks, Reserved, Destination};                              \
  };
#include "topologies/topology_types.def"
#undef TOPOLOGY_TYPE

}  // namespace velrak
