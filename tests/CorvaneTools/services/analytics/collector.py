"""A local analytics collector for the delivery tests.

Prints "PORT <n>" once it listens. Every POST body is appended as one line to LOG before the
answer is written. How it answers is read from MODE_FILE at each request:
  ok      200 with a small JSON body
  500     500 Internal Server Error
  hang    reads the request and never answers
  slow    answers as ok one second after the request (a collector far away or busy)
  garbage writes bytes that are not HTTP and closes
"""
import http.server
import socketserver
import sys
import threading
import time


def main():
    port, log_path, mode_path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    lock = threading.Lock()
    hang = threading.Event()

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            with open(mode_path) as f:
                mode = f.read().strip()
            with lock:
                with open(log_path, "ab") as f:
                    f.write(body.replace(b"\n", b" ") + b"\n")
            if mode == "hang":
                hang.wait()
                return
            if mode == "garbage":
                self.wfile.write(b"\x00\x01 this is not HTTP\r\n\r\n")
                self.wfile.flush()
                self.close_connection = True
                return
            if mode == "slow":
                time.sleep(1.0)
            status = 500 if mode == "500" else 200
            answer = b'{"accepted": true}' if status == 200 else b"broken"
            try:
                self.send_response(status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(answer)))
                self.end_headers()
                self.wfile.write(answer)
            except (BrokenPipeError, ConnectionResetError):
                pass  # the game was killed or quit before the answer: that is what some tests do

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True
        allow_reuse_address = True

    server = Server(("127.0.0.1", port), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
