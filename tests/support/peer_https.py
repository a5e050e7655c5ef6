#!/usr/bin/env python3
"""Scripted HTTPS peer of the web API tests (standard library only).

Listens on 127.0.0.1 on a port of the system's choice, prints that port on a
line of its own, then answers each request with the next answer of the script
(a JSON list of {"status", "headers": [[name, value]], "body_hex", "delay"};
"{port}" in a header value becomes the port) and appends what it received to
the record file, one JSON object per line: method, path, headers in order,
body in hex and the server name the client sent in the TLS handshake. The
record is written before the answer, so a client holding the answer finds it
there. Past the script every request gets a 500. Plain HTTP sent to the TLS
port is recorded too, as the method "HTTP-SEM-TLS".

With --plain it speaks plain HTTP (a target that must never be reached).

It stops by itself when its standard input closes (the test ends) or, at the
latest, after --lifetime seconds.
"""
import argparse
import json
import os
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def main():
    args = argparse.ArgumentParser()
    args.add_argument("--cert", required=True)
    args.add_argument("--key", required=True)
    args.add_argument("--script", required=True)
    args.add_argument("--record", required=True)
    args.add_argument("--lifetime", type=float, default=120.0)
    args.add_argument("--plain", action="store_true", help="plain HTTP, no TLS")
    opts = args.parse_args()

    with open(opts.script, encoding="utf-8") as f:
        script = json.load(f)
    lock = threading.Lock()
    state = {"next": 0, "sni": None}

    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(opts.cert, opts.key)

    def note_sni(sock, name, context):
        state["sni"] = name

    ctx.sni_callback = note_sni

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"

        def log_message(self, *a):
            pass

        def answer(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else b""
            with lock:
                record = {
                    "method": self.command,
                    "path": self.path,
                    "headers": [[k, v] for k, v in self.headers.items()],
                    "body_hex": body.hex(),
                    "sni": state["sni"],
                }
                state["sni"] = None  # requests come one connection at a time
                with open(opts.record, "a", encoding="utf-8") as f:
                    f.write(json.dumps(record) + "\n")
                i = state["next"]
                state["next"] += 1
            reply = script[i] if i < len(script) else {"status": 500, "body_hex": ""}
            if reply.get("delay"):
                time.sleep(reply["delay"])
            payload = bytes.fromhex(reply.get("body_hex", ""))
            port = str(self.server.server_address[1])
            try:
                self.send_response(reply.get("status", 200))
                for name, value in reply.get("headers", []):
                    self.send_header(name, value.replace("{port}", port))
                self.send_header("Content-Length", str(len(payload)))
                self.end_headers()
                self.wfile.write(payload)
            except OSError:
                pass  # the client gave up (a time-out under test)

        do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = answer

    class Server(ThreadingHTTPServer):
        daemon_threads = True

        def get_request(self):
            sock, addr = self.socket.accept()
            sock.settimeout(10)
            if opts.plain:
                return sock, addr
            # Plain HTTP sent to this port is recorded (method
            # "HTTP-SEM-TLS") before anything else happens: whatever it
            # carried has crossed the wire in clear. A TLS client opens with a
            # handshake record (0x16).
            try:
                first = sock.recv(1, socket.MSG_PEEK)
            except OSError:
                first = b""
            if first and first != b"\x16":
                with lock:
                    with open(opts.record, "a", encoding="utf-8") as f:
                        f.write(json.dumps({"method": "HTTP-SEM-TLS", "path": "", "headers": [],
                                            "body_hex": "", "sni": None}) + "\n")
            # A failed handshake (a client that does not trust us, plain
            # HTTP) raises SSLError, an OSError the server loop ignores.
            return ctx.wrap_socket(sock, server_side=True), addr

    server = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    killer = threading.Timer(opts.lifetime, lambda: os._exit(0))
    killer.daemon = True
    killer.start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()
    # Nothing to tidy: every record was written before its answer went out.
    os._exit(0)


if __name__ == "__main__":
    main()
