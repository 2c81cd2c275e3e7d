// Opening and reading a library file on Linux: opened without waiting on it, so that a FIFO does
// not block the opener, and its status, first bytes and dynamic section read once for every reader.
#if !defined(_WIN32)

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "reader.h"

namespace library_file {

// Reads by position with pread, which leaves the descriptor's own offset alone, and loops because
// one call may return fewer bytes than asked for. The result is either all `length` bytes or
// empty.
Bytes Reader::ReadAt(std::uint64_t offset, std::uint64_t length) const {
  Bytes bytes(length);
  std::uint64_t done = 0;
  while (done < length) {
    const ssize_t got = pread(handle_, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
    // Reaching the end of the file counts as failure too: a file that shrank after its size was
    // taken gives nothing, not a tail of zeros.
    if (got <= 0) return {};
    done += static_cast<std::uint64_t>(got);
  }
  return bytes;
}

OpenFile Open(const std::string& path) {
  OpenFile file;
  // A FIFO without a writer opens at once and is left for Check to refuse. O_NOCTTY keeps a
  // terminal from becoming the process's controlling one, and O_CLOEXEC keeps the descriptor out
  // of programs it executes.
  file.handle = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file.handle >= 0) return file;
  switch (errno) {
    case ENOENT:
      file.problem = "no such file";
      break;
    case ELOOP:
      file.problem = "its path is a loop of symbolic links";
      break;
    case ENOTDIR:
      file.problem = "a folder of its path is not a folder";
      break;
    case EACCES:
    case EPERM:
      file.problem = "permission denied";
      break;
    case ENAMETOOLONG:
      file.problem = "its path is too long";
      break;
    default:
      file.problem = std::string("it cannot be opened: ") + std::strerror(errno);
  }
  return file;
}

void Close(Handle handle) {
  if (handle >= 0) close(handle);
}

bool FileReads::Status(File& file) {
  // A failed fstat is remembered as -1, so it is not tried again for this File.
  if (file.status_ == 0) {
    struct stat status;
    file.status_ = fstat(file.handle_, &status) == 0 ? 1 : -1;
    if (file.status_ == 1) {
      file.regular_ = S_ISREG(status.st_mode);
      file.size_ = static_cast<std::uint64_t>(status.st_size);
      file.device_ = static_cast<std::uint64_t>(status.st_dev);
      file.inode_ = static_cast<std::uint64_t>(status.st_ino);
    }
  }
  return file.status_ == 1;
}

// Inode numbers repeat across file systems, so the device must match as well. Status must have
// succeeded before, or the fields compared are still zero.
bool FileReads::Same(const File& file, const struct stat& other) {
  return static_cast<std::uint64_t>(other.st_dev) == file.device_ &&
         static_cast<std::uint64_t>(other.st_ino) == file.inode_;
}

const Dynamic& FileReads::KeepDynamic(File& file, Dynamic dynamic) {
  file.dynamic_ = std::move(dynamic);
  file.dynamicRead_ = true;
  return file.dynamic_;
}

std::string Check(File& file) {
  // Status goes first: it fills in the file type and size that the next two steps use.
  if (!FileReads::Status(file)) return "it cannot be read";
  if (!FileReads::Regular(file)) return "not a regular file";
  return CheckContent(FileReads::ReaderOf(file));
}

OpenFile OpenAndCheck(const std::string& path, File& checked) {
  return OpenAndCheckWith(path, [&](Handle handle) {
    // Drops whatever `checked` held of an earlier file. When the check fails, the descriptor it
    // names is closed by OpenAndCheckWith, so use it only if the returned handle is open.
    checked = File(handle);
    return Check(checked);
  });
}

}  // namespace library_file

#endif
