"""With AllowedOrigins set, only the listed shop page reaches the terminal
through headless Chromium; a page of another origin and a page whose host name
resolves to 127.0.0.1 do not."""

import unittest

from chromium import Chromium
from pageserver import PageServer
from program import Program
from shoppage import SHOP_PAGE, SIGN_ON_ONCE

REBOUND_HOST = "rebound.test"

# A sign-on as a "simple" request: a text body, so the browser sends no
# pre-flight and only withholds the answer from the page.
SIMPLE_SIGN_ON = """
fetch(arguments[0] + "/kovra/v2/sign/", {method: "POST", body: '{"CMD":"LOGON","EXT_ORDER_NO":"9"}'})
  .then(r => r.text(), e => "failed: " + e).then(done);
"""
# The same from the page's own origin: status and body of the answer.
SAME_ORIGIN_SIGN_ON = """
fetch("/kovra/v2/sign/", {method: "POST", headers: {"Content-Type": "application/json"},
                          body: '{"CMD":"LOGON","EXT_ORDER_NO":"8"}'})
  .then(r => r.text().then(t => r.status + " " + t), e => "failed: " + e).then(done);
"""


def services_reached(program):
    """How many requests a payment service has taken so far."""
    return program.log_text().count("timestamap:")


class AllowedOriginsInChromium(unittest.TestCase):
    def test_only_the_listed_page_reaches_the_terminal(self):
        with PageServer({"/": SHOP_PAGE}, host="localhost") as listed, \
                PageServer({"/": SHOP_PAGE}, host="127.0.0.1") as other, \
                Program(http_info="AllowedOrigins=%s\n" % listed.origin) as program:
            # One browser for all pages, as on a till: the listed page's kept
            # connection neither helps the unlisted page nor blocks the next call.
            with Chromium() as browser:
                browser.driver.get(listed.origin + "/")
                self.assertEqual(browser.run_async(SIGN_ON_ONCE, program.origin, 1), "00")
                self._check_unlisted_page(program, other, browser)
                browser.driver.get(listed.origin + "/")
                self.assertEqual(browser.run_async(SIGN_ON_ONCE, program.origin, 3), "00")

    def _check_unlisted_page(self, program, other, browser):
        """Both a pre-flighted and a simple sign-on fail with the browser's
        CORS error, and neither reaches a payment service."""
        browser.driver.get(other.origin + "/")
        browser.console_messages()
        reached = services_reached(program)
        self.assertTrue(browser.run_async(SIGN_ON_ONCE, program.origin, 2).startswith("failed: "))
        self.assertTrue(browser.run_async(SIMPLE_SIGN_ON, program.origin).startswith("failed: "))
        self.assertEqual(services_reached(program), reached)
        blocked = [m for m in browser.console_messages() if "CORS policy" in m]
        self.assertEqual(len(blocked), 2, blocked)
        self.assertIn(other.origin, program.log_text().split("request refused")[-1])

    def test_a_rebinding_host_name_does_not_reach_the_terminal(self):
        rules = "--host-resolver-rules=MAP %s 127.0.0.1" % REBOUND_HOST
        with Program() as program, Chromium(flags=(rules,)) as browser:
            # The page's own name now points at the program: it is same-origin.
            browser.driver.get("http://%s:%d/" % (REBOUND_HOST, program.port))
            reached = services_reached(program)
            answer = browser.run_async(SAME_ORIGIN_SIGN_ON)
            self.assertTrue(answer.startswith('403 {"code":"01"'), answer)
            self.assertEqual(services_reached(program), reached)
            self.assertIn("%s:%d" % (REBOUND_HOST, program.port), program.log_text())


if __name__ == "__main__":
    unittest.main(verbosity=2)
