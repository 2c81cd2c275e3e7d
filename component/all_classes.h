// Every family of classes, for the places that list them all.
#pragma once

#include "base/topo_file_possibility.h"
#include "topologies/topology_classes.h"
