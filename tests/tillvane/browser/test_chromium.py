"""Shop pages in headless Chromium sign on through the program: the browser
keeps its connections open and idle, pre-connects, and fires calls in
parallel, and every caller is answered all the same."""

import subprocess
import unittest

from chromium import Chromium
from pageserver import PageServer
from program import Program
from shoppage import SHOP_PAGE, SIGN_ON_AT_ONCE, SIGN_ON_ONCE

CURL_TIMEOUT_S = 20


class ShopPagesInChromium(unittest.TestCase):
    def test_two_sites_and_curl_are_answered_while_the_browser_keeps_its_connections(self):
        with Program() as program, \
                PageServer({"/": SHOP_PAGE}, host="localhost") as first_site, \
                PageServer({"/": SHOP_PAGE}, host="127.0.0.1") as second_site, \
                Chromium() as browser:
            driver = browser.driver
            driver.get(first_site.origin + "/")
            first_tab = driver.current_window_handle
            self.assertEqual(browser.run_async(SIGN_ON_ONCE, program.origin, 1), "00")
            self.assertIn("OPTIONS /kovra/v2/sign/", program.log_text())

            # The first page's connection now idles; others are served all the same.
            curl = subprocess.run(
                ["curl", "-s", "--max-time", str(CURL_TIMEOUT_S), "-X", "POST",
                 program.origin + "/kovra/v2/sign/", "-d", '{"CMD":"LOGON","EXT_ORDER_NO":"2"}'],
                capture_output=True, text=True, check=False)
            self.assertIn('"code":"00"', curl.stdout)

            driver.switch_to.new_window("tab")
            driver.get(second_site.origin + "/")
            self.assertEqual(browser.run_async(SIGN_ON_ONCE, program.origin, 3), "00")

            driver.switch_to.window(first_tab)
            self.assertEqual(browser.run_async(SIGN_ON_ONCE, program.origin, 4), "00")
            self.assertEqual(browser.run_async(SIGN_ON_AT_ONCE, program.origin, 5, 3), ["00", "00", "00"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
