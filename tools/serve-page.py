#!/usr/bin/env python3
"""Serves the page's folder on 127.0.0.1 for trying the page locally.

    tools/serve-page.py FOLDER [PORT]

PORT 0 (the default) lets the system pick a free port; the address is
printed on the first line of standard output. A file with NAME.br or
NAME.gz beside it (as `make web` writes them) is sent in that form, with
its Content-Encoding, to a browser whose Accept-Encoding takes it; every
other request gets the file as it is. Only GET and HEAD of regular files
inside the folder are answered: every file sent, compressed or not, must
resolve (symbolic links followed) to a regular file inside the folder,
and a compressed form that does not is passed over for the file itself.
Every answer, errors included, carries the page's Content-Security-Policy
and X-Content-Type-Options: nosniff.

Limits, so that a burst or a stuck client cannot wedge it:
  - at most MAX_CONNECTIONS connections are served at once, fewer when the
    limit on open files is low (two files per connection, FILES_SPARE kept
    for the rest); further connections wait in the listen backlog
    (SOMAXCONN long) until one ends;
  - a connection has TIMEOUT_SECONDS to send a request and take its answer,
    and as long again for each further request on it; past that it is
    closed. The environment variable REATTANZE_SERVE_TIMEOUT (seconds, a
    positive number) overrides the timeout, for the tests;
  - out of file descriptors all the same, it waits a moment before
    accepting again, and answers 503, never 404, for a file it cannot open.
"""

import errno
import http.server
import os
import resource
import socket
import sys
import threading
import time
import urllib.parse

CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".txt": "text/plain; charset=utf-8",
    ".json": "application/json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".ico": "image/x-icon",
}

# The policy the page is built to run under, sent so that trying the page
# here also shows it working under that policy: nothing inline, nothing
# from elsewhere, WebAssembly compiled from the page's own script.
CONTENT_SECURITY_POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'"

# The compressed forms a file may have beside it, best first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))

# A browser opens six connections to a host; the rest is room for reloads
# and a second browser.
MAX_CONNECTIONS = 64
# Descriptors never given to connections: standard streams, the listener
# and what Python opens for itself.
FILES_SPARE = 16
TIMEOUT_SECONDS = 5.0
TIMEOUT_VARIABLE = "REATTANZE_SERVE_TIMEOUT"

# Errors that mean "no file descriptor or memory for now", not "no such file".
SHORTAGES = (errno.EMFILE, errno.ENFILE, errno.ENOBUFS, errno.ENOMEM)
SHORTAGE_PAUSE_SECONDS = 0.1


def accepted_encodings(header):
    """The content codings an Accept-Encoding value admits (q > 0)."""
    weights = {}
    for item in header.split(","):
        name, _, params = item.strip().partition(";")
        name = name.strip().lower()
        if not name:
            continue
        weight = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    weight = float(value)
                except ValueError:
                    weight = 0.0
        weights[name] = weight
    wildcard = weights.get("*", 0.0)
    return {name for name, _ in ENCODINGS if weights.get(name, wildcard) > 0}


def file_inside(root, path):
    """The real path of `path` if it is a regular file inside `root`, else None."""
    resolved = os.path.realpath(path)
    if os.path.commonpath([root, resolved]) != root or not os.path.isfile(resolved):
        return None
    return resolved


def connection_bound():
    """How many connections may be served at once under the open-file limit."""
    soft, _ = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft == resource.RLIM_INFINITY:
        return MAX_CONNECTIONS
    return max(1, min(MAX_CONNECTIONS, (soft - FILES_SPARE) // 2))


class Deadlines:
    """The connections being served and when each is to be closed."""

    def __init__(self):
        self.due = {}
        self.changed = threading.Condition()


def arm(deadlines, connection, seconds):
    with deadlines.changed:
        deadlines.due[connection] = time.monotonic() + seconds
        deadlines.changed.notify()


def disarm(deadlines, connection):
    with deadlines.changed:
        deadlines.due.pop(connection, None)


def armed(deadlines, connection):
    with deadlines.changed:
        return connection in deadlines.due


def close_overdue(deadlines):
    """Runs for ever: shuts down each connection past its deadline, which
    ends the read or write its handler is blocked in."""
    with deadlines.changed:
        while True:
            now = time.monotonic()
            for connection, due in list(deadlines.due.items()):
                if due <= now:
                    del deadlines.due[connection]
                    try:
                        connection.shutdown(socket.SHUT_RDWR)
                    except OSError:
                        pass
            soonest = min(deadlines.due.values(), default=None)
            deadlines.changed.wait(None if soonest is None else soonest - now)


class PageServer(http.server.ThreadingHTTPServer):
    request_queue_size = socket.SOMAXCONN
    daemon_threads = True
    block_on_close = False

    def __init__(self, address, root, timeout_seconds):
        super().__init__(address, PageHandler)
        self.root = root
        self.timeout_seconds = timeout_seconds
        self.deadlines = Deadlines()
        self.slots = threading.BoundedSemaphore(connection_bound())
        threading.Thread(target=close_overdue, args=(self.deadlines,), daemon=True).start()

    def get_request(self):
        # A connection is accepted only once a slot is free; until then it
        # waits in the backlog.
        self.slots.acquire()
        try:
            return super().get_request()
        except OSError as error:
            self.slots.release()
            # The listener stays readable while descriptors are short:
            # pause rather than spin on it.
            if error.errno in SHORTAGES:
                time.sleep(SHORTAGE_PAUSE_SECONDS)
            raise

    def shutdown_request(self, request):
        try:
            super().shutdown_request(request)
        finally:
            self.slots.release()


class PageHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # A request line that names no version is answered with a status line
    # and headers all the same, never as a bare body.
    default_request_version = "HTTP/1.0"

    def version_string(self):
        return "reattanze-page"

    def handle_one_request(self):
        arm(self.server.deadlines, self.connection, self.server.timeout_seconds)
        try:
            super().handle_one_request()
        except OSError:
            # Closed for lateness, or the client went: nothing more to say.
            self.close_connection = True
        finally:
            disarm(self.server.deadlines, self.connection)

    def parse_request(self):
        # A request cut short by the timeout reads as one that ended there:
        # it is not answered.
        return super().parse_request() and armed(self.server.deadlines, self.connection)

    def end_headers(self):
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Content-Security-Policy", CONTENT_SECURITY_POLICY)
        super().end_headers()

    def do_GET(self):
        self.answer(send_body=True)

    def do_HEAD(self):
        self.answer(send_body=False)

    def local_file(self):
        """The regular file inside the folder that the request names, or None."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if "\0" in path:
            return None
        if path.endswith("/"):
            path += "index.html"
        return file_inside(self.server.root, os.path.join(self.server.root, path.lstrip("/")))

    def answer(self, send_body):
        source = self.local_file()
        if source is None:
            self.send_error(404)
            return
        accepted = accepted_encodings(self.headers.get("Accept-Encoding", ""))
        encoding, chosen = None, source
        for name, suffix in ENCODINGS:
            compressed = file_inside(self.server.root, source + suffix) if name in accepted else None
            # A compressed file older than its source is stale: never sent.
            if compressed and os.path.getmtime(compressed) >= os.path.getmtime(source):
                encoding, chosen = name, compressed
                break
        try:
            with open(chosen, "rb") as file:
                body = file.read()
        except OSError as error:
            self.send_error(503 if error.errno in SHORTAGES else 404)
            return
        self.send_response(200)
        extension = os.path.splitext(source)[1].lower()
        self.send_header("Content-Type", CONTENT_TYPES.get(extension, "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        if send_body:
            self.wfile.write(body)


def timeout_setting(environment):
    """The connection timeout in seconds, or None if the variable is not a positive number."""
    text = environment.get(TIMEOUT_VARIABLE)
    if text is None:
        return TIMEOUT_SECONDS
    try:
        seconds = float(text)
    except ValueError:
        return None
    return seconds if 0 < seconds < float("inf") else None


def main(argv):
    if len(argv) not in (2, 3):
        print("usage: serve-page.py FOLDER [PORT]", file=sys.stderr)
        return 2
    folder = argv[1]
    if not os.path.isdir(folder):
        print(f"serve-page.py: {folder!r} is not a folder", file=sys.stderr)
        return 2
    port = argv[2] if len(argv) == 3 else "0"
    if not port.isdigit() or int(port) > 65535:
        print(f"serve-page.py: {port!r} is not a port number", file=sys.stderr)
        return 2
    timeout_seconds = timeout_setting(os.environ)
    if timeout_seconds is None:
        print(f"serve-page.py: {TIMEOUT_VARIABLE} {os.environ[TIMEOUT_VARIABLE]!r} is not a positive number of seconds",
              file=sys.stderr)
        return 2
    try:
        server = PageServer(("127.0.0.1", int(port)), os.path.realpath(folder), timeout_seconds)
    except OSError as error:
        print(f"serve-page.py: cannot listen on 127.0.0.1 port {port}: {error.strerror}", file=sys.stderr)
        return 1
    host, port = server.server_address[:2]
    print(f"serving {folder} at http://{host}:{port}/ (Ctrl-C ends)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
