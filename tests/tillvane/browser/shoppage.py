"""The page a web shop serves: it signs on through the program's V2 service
with fetch, posting JSON (so the browser sends a pre-flight first)."""

SHOP_PAGE = """<!doctype html>
<meta charset="utf-8">
<title>shop</title>
<script>
// Resolves to the answer's "code", or to "failed: ..." when the call fails.
function signOn(tillvane, order) {
  return fetch(tillvane + "/kovra/v2/sign/", {
    method: "POST",
    headers: {"Content-Type": "application/json"},
    body: JSON.stringify({CMD: "LOGON", EXT_ORDER_NO: String(order)})
  }).then(r => r.json()).then(a => a.code, e => "failed: " + e);
}
</script>
"""

# Script for Chromium.run_async: signs on once and hands back the code.
SIGN_ON_ONCE = "signOn(arguments[0], arguments[1]).then(done);"
# Fires n sign-ons at once; hands back their codes in order.
SIGN_ON_AT_ONCE = """
const calls = [];
for (let i = 0; i < arguments[2]; ++i) calls.push(signOn(arguments[0], arguments[1] + i));
Promise.all(calls).then(done);
"""
