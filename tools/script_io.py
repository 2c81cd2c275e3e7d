"""What the maintenance scripts (tools/identity/generate.py, scripts/catalogue-record.py) share: a
refusal is one line, with what it echoes of names and paths escaped, and a file is read or written
only when it is a regular file, a write whole or not at all; an interrupt (SIGINT) ends a script
with one line and status 130.

A FIFO, a device or a socket is never opened for writing and never read: a read would wait for a
writer for ever (a FIFO) or never end (/dev/zero), and a rename over it would put a regular file in
its place (/dev/null)."""

import argparse
import os
import pathlib
import stat
import sys
import tempfile

_KINDS = ((stat.S_ISDIR, "a folder"), (stat.S_ISFIFO, "a FIFO"), (stat.S_ISCHR, "a character device"),
          (stat.S_ISBLK, "a block device"), (stat.S_ISSOCK, "a socket"))
_ESCAPES = {"\n": "\\n", "\r": "\\r", "\t": "\\t"}


def printable(text):
    """`text` as the host program's error line shows what it echoes: C0 controls, DEL and C1
    controls become \\n, \\r, \\t or \\xNN of their UTF-8 bytes, and bytes that are not UTF-8 (which
    a name or path from the command line carries as surrogate escapes) \\xNN, so that a message
    stays one line and cannot steer a terminal."""
    out = []
    for char in text:
        code = ord(char)
        if 0x20 <= code < 0x7F or (code > 0x9F and not 0xD800 <= code <= 0xDFFF):
            out.append(char)
        elif char in _ESCAPES:
            out.append(_ESCAPES[char])
        elif 0xDC80 <= code <= 0xDCFF:
            out.append(f"\\x{code - 0xDC00:02x}")
        else:
            out.append("".join(f"\\x{byte:02x}" for byte in char.encode("utf-8", "surrogatepass")))
    return "".join(out)


def interruptible(main, lead):
    """The status of `main()`, or 130 after one line on stderr, led by `lead`, when an interrupt
    (SIGINT) ends it: the status a shell gives a program that SIGINT ended, without a traceback.
    A file being written is left as write_whole leaves it on any failure."""
    try:
        return main()
    except KeyboardInterrupt:
        print(f"{lead}: interrupted", file=sys.stderr)
        return 130


def resolved(path):
    """`path` made absolute with its symbolic links resolved, as pathlib's resolve() makes it. At a
    loop of symbolic links, where resolve() raises a RuntimeError (before Python 3.13), it is only
    made absolute, so that its first use meets the loop as the OSError (ELOOP) that any other
    unusable path gives."""
    try:
        return pathlib.Path(path).resolve()
    except RuntimeError:
        return pathlib.Path(os.path.abspath(path))


class Arguments(argparse.ArgumentParser):
    """Bad arguments are one line on stderr, led by `lead`, and status 2, as every other refusal."""

    def __init__(self, lead, **options):
        super().__init__(**options)
        self.lead = lead

    def error(self, message):
        self.exit(2, f"{self.lead}: {printable(message)}; --help says how it is used\n")


class NotRegular(OSError):
    """A path that is there but is not a regular file; `kind` says what it is ("a FIFO")."""

    def __init__(self, path, kind):
        super().__init__(None, f"it is {kind}, not a regular file")
        self.path, self.kind = path, kind


def _regular(mode, path):
    if not stat.S_ISREG(mode):
        raise NotRegular(path, next((kind for test, kind in _KINDS if test(mode)), "not a file"))


def read_regular(path):
    """The bytes of `path`, which must be a regular file or a link to one: NotRegular otherwise,
    found before it is opened, and again on the open file, which is opened without waiting (a
    FIFO put in its place meanwhile is refused, not waited on). Other OSErrors as they come."""
    _regular(os.stat(path).st_mode, path)
    flags = os.O_RDONLY | getattr(os, "O_NONBLOCK", 0) | getattr(os, "O_NOCTTY", 0) | getattr(os, "O_BINARY", 0)
    with open(os.open(path, flags), "rb") as file:
        _regular(os.fstat(file.fileno()).st_mode, path)
        return file.read()


def replaceable(path):
    """The permissions a file written to `path` keeps: those of the regular file there, or for a new
    one those the umask allows, as a plain write would give it. NotRegular when `path` is there and
    is not a regular file, FileNotFoundError when its folder is not there (it is not made)."""
    path = resolved(path)
    try:
        mode = os.stat(path).st_mode
    except FileNotFoundError:
        if not path.parent.is_dir():
            raise FileNotFoundError(None, f"its folder {path.parent} does not exist")
        umask = os.umask(0)
        os.umask(umask)
        return 0o666 & ~umask
    _regular(mode, path)
    return stat.S_IMODE(mode)


def write_whole(path, data):
    """Writes `data` to `path` whole or not at all: into a temporary file in the same folder, which
    then replaces `path`, so that a failed write leaves what stood there as it was. An existing
    file keeps its permissions (and a symbolic link to it stays a link); `replaceable` says what
    is refused, and is asked again just before the rename."""
    path = resolved(path)
    mode = replaceable(path)
    fd, temporary = tempfile.mkstemp(dir=path.parent, prefix=f".{path.name}.", suffix=".tmp")
    try:
        with os.fdopen(fd, "wb") as file:
            file.write(data)
            file.flush()
            os.fsync(file.fileno())
        os.chmod(temporary, mode)
        replaceable(path)
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise
