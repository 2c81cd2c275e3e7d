// RPC run-time library (qvrpc): new GUIDs.
#pragma once

#include <cstdint>

#include "neodb.h"

#if defined(_WIN32)
#define QVRPC_API extern "C" __declspec(dllexport)
#define QVRPC_CALL __stdcall
#else
#define QVRPC_API extern "C" __attribute__((visibility("default")))
#define QVRPC_CALL
#endif

// Fills *guid with a new random GUID (version 4); returns 0, or a non-zero status when the
// system's random source fails or guid is null.
QVRPC_API std::int32_t QVRPC_CALL UuidCreate(GUID* guid);
