#include "qvrpc.h"

#include <cstring>

#if defined(_WIN32)
// The system's random source (RtlGenRandom); windows.h is left out because it declares a
// UuidCreate of its own.
extern "C" __declspec(dllimport) unsigned char __stdcall SystemFunction036(void* buffer,
                                                                           unsigned long length);
#else
#include <sys/random.h>
#endif

namespace {
constexpr std::int32_t kStatusFailed = 1775;  // no random bytes were to be had

bool FillRandom(std::uint8_t* bytes, std::size_t length) {
#if defined(_WIN32)
  return SystemFunction036(bytes, static_cast<unsigned long>(length)) != 0;
#else
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = getrandom(bytes + done, length - done, 0);
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
#endif
}

// Random bytes are drawn from the system in blocks, one block serving many GUIDs, as the system's
// generator does; each thread draws its own.
bool NextRandom(std::uint8_t* bytes, std::size_t length) {
  thread_local std::uint8_t block[4096];
  thread_local std::size_t used = sizeof block;
  if (used + length > sizeof block) {
    if (!FillRandom(block, sizeof block)) return false;
    used = 0;
  }
  std::memcpy(bytes, block + used, length);
  // What was handed out is not kept.
  std::memset(block + used, 0, length);
  used += length;
  return true;
}
}  // namespace

std::int32_t QVRPC_CALL UuidCreate(GUID* guid) {
  if (guid == nullptr) return kStatusFailed;
  std::uint8_t bytes[16];
  if (!NextRandom(bytes, sizeof bytes)) return kStatusFailed;
  bytes[7] = static_cast<std::uint8_t>((bytes[7] & 0x0F) | 0x40);  // version 4 (high nibble of Data3)
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC variant
  std::memcpy(guid, bytes, sizeof bytes);
  return 0;
}
