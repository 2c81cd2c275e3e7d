// Every family of classes, for the places that list them all.
#pragma once

#include "base/capabilities_roots.h"
#include "base/module_roots.h"
#include "base/scanning_roots.h"
#include "base/shared_records.h"
#include "base/terminal_block_root.h"
#include "base/topo_file_possibility.h"
#include "topologies/topology_classes.h"
