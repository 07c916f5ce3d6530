"""What the build's generators share: reading a UTF-8 source, where a fault
stops the build with its file and line, and writing generated C++ that every
compiler reads alike and that is rebuilt only when it changes."""

import os


class TextError(Exception):
    """A fault in a source file, with the place it was found."""

    def __init__(self, path, line, message):
        super().__init__(f"{path}:{line}: error: {message}")


def read_utf8(path):
    """The whole of a UTF-8 file; a file that cannot be read, or is not
    UTF-8, stops the build with its place."""
    try:
        with open(path, "rb") as file:
            raw = file.read()
    except OSError as fault:
        raise TextError(path, 0, fault.strerror) from None
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError as fault:
        number = raw.count(b"\n", 0, fault.start) + 1
        raise TextError(path, number, "the file is not UTF-8") from None


def ascii_only(text):
    """Text for a comment of the generated source, which stays printable
    ASCII so that no compiler reads it in the wrong code page or sees a line
    end inside it."""
    return "".join(c if " " <= c <= "~" else c.encode("unicode_escape").decode("ascii") for c in text)


def source_name(header):
    """The source beside a generated header."""
    return header[: -len(".h")] + ".cpp" if header.endswith(".h") else header + ".cpp"


def write_if_changed(path, content):
    """Leaves an unchanged file alone, so that nothing is rebuilt for nothing,
    and replaces a changed one whole, so that a build never sees half of it."""
    try:
        with open(path, encoding="ascii", newline="") as file:
            if file.read() == content:
                return
    except (OSError, UnicodeDecodeError):
        pass
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    partial = path + ".partial"
    with open(partial, "w", encoding="ascii", newline="\n") as file:
        file.write(content)
    os.replace(partial, path)
