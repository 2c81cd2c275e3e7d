// The Windows calls the dictionary makes: the system's own on Windows, the thin layer over the
// dynamic loader and the C heap elsewhere.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#include <objbase.h>
#else
#include "win_shim.h"
#endif
