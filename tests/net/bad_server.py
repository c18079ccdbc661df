#!/usr/bin/env python3
"""A server on loopback that answers badly on purpose; prints its port, then serves until killed.

    bad_server.py stall|500|rubbish
"""
import http.server
import socket
import sys
import time

mode = sys.argv[1]
if mode == "stall":
    # Listens and never accepts: connections are made, no reply ever comes.
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(16)
    print(s.getsockname()[1], flush=True)
    while True:
        time.sleep(60)


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        status, body = (500, b'{"error": "down"}') if mode == "500" else (200, b"<html>not the configuration")
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_POST = do_GET
    do_PUT = do_GET

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
