#!/usr/bin/env python3
"""Plays a sixel terminal to a command (the installed program) and passes
when the title arrives as a sixel picture holding its texts.

    title_picture.py SECONDS COMMAND...

The terminal has 80x25 cells of 10x20 pixels and answers every device
attributes query (CSI c) as a VT220 with sixel graphics. The title counts
when a sixel image paints colour 14, the yellow of its author line: only
glyphs drawn from an 8x8 font paint it (without a font the program sends the
title as text). The program is then ended with SIGTERM. Without such a
picture within SECONDS, or when the program ends first, it fails: exit 1
and one line on stderr.
"""

import fcntl
import os
import pty
import re
import select
import signal
import struct
import sys
import termios
import time

QUERY = b"\x1b[c"
REPLY = b"\x1b[?62;4c"
SIXEL_START = re.compile(rb"\x1bP[0-9;]*q")
# "#14" selecting the colour for sixel data, not defining it ("#14;2;...").
YELLOW_PIXELS = re.compile(rb"#14[?-~!]")
END_LIMIT = 5.0


def fail(message):
    print(f"title_picture: {message}", file=sys.stderr)
    sys.exit(1)


def start(command):
    pid, master = pty.fork()
    if pid == 0:
        try:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 800, 500))
            os.execvp(command[0], command)
        finally:
            os._exit(127)
    return pid, master


def read_some(master, seconds):
    """What the program wrote within the time, b"" when it has ended."""
    ready, _, _ = select.select([master], [], [], max(seconds, 0))
    if not ready:
        return None
    try:
        return os.read(master, 65536)
    except OSError:  # EIO once the program has closed the terminal
        return b""


class Terminal:
    def __init__(self, master):
        self.master = master
        self.output = bytearray()
        self.answered = 0
        self.scanned = 0

    def take(self, chunk):
        self.output += chunk
        while (at := self.output.find(QUERY, self.answered)) >= 0:
            os.write(self.master, REPLY)
            self.answered = at + len(QUERY)
        # A query may straddle two reads.
        self.answered = max(self.answered, len(self.output) - len(QUERY) + 1)

    def title_seen(self):
        """Whether a finished sixel image since the last look paints yellow."""
        while (begin := self.output.find(b"\x1bP", self.scanned)) >= 0:
            end = self.output.find(b"\x1b\\", begin)
            if end < 0:
                self.scanned = begin
                return False
            image = bytes(self.output[begin:end])
            self.scanned = end + 2
            if SIXEL_START.match(image) and YELLOW_PIXELS.search(image):
                return True
        self.scanned = max(self.scanned, len(self.output) - 1)
        return False


def end(pid, terminal):
    """The program's exit status, after SIGTERM if it still runs."""
    finished, status = os.waitpid(pid, os.WNOHANG)
    if finished:
        return status
    os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + END_LIMIT
    while time.monotonic() < deadline:
        chunk = read_some(terminal.master, 0.1)
        if chunk:
            terminal.output += chunk
        finished, status = os.waitpid(pid, os.WNOHANG)
        if finished:
            return status
    os.kill(pid, signal.SIGKILL)
    return os.waitpid(pid, 0)[1]


def main():
    if len(sys.argv) < 3:
        print("usage: title_picture.py SECONDS COMMAND...", file=sys.stderr)
        sys.exit(2)
    limit = float(sys.argv[1])
    pid, master = start(sys.argv[2:])
    terminal = Terminal(master)
    deadline = time.monotonic() + limit
    seen = ended = False
    while not seen and not ended and time.monotonic() < deadline:
        chunk = read_some(master, min(deadline - time.monotonic(), 0.5))
        if chunk is None:
            continue
        ended = chunk == b""
        terminal.take(chunk)
        seen = terminal.title_seen()
    status = end(pid, terminal)
    if seen:
        return
    if ended:
        fail(f"the program ended (wait status {status}) before a sixel title with its texts")
    fail(f"no sixel title with its texts within {limit:g} s ({len(terminal.output)} bytes written)")


if __name__ == "__main__":
    main()
