"""A shop page in headless Chromium signs on through the program."""

import unittest

from chromium import Chromium
from pageserver import PageServer
from program import Program
from shoppage import SHOP_PAGE, SIGN_ON_ONCE


class ShopPageInChromium(unittest.TestCase):
    def test_page_signs_on_with_preflight(self):
        with Program() as program, PageServer({"/": SHOP_PAGE}, host="localhost") as shop, \
                Chromium() as browser:
            browser.driver.get(shop.origin + "/")
            self.assertEqual(browser.run_async(SIGN_ON_ONCE, program.origin, 1), "00")
            self.assertIn("OPTIONS /kovra/v2/sign/", program.log_text())


if __name__ == "__main__":
    unittest.main(verbosity=2)
