"""Debian's chromium, headless, driven over the DevTools protocol through
--remote-debugging-pipe, and the page served from a folder on 127.0.0.1.
Shared by the page's test and tools/measure-web."""

import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time


class DevToolsError(Exception):
    pass


def serve(folder, headers=(), handler_class=None):
    """Serves `folder` on 127.0.0.1 at a port of the system's choosing, on a
    thread of its own, with `headers` (name, value) on every answer, through
    `handler_class`, a QuietHandler of the caller's when given; the server,
    whose server_address names the port."""
    handler = functools.partial(handler_class or QuietHandler, directory=folder, headers=tuple(headers))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    # The module is only instantiated streaming when served as wasm.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript"}

    def __init__(self, *args, headers=(), **keywords):
        self._headers = headers
        super().__init__(*args, **keywords)

    def end_headers(self):
        for name, value in self._headers:
            self.send_header(name, value)
        super().end_headers()

    def log_message(self, format, *args):
        pass


class Browser:
    """One headless chromium with a profile of its own in `home`, and one
    page in it. Events are kept, in order, for wait_for_event."""

    def __init__(self, home, window_size=(1000, 800)):
        self.home = home
        chromium = shutil.which("chromium")
        if not chromium:
            raise DevToolsError("no chromium on PATH")
        profile = tempfile.mkdtemp(prefix="profile-", dir=home)
        arguments = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     f"--user-data-dir={profile}", "--remote-debugging-pipe",
                     f"--window-size={window_size[0]},{window_size[1]}", "about:blank"]
        # Chromium's sandbox refuses to run as root.
        if os.geteuid() == 0:
            arguments.insert(1, "--no-sandbox")
        # The pipe is fds 3 (to the browser) and 4 (from it).
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()

        def place_pipes():
            # Copies first, in case either end already is fd 3 or 4.
            reading, writing = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                           XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_DATA_HOME=os.path.join(home, "data"),
                           XDG_RUNTIME_DIR=runtime)
        self._log = open(os.path.join(home, "chromium.log"), "wb")
        self._process = subprocess.Popen(arguments, pass_fds=(3, 4),
                                         preexec_fn=place_pipes, stdin=subprocess.DEVNULL, stdout=self._log,
                                         stderr=self._log, env=environment)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._next_id = 0
        self._buffer = b""
        self._replies = {}
        self.events = []
        self._lock = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        self.session = None
        target = self.call("Target.createTarget", url="about:blank", session=False)["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True, session=False)["sessionId"]

    def _read(self):
        while True:
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                with self._lock:
                    self._closed = True
                    self._lock.notify_all()
                return
            self._buffer += chunk
            while b"\0" in self._buffer:
                message, self._buffer = self._buffer.split(b"\0", 1)
                message = json.loads(message)
                with self._lock:
                    if "id" in message:
                        self._replies[message["id"]] = message
                    else:
                        self.events.append(message)
                    self._lock.notify_all()

    def call(self, method, session=True, timeout=30, **params):
        """Sends a command, to the page unless `session` is False, and waits
        for its result."""
        with self._lock:
            self._next_id += 1
            number = self._next_id
        message = {"id": number, "method": method, "params": params}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self._lock:
            while number not in self._replies:
                if getattr(self, "_closed", False):
                    raise DevToolsError(f"chromium closed the pipe during {method}")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise DevToolsError(f"no answer to {method} within {timeout} s")
                self._lock.wait(left)
            reply = self._replies.pop(number)
        if "error" in reply:
            raise DevToolsError(f"{method}: {reply['error'].get('message')}")
        return reply.get("result", {})

    def evaluate(self, expression, timeout=30):
        """The value of a JavaScript expression in the page, a promise's
        awaited."""
        result = self.call("Runtime.evaluate", expression=expression, awaitPromise=True, returnByValue=True,
                           timeout=timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise DevToolsError(f"{expression[:60]}...: {details.get('exception', {}).get('description', details)}")
        return result["result"].get("value")

    def wait_for_event(self, predicate, timeout, what, since=0):
        """The first event from number `since` on, counted from the
        browser's start, for which `predicate` holds; fails once `timeout`
        seconds have passed first."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                for event in self.events[since:]:
                    if predicate(event):
                        return event
                left = deadline - time.monotonic()
                if left <= 0:
                    raise DevToolsError(f"no {what} within {timeout} s")
                self._lock.wait(left)

    def wait_until(self, expression, timeout, what):
        """Polls a JavaScript expression until it is true."""
        deadline = time.monotonic() + timeout
        while not self.evaluate(expression):
            if time.monotonic() > deadline:
                raise DevToolsError(f"{what}: not within {timeout} s")
            time.sleep(0.05)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as file:
            file.write(base64.b64decode(data))

    def close(self):
        try:
            self.call("Browser.close", session=False, timeout=5)
        except DevToolsError:
            pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        os.close(self._to_browser)
        self._log.close()
