"""Python's own HTTP clients against the program: requests (each call keeps its
connection open until the response is collected), http.client reusing one
connection without a "Connection" header, and a client that arrives while a
transaction waits on the terminal."""

import http.client
import json
import socket
import select
import time
import unittest

import requests

from program import Program

SIGN_ON = {"CMD": "LOGON", "EXT_ORDER_NO": "1"}
REQUEST_TIMEOUT_S = 20
# terminal-sim holds its answer this long; the second client arrives meanwhile.
TERMINAL_DELAY_MS = 1500


def read_answer(sock):
    """One whole answer, read by its Content-Length, from a raw socket."""
    received = b""
    while b"\r\n\r\n" not in received:
        more = sock.recv(65536)
        if not more:
            break
        received += more
    head, _, body = received.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    while len(body) < length:
        more = sock.recv(65536)
        if not more:
            break
        body += more
    return head, body


class PythonClients(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.program = Program().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.program.__exit__(None, None, None)

    def test_requests_post_in_a_loop(self):
        codes = []
        answers = []
        for _ in range(30):
            answer = requests.post(self.program.origin + "/kovra/v2/sign/", json=SIGN_ON,
                                   timeout=REQUEST_TIMEOUT_S)
            answers.append(answer)  # kept, as a caller's variable keeps it
            codes.append(answer.json()["code"])
        self.assertEqual(codes, ["00"] * 30)

    def test_http_client_reusing_one_connection_without_a_connection_header(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.program.port, timeout=REQUEST_TIMEOUT_S)
        try:
            for _ in range(6):
                connection.request("POST", "/kovra/v2/sign/", body=json.dumps(SIGN_ON),
                                   headers={"Content-Type": "application/json"})
                answer = connection.getresponse()
                self.assertEqual(answer.getheader("Connection"), "close")
                self.assertEqual(json.loads(answer.read())["code"], "00")
        finally:
            connection.close()


class ClientArrivingDuringASlowTransaction(unittest.TestCase):
    def test_is_answered_after_it(self):
        with Program(sim_options=("--delay-ms", str(TERMINAL_DELAY_MS))) as program:
            body = json.dumps(SIGN_ON).encode()
            request = (b"POST /kovra/v2/sign/ HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n"
                       b"Content-Length: %d\r\n\r\n%s" % (len(body), body))
            slow = socket.create_connection(("127.0.0.1", program.port), timeout=REQUEST_TIMEOUT_S)
            waiting = None
            try:
                slow.sendall(request)
                # Most likely while the terminal holds its answer; the outcome is the
                # same if it comes before the transaction has started.
                time.sleep(TERMINAL_DELAY_MS / 5000)
                waiting = socket.create_connection(("127.0.0.1", program.port), timeout=REQUEST_TIMEOUT_S)
                waiting.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                _, waiting_body = read_answer(waiting)
                self.assertEqual(waiting_body, b"hello world.")
                # By now the transaction's answer has been written whole.
                readable, _, _ = select.select([slow], [], [], 0)
                self.assertEqual(readable, [slow])
                head, slow_body = read_answer(slow)
                self.assertEqual(json.loads(slow_body)["code"], "00")
                # The kept connection's answer, given while another waited, was its last.
                self.assertIn(b"\r\nConnection: close", head)
            finally:
                slow.close()
                if waiting:
                    waiting.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
