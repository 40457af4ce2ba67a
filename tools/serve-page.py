#!/usr/bin/env python3
"""Serves the page's folder on 127.0.0.1 for trying the page locally.

    tools/serve-page.py FOLDER [PORT]

PORT 0 (the default) lets the system pick a free port; the address is
printed on the first line of standard output. A file with NAME.br or
NAME.gz beside it (as `make web` writes them) is sent in that form, with
its Content-Encoding, to a browser whose Accept-Encoding takes it; every
other request gets the file as it is. Every answer, errors included,
carries the page's Content-Security-Policy and X-Content-Type-Options:
nosniff. Only GET and HEAD of regular files inside the
folder are answered: every file sent, compressed or not, must resolve
(symbolic links followed) to a regular file inside the folder, and a
compressed form that does not is passed over for the file itself.
"""

import http.server
import os
import sys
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


class PageHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # A request line that names no version is answered with a status line
    # and headers all the same, never as a bare body.
    default_request_version = "HTTP/1.0"

    def version_string(self):
        return "reattanze-page"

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
        except OSError:
            self.send_error(404)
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
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", int(port)), PageHandler)
    except OSError as error:
        print(f"serve-page.py: cannot listen on 127.0.0.1 port {port}: {error.strerror}", file=sys.stderr)
        return 1
    server.daemon_threads = True
    server.root = os.path.realpath(folder)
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
