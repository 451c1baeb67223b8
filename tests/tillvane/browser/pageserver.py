"""Shop pages served on a loopback origin of their own, as a web shop's pages
are, so that the browser's calls to the program are cross-origin."""

import http.server
import threading

from program import free_port


class PageServer:
    """Serves pages (a dict from path to HTML text) on http://host:port in a
    thread of its own. Use as a context manager."""

    def __init__(self, pages, host="127.0.0.1"):
        self.pages = pages
        self.host = host
        self.port = free_port()
        pages_served = self.pages

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                page = pages_served.get(self.path.split("?")[0])
                body = (page or "not found").encode("utf-8")
                self.send_response(200 if page is not None else 404)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), Handler)
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)

    @property
    def origin(self):
        return "http://%s:%d" % (self.host, self.port)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._server.shutdown()
        self._server.server_close()
        self._thread.join()
