"""A payment cut off by the end of the program: killed with SIGKILL while the
terminal is still answering, the program comes back, its status query says the
transaction was interrupted, and a retry under the same key is refused without
reaching the terminal."""

import http.client
import json
import threading
import time
import unittest

from program import Program

KEY = "till-7-crash-0001"
PAYMENT = json.dumps({"CMD": "LOGON", "EXT_ORDER_NO": "C-77"})
# The terminal holds back every answer this long: long enough to kill the
# program before the request's answer comes, short of the library's two
# seconds for the handshake's answer.
TERMINAL_DELAY_MS = "1000"
WAIT_S = 20
REFUSED_ATTEMPTS = 20


def call(port, method, path, body=None, headers=None):
    """One request on its own connection: (status, parsed JSON body). A
    connection the program refuses while it still ends the one before is
    tried again."""
    for attempt in range(REFUSED_ATTEMPTS):
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=WAIT_S)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            answer = connection.getresponse()
            return answer.status, json.loads(answer.read() or b"null")
        except (ConnectionResetError, BrokenPipeError, http.client.RemoteDisconnected):
            if attempt + 1 == REFUSED_ATTEMPTS:
                raise
            time.sleep(0.1)
        finally:
            connection.close()


class KilledDuringAPayment(unittest.TestCase):
    def test_restarted_program_reports_the_payment_interrupted(self):
        with Program(sim_options=("--delay-ms", TERMINAL_DELAY_MS)) as program:
            lost = {}

            def pay():
                try:
                    lost["answer"] = call(program.port, "POST", "/kovra/v2/sign/", PAYMENT,
                                          {"Idempotency-Key": KEY, "Content-Type": "application/json"})
                except (OSError, http.client.HTTPException) as error:
                    lost["error"] = error

            payer = threading.Thread(target=pay)
            payer.start()
            self.assertIsNotNone(program.sim.wait_for_request(WAIT_S), "the payment reached the terminal")
            program.kill()
            payer.join(WAIT_S)
            self.assertIn("error", lost, "the shop got no answer")

            program.start_again()
            status, row = call(program.port, "GET", "/tillvane/v1/transactions/" + KEY)
            self.assertEqual(status, 200)
            self.assertEqual(row["state"], "interrupted")
            self.assertEqual(row["order"], "C-77")
            self.assertEqual(row["request"], PAYMENT)
            for absent in ("answer", "code", "finished"):
                self.assertNotIn(absent, row)
            status, listed = call(program.port, "GET", "/tillvane/v1/transactions?order=C-77")
            self.assertEqual([r["state"] for r in listed["transactions"]], ["interrupted"])

            status, refused = call(program.port, "POST", "/kovra/v2/sign/", PAYMENT, {"Idempotency-Key": KEY})
            self.assertEqual(status, 409)
            self.assertEqual(refused["code"], "01")
            # Had the retry reached the terminal, its request would have come before the answer.
            self.assertIsNone(program.sim.wait_for_request(1))

if __name__ == "__main__":
    unittest.main(verbosity=2)
