"""Headless Chromium from Debian's packages, driven through chromium-driver
with python3-selenium. Each browser gets a fresh profile folder and reaches
nothing but what a page asks for: no background or update traffic."""

import shutil
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# Bounded waits for a page to load and for a script's answer.
PAGE_LOAD_TIMEOUT_S = 30
SCRIPT_TIMEOUT_S = 30

FLAGS = (
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
)


class Chromium:
    """A headless browser, started with FLAGS and the given further flags; use
    as a context manager. `driver` is the selenium WebDriver."""

    def __init__(self, flags=()):
        self.flags = flags
        self.profile = None
        self.driver = None

    def __enter__(self):
        self.profile = tempfile.mkdtemp(prefix="tillvane-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in (*FLAGS, *self.flags):
            options.add_argument(flag)
        # So that console_messages() can read what the browser reports.
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        options.add_argument("--user-data-dir=" + self.profile)
        try:
            self.driver = webdriver.Chrome(service=Service(executable_path=CHROMEDRIVER), options=options)
            self.driver.set_page_load_timeout(PAGE_LOAD_TIMEOUT_S)
            self.driver.set_script_timeout(SCRIPT_TIMEOUT_S)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self.driver:
            self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def console_messages(self):
        """The browser's console messages since the last call, pages' own and
        its reports (a blocked cross-origin call, for one)."""
        return [entry["message"] for entry in self.driver.get_log("browser")]

    def run_async(self, script, *args):
        """Runs script with args; the script ends by calling done(value), and
        that value is returned."""
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];\n" + script, *args)
