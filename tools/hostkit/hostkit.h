// What the host does with a dictionary library: load it, reach it through its four exports, find
// classes through their entries and metaclasses, create and initialise objects, read their members
// and print them. Shared by the host program and the tests, which use the library the same way.
#pragma once

#include "tools/hostkit/creation.h"
#include "tools/hostkit/decode.h"
#include "tools/hostkit/dictionary.h"
#include "tools/hostkit/json.h"
#include "tools/hostkit/library.h"
#include "tools/hostkit/render.h"
#include "tools/hostkit/text.h"
