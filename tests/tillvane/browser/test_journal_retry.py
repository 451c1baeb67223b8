"""Retries as shop software sends them with python3-requests: the same key
again gets the first answer byte for byte and the terminal is asked once; the
key on another body is refused; the status query holds the answer."""

import json
import unittest

import requests

from program import Program

KEY = "till-2-20261210-0007"
PAYMENT = json.dumps({"CMD": "LOGON", "EXT_ORDER_NO": "R-7"})
TIMEOUT_S = 20


class RetriesWithRequests(unittest.TestCase):
    def test_same_key_replays_and_another_body_is_refused(self):
        with Program() as program, requests.Session() as session:
            url = program.origin + "/kovra/v2/sign/"
            headers = {"Idempotency-Key": KEY, "Content-Type": "application/json"}
            first = session.post(url, data=PAYMENT, headers=headers, timeout=TIMEOUT_S)
            self.assertEqual(first.json()["code"], "00")
            self.assertIsNotNone(program.sim.wait_for_request(TIMEOUT_S))

            again = session.post(url, data=PAYMENT, headers=headers, timeout=TIMEOUT_S)
            self.assertEqual(again.status_code, 200)
            self.assertEqual(again.content, first.content)
            self.assertEqual(again.headers.get("Idempotent-Replayed"), "true")

            other = session.post(url, data=PAYMENT.replace("R-7", "R-8"), headers=headers, timeout=TIMEOUT_S)
            self.assertEqual(other.status_code, 422)
            self.assertEqual(other.json()["code"], "01")
            self.assertIsNone(program.sim.wait_for_request(1), "the terminal was asked once")

            status = session.get(program.origin + "/tillvane/v1/transactions/" + KEY, timeout=TIMEOUT_S)
            self.assertEqual(status.json()["state"], "answered")
            self.assertEqual(status.json()["answer"].encode(), first.content)


if __name__ == "__main__":
    unittest.main(verbosity=2)
