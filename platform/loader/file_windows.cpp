// Opening and reading a library file on Windows: opened so that it cannot be written, renamed or
// deleted while it is open, and the system's own text of a failure.
#if defined(_WIN32)

#include <windows.h>

#include <algorithm>

#include "reader.h"

namespace library_file {

Bytes Reader::ReadAt(std::uint64_t offset, std::uint64_t length) const {
  Bytes bytes(length);
  std::uint64_t done = 0;
  while (done < length) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset + done);
    DWORD got = 0;
    // ReadFile takes a 32-bit count, so longer reads go in steps of at most 1 MiB: 2.5 MiB takes
    // at least three calls, for 1, 1 and 0.5 MiB.
    const DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(length - done, 1u << 20));
    // At the end of the file ReadFile succeeds with zero bytes; without the test of `got` the loop
    // would never end.
    if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) ||
        !ReadFile(handle_, bytes.data() + done, want, &got, nullptr) || got == 0)
      return {};
    done += got;
  }
  return bytes;
}

OpenFile Open(const std::string& path) {
  OpenFile file;
  // CreateFileA, opened this way, refuses a folder with an access error, which would read as
  // "permission denied". Where the attributes cannot be had, the open below goes ahead and
  // supplies the reason.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    file.problem = "not a regular file";
    return file;
  }
  // Others may read it while it is open, but not write, rename or delete it.
  file.handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file.handle != kNoFile) return file;
  // The error is taken before any other system call can replace it.
  switch (const DWORD error = GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      file.problem = "no such file";
      break;
    case ERROR_ACCESS_DENIED:
      file.problem = "permission denied";
      break;
    case ERROR_SHARING_VIOLATION:
      file.problem = "it is open for writing elsewhere";
      break;
    default:
      file.problem = "it cannot be opened: " + SystemError(error, path);
  }
  return file;
}

void Close(Handle handle) {
  // CreateFileA reports failure by INVALID_HANDLE_VALUE, not null, hence the comparison with
  // kNoFile.
  if (handle != kNoFile) CloseHandle(handle);
}

std::string Check(Handle handle) {
  // Pipes and consoles are turned away before their size is asked for, which has meaning only for
  // a disk file.
  if (GetFileType(handle) != FILE_TYPE_DISK) return "not a regular file";
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return "it cannot be read";
  return CheckContent(Reader(handle, static_cast<std::uint64_t>(size.QuadPart)));
}

OpenFile OpenAndCheck(const std::string& path) {
  return OpenAndCheckWith(path, [](Handle handle) { return Check(handle); });
}

// The list is emptied first, so that no early return leaves names of another file in it. ImportsOf
// adds names as it goes, so after a failure the list may hold the ones read before it: look at the
// returned problem first.
std::string ReadImports(Handle handle, std::vector<std::string>& names) {
  names.clear();
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return "it cannot be read";
  return ImportsOf(Reader(handle, static_cast<std::uint64_t>(size.QuadPart)), names);
}

// The system's text is fetched with its inserts unfilled, since there are no arguments to give,
// and `file` is put in here. For error 193 and a.dll, "%1 is not a valid Win32 application." and
// its line break become "error 193 (a.dll is not a valid Win32 application)".
std::string SystemError(unsigned long error, const std::string& file) {
  char text[512];
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      error, 0, text, sizeof text, nullptr);
  std::string said;
  for (DWORD i = 0; i < length; ++i) {
    // The insert's number is not looked at: each one becomes `file`, and all its digits are
    // skipped, so "%12" leaves no stray 2.
    if (text[i] == '%' && i + 1 < length && text[i + 1] >= '1' && text[i + 1] <= '9') {
      // An insert: the text names the file there ("%1 is not a valid Win32 application").
      said += file;
      while (i + 1 < length && text[i + 1] >= '0' && text[i + 1] <= '9') ++i;
    } else if (text[i] == '\r' || text[i] == '\n') {
      // A carriage return and line feed together give one space, and none at the start.
      if (!said.empty() && said.back() != ' ') said += ' ';
    } else {
      said += text[i];
    }
  }
  while (!said.empty() && (said.back() == ' ' || said.back() == '.')) said.pop_back();
  // Where the system has no text for the code, `length` is 0 and the number stands alone.
  return "error " + std::to_string(error) + (said.empty() ? "" : " (" + said + ")");
}

}  // namespace library_file

#endif
