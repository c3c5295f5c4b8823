#!/usr/bin/env python3
"""A loopback web service for the request tests.

Prints its port on the first line of standard output and serves until standard input
closes. Every answer but the special paths below echoes the request as JSON:
{"method", "path", "query", "authentication", "content_type", "body"}.

  .../status/NNN/...  answers with status NNN and the body "status NNN"
  .../hold/...        answers only after a request to .../release/... arrived
  .../release/...     lets every held request go
  .../bytes/N/...     answers N bytes of "x"
"""

import json
import os
import re
import ssl
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

released = threading.Event()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="text/plain"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        path, _, query = self.path.partition("?")
        if m := re.search(r"/status/(\d+)/", path):
            return self.answer(int(m.group(1)), ("status " + m.group(1)).encode())
        if m := re.search(r"/bytes/(\d+)/", path):
            return self.answer(200, b"x" * int(m.group(1)))
        if "/release/" in path:
            released.set()
        if "/hold/" in path:
            released.wait(60)
        echo = {
            "method": self.command,
            "path": path,
            "query": query,
            "authentication": self.headers.get("Authentication"),
            "content_type": self.headers.get("Content-Type"),
            "body": body.decode("utf-8", "replace"),
        }
        self.answer(200, json.dumps(echo).encode(), "application/json")

    do_GET = handle_any
    do_POST = handle_any


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64  # the tests send many requests at once

    def handle_error(self, request, client_address):
        pass  # clients that gave up (timeouts, refused certificates) are expected here


def main():
    server = Server(("127.0.0.1", 0), Handler)
    if len(sys.argv) == 3:  # certificate and key: serve TLS
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[1], sys.argv[2])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
