// The 110 topology types, one row each; the module topologies derive from them.
#pragma once

#include "topologies/topology_rows.h"

namespace velrak {

namespace topology_type_rows {
#define TOPOLOGY_TYPE(Class, Display, File, Wires, Scanning, Rows, Columns, Banks, Reserved, Destination) \
  inline constexpr TopologyTypeRow Class{File, Wires, Scanning, Rows, Columns, Banks, Reserved, Destination};
#include "topologies/topology_types.def"
#undef TOPOLOGY_TYPE
}  // namespace topology_type_rows

// The types are the parents of the module topologies.
#define TOPOLOGY_TYPE(Class, Display, ...)                                 \
  VELRAK_CATALOGUE_PARENT_CLASS(Class, Display, topology_type_rows::Class, \
                                TopologyType<Class, ClassIndex::Class>)
#include "topologies/topology_types.def"
#undef TOPOLOGY_TYPE

}  // namespace velrak
