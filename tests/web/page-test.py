"""The browser page, served on 127.0.0.1 and played in Debian's chromium,
headless, through the DevTools protocol: the page loads clean, the pointer
over the canvas steers and fires with the window's flags, a recording
downloaded from the page passes zelvora-sim --check, bad files are refused
with their line and change nothing, a recording made in the window
replays in the page to the simulator's frames, read from the canvas, and
the simulator's digests, and a link to a missing recording is told.

Usage: page-test.py PAGE_DIR ZELVORA_SIM FIXTURES_DIR
With ZELVORA_WEB_SHOTS=DIR the screenshots it takes are kept in DIR."""

import base64
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

FRAME_BYTES = 800 * 600 * 3
# Kept out of the game: a replay's ten steps a second set the pace.
REPLAY_SECONDS_PER_STEP = 0.1

# Every canvas put, hashed from the pixels read back from the canvas, so
# that the test sees each frame the player saw without racing the timer.
FRAME_HOOK = """
(() => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  const frames = window.__zelvoraFrames = [];
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    const pixels = this.getImageData(0, 0, this.canvas.width, this.canvas.height).data;
    const index = frames.push(null) - 1;
    crypto.subtle.digest('SHA-256', pixels).then((digest) => {
      frames[index] = [...new Uint8Array(digest)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
    });
  };
})();
"""


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def fnv1a(text):
    value = 14695981039346656037
    for byte in text.encode():
        value = ((value ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return f"{value:016x}"


class Held:
    """One answer held back by HoldingHandler: asked for, let go, sent."""

    def __init__(self):
        self.requested, self.released, self.sent = threading.Event(), threading.Event(), threading.Event()


class HoldingHandler(devtools.QuietHandler):
    """Serves the page's folder, and under /held/ the window's recording as
    from a server that stalls: the answer's head at once, its bytes only
    once the test lets them go."""

    def do_GET(self):
        if not self.path.startswith("/held/"):
            return super().do_GET()
        held = self.server.held
        held.requested.set()
        try:
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.end_headers()
            self.wfile.flush()
            held.released.wait()
            with open(os.path.join(self.directory, "window.zrec"), "rb") as file:
                self.wfile.write(file.read())
        except OSError:
            pass  # the page gave up and closed the connection
        finally:
            held.sent.set()


class PageTest:
    def __init__(self, page_dir, simulator, fixtures):
        self.simulator = simulator
        self.fixtures = os.path.abspath(fixtures)
        self.work = tempfile.mkdtemp(prefix="zelvora-web-")
        self.shots = os.environ.get("ZELVORA_WEB_SHOTS")
        self.site = os.path.join(self.work, "site")
        os.mkdir(self.site)
        for name in os.listdir(page_dir):
            os.symlink(os.path.join(os.path.abspath(page_dir), name), os.path.join(self.site, name))
        shutil.copy(os.path.join(fixtures, "window.zrec"), self.site)
        self.downloads = os.path.join(self.work, "downloads")
        os.mkdir(self.downloads)
        self.server = devtools.serve(self.site, handler_class=HoldingHandler)
        self.server.held = Held()
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"
        self.browser = devtools.Browser(self.work)
        for domain in ("Runtime", "Log", "Page", "DOM"):
            self.browser.call(f"{domain}.enable")
        self.browser.call("Page.addScriptToEvaluateOnNewDocument", source=FRAME_HOOK)
        self.browser.call("Page.setInterceptFileChooserDialog", enabled=True)
        self.browser.call("Browser.setDownloadBehavior", session=False, behavior="allowAndName",
                          downloadPath=self.downloads, eventsEnabled=True)

    def close(self):
        self.server.held.released.set()
        self.browser.close()
        self.server.shutdown()
        shutil.rmtree(self.work, ignore_errors=True)

    # The page.

    def navigate(self, path):
        """Opens `path` of the page's server, once the page before it has
        gone: the page before answers until the new one is in its place."""
        self.browser.evaluate("window.__zelvoraLeaving = true")
        self.browser.call("Page.navigate", url=f"{self.origin}/{path}")
        self.browser.wait_until("!window.__zelvoraLeaving && document.readyState !== 'loading'", 30,
                                f"{path} in place of the page before")

    def load(self, query=""):
        self.navigate(f"index.html{query}")
        self.browser.wait_until("window.__zelvoraFrames && window.__zelvoraFrames.length > 0", 30,
                                "the page painted its first frame")

    def hold(self):
        """Holds back the next answer under /held/."""
        self.server.held.released.set()
        self.server.held = Held()
        return self.server.held

    def status(self):
        return self.browser.evaluate("document.getElementById('status').textContent")

    def frames_put(self):
        return self.browser.evaluate("window.__zelvoraFrames.length")

    def await_steps(self, count=1):
        """Waits until the page has put `count` more frames: its ticks."""
        target = self.frames_put() + count
        self.browser.wait_until(f"window.__zelvoraFrames.length >= {target}", 10 + count,
                                f"{count} more frames on the canvas")

    def canvas_origin(self):
        box = self.browser.evaluate("(() => { const b = document.getElementById('view').getBoundingClientRect();"
                                    " return [b.left, b.top]; })()")
        return box

    def centre_of(self, selector):
        return self.browser.evaluate(f"""(() => {{
            const b = document.querySelector({json.dumps(selector)}).getBoundingClientRect();
            return [b.left + b.width / 2, b.top + b.height / 2]; }})()""")

    def mouse(self, kind, x, y, button="none", buttons=0, modifiers=0, clicks=0):
        self.browser.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button, buttons=buttons,
                          modifiers=modifiers, clickCount=clicks)

    def click(self, x, y):
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, "left", 1, clicks=1)
        self.mouse("mouseReleased", x, y, "left", 0, clicks=1)

    def menu_command(self, menu, item, shot=None):
        """Opens menu number `menu` of the bar and runs item number `item`,
        with the pointer; the item's prompt, which the status line showed
        while the pointer was on it."""
        self.click(*self.centre_of(f"#menubar .menu:nth-child({menu + 1}) .menu-title"))
        x, y = self.centre_of(f"#menubar .menu:nth-child({menu + 1}) .menu-item:nth-child({item + 1})")
        self.mouse("mouseMoved", x, y)
        prompt = self.status()
        if shot:
            self.shoot(shot)
        self.mouse("mousePressed", x, y, "left", 1, clicks=1)
        self.mouse("mouseReleased", x, y, "left", 0, clicks=1)
        return prompt

    def press_keys(self, *keys):
        """Presses and lets go each of `keys` in turn: Enter, Space, Tab,
        Escape and the arrows."""
        for key in keys:
            code, typed = {"Enter": (13, "\r"), "Space": (32, " "), "Tab": (9, ""), "Escape": (27, ""),
                           "ArrowLeft": (37, ""), "ArrowUp": (38, ""), "ArrowRight": (39, ""),
                           "ArrowDown": (40, "")}[key]
            name = " " if key == "Space" else key
            self.browser.call("Input.dispatchKeyEvent", type="keyDown", key=name, code=key,
                              windowsVirtualKeyCode=code, text=typed)
            self.browser.call("Input.dispatchKeyEvent", type="keyUp", key=name, code=key, windowsVirtualKeyCode=code)

    def focused(self):
        return self.browser.evaluate("document.activeElement === document.body ? 'the page' "
                                     ": document.activeElement.textContent")

    def open_menu(self):
        return self.browser.evaluate("document.querySelector('.menu-title.open')?.textContent ?? null")

    def shoot(self, name):
        if not self.shots:
            return
        os.makedirs(self.shots, exist_ok=True)
        self.browser.screenshot(os.path.join(self.shots, name))

    def download_recording(self):
        """The page's recording of its game so far, as its menu downloads it."""
        seen = len(self.browser.events)
        self.menu_command(0, 2)
        event = self.browser.wait_for_event(
            lambda e: e["method"] == "Browser.downloadProgress" and e["params"]["state"] == "completed", 20,
            "completed download", since=seen)
        begun = self.browser.wait_for_event(
            lambda e: e["method"] == "Browser.downloadWillBegin" and e["params"]["guid"] == event["params"]["guid"],
            1, "download's start", since=seen)
        name = begun["params"]["suggestedFilename"]
        check(name.startswith("zelvora-") and name.endswith(".zrec"), f"the download is called {name}")
        with open(os.path.join(self.downloads, event["params"]["guid"]), encoding="utf-8") as file:
            return file.read()

    def open_file(self, path):
        """Opens `path` with the menu's Open a Recording and the file chooser."""
        seen = len(self.browser.events)
        self.menu_command(0, 1)
        chooser = self.browser.wait_for_event(lambda e: e["method"] == "Page.fileChooserOpened", 10, "file chooser",
                                              since=seen)
        self.browser.call("DOM.setFileInputFiles", files=[path], backendNodeId=chooser["params"]["backendNodeId"])

    def console_problems(self, since=0):
        problems = []
        for event in self.browser.events[since:]:
            method, params = event["method"], event.get("params", {})
            if method == "Runtime.consoleAPICalled" and params["type"] in ("error", "assert"):
                problems.append(" ".join(str(a.get("value", a.get("description"))) for a in params["args"]))
            elif method == "Runtime.exceptionThrown":
                problems.append(params["exceptionDetails"].get("exception", {}).get("description", "exception"))
            elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
                problems.append(params["entry"]["text"] + " " + params["entry"].get("url", ""))
        return problems

    def console_info(self, fragment, timeout):
        return self.browser.wait_for_event(
            lambda e: e["method"] == "Runtime.consoleAPICalled"
            and any(fragment in str(a.get("value", "")) for a in e["params"]["args"]), timeout, f"{fragment!r} logged")

    # The simulator.

    def simulate(self, text, *options):
        path = os.path.join(self.work, "played.zrec")
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)
        return subprocess.run([self.simulator, *options, path], capture_output=True, text=True)

    def sim_check(self, text, what):
        result = self.simulate(text, "--check", "--quiet")
        check(result.returncode == 0 and not result.stdout and not result.stderr,
              f"zelvora-sim --check on {what}: status {result.returncode}: {result.stderr.strip()}")

    def sim_states(self, text):
        result = self.simulate(text)
        check(result.returncode == 0, f"zelvora-sim: {result.stderr.strip()}")
        return [json.loads(line) for line in result.stdout.splitlines()]

    def sim_frames(self, path):
        """The SHA-256 of each frame zelvora-sim --frames - writes, as the
        canvas's RGBA bytes."""
        process = subprocess.Popen([self.simulator, "--frames", "-", path], stdout=subprocess.PIPE)
        digests = []
        while True:
            frame = process.stdout.read(FRAME_BYTES)
            if not frame:
                break
            check(len(frame) == FRAME_BYTES, "the simulator wrote part of a frame")
            rgba = bytearray(len(frame) // 3 * 4)
            rgba[0::4], rgba[1::4], rgba[2::4] = frame[0::3], frame[1::3], frame[2::3]
            rgba[3::4] = b"\xff" * (len(frame) // 3)
            digests.append(hashlib.sha256(rgba).hexdigest())
        check(process.wait() == 0, "zelvora-sim --frames - failed")
        return digests


def pointer_lines(recording):
    """The recording's pointer commands, each with the tick of the state
    line that follows it."""
    lines, tick = [], None
    pending = []
    for line in recording.splitlines():
        if line.startswith(("move ", "press ")):
            pending.append(line)
        elif line.startswith("state "):
            tick = int(line.split()[1])
            lines += [(command, tick) for command in pending]
            pending = []
    return lines


def test_live_page(test):
    test.load()
    check(test.browser.evaluate("document.title") == "Zelvora", "the page's title is not Zelvora")
    menus = test.browser.evaluate("[...document.querySelectorAll('#menubar .menu-title')].map((e) => e.textContent)")
    check(menus == ["檔案(F)", "說明(H)"], f"the menu bar shows {menus}")
    items = test.browser.evaluate("[...document.querySelectorAll('#menubar .menu-item')].map((e) => e.textContent)")
    check(items == ["開啟新遊戲(N)", "開啟錄製檔(O)...", "下載錄製檔(D)", "關於 Zelvora(A)..."],
          f"the menus hold {items}")
    check(test.status() == "就緒", f"the status line shows {test.status()!r}, not 就緒")
    test.await_steps(2)

    left, top = test.canvas_origin()
    # What the pointer does over the canvas, and what the game is told of
    # it: a move never carries flags, only a left press reaches the game,
    # and a press carries the key state (1 left, 2 right, 4 Shift, 8 Ctrl).
    cases = [
        ("a move", [("mouseMoved", 300, 400, "none", 0, 0, 0)], ["move 300 400"]),
        ("a move with the left button held", [("mouseMoved", 310, 410, "none", 1, 0, 0)], ["move 310 410"]),
        ("a plain left press", [("mouseMoved", 320, 420, "none", 0, 0, 0), ("mousePressed", 320, 420, "left", 1, 0, 1),
                                ("mouseReleased", 320, 420, "left", 0, 0, 1)], ["move 320 420", "press 320 420 1"]),
        ("a left press with Shift", [("mousePressed", 320, 420, "left", 1, 8, 1),
                                     ("mouseReleased", 320, 420, "left", 0, 8, 1)], ["press 320 420 5"]),
        ("a left press with Ctrl", [("mousePressed", 320, 420, "left", 1, 2, 1),
                                    ("mouseReleased", 320, 420, "left", 0, 2, 1)], ["press 320 420 9"]),
        ("a right press", [("mousePressed", 320, 420, "right", 2, 0, 1),
                           ("mouseReleased", 320, 420, "right", 0, 0, 1)], []),
        ("a middle press", [("mousePressed", 320, 420, "middle", 4, 0, 1),
                            ("mouseReleased", 320, 420, "middle", 0, 0, 1)], []),
        ("a left press with the right held", [("mousePressed", 320, 420, "right", 2, 0, 1),
                                              ("mousePressed", 320, 420, "left", 3, 0, 1),
                                              ("mouseReleased", 320, 420, "left", 2, 0, 1),
                                              ("mouseReleased", 320, 420, "right", 0, 0, 1)], ["press 320 420 3"]),
        ("a double click", [("mousePressed", 320, 420, "left", 1, 0, 1), ("mouseReleased", 320, 420, "left", 0, 0, 1),
                            ("mousePressed", 320, 420, "left", 1, 0, 2), ("mouseReleased", 320, 420, "left", 0, 0, 2)],
         ["press 320 420 1", "press 320 420 1"]),
        ("a move off the canvas, over the status line", [("mouseMoved", 300, 610, "none", 0, 0, 0)], []),
        ("a move back", [("mouseMoved", 100, 200, "none", 0, 0, 0)], ["move 100 200"]),
    ]
    expected = []
    for name, events, lines in cases:
        for kind, x, y, button, buttons, modifiers, clicks in events:
            test.mouse(kind, left + x, top + y, button, buttons, modifiers, clicks)
        # Each case in a step of its own, so that its effect can be seen.
        test.await_steps(1)
        expected += [(name, line) for line in lines]
    test.await_steps(1)

    # New leaves the game as it is and paints the view once, the paint of
    # its menu closing over the view and its own as one.
    prompt = test.menu_command(0, 0, shot="page-menu.png")
    check(prompt == "開啟新遊戲", f"New's prompt is {prompt!r}")
    test.await_steps(2)

    recording = test.download_recording()
    paints = recording.splitlines().count("paint")
    check(paints == 1, f"New was recorded as {paints} paints")
    check(recording.startswith("# Zelvora 1.0.0.1 (web) recording\n# started "),
          f"the recording starts {recording[:60]!r}")
    test.sim_check(recording, "the page's recording")
    recorded = pointer_lines(recording)
    check([line for line, _ in recorded] == [line for _, line in expected],
          "the pointer's commands were recorded as\n  " + "\n  ".join(line for line, _ in recorded) +
          "\nnot as\n  " + "\n  ".join(f"{line}  ({name})" for name, line in expected))

    # The game's answer: a move steers the fighter toward the point, and
    # only the plain left presses fire, as the game's trace tells (a missile
    # can meet an enemy's within its first step, so the field alone cannot).
    states = test.sim_states(recording)
    for (name, line), (_, tick) in zip(expected, recorded):
        before, after = states[tick - 2], states[tick - 1]
        check(before["fighter"][2] == 1, f"the fighter was down before {name}")
        words = line.split()
        if name in ("a move", "a move back"):
            point = [int(words[1]), int(words[2])]
            check(after["target"] == point, f"{name} to {point} left the target at {after['target']}")
    trace = test.simulate(recording, "--check", "--quiet", "--trace").stderr
    fired = trace.count("fire!\n") - trace.count("fire by enemy!\n")
    plain = [line for _, line in expected if line.startswith("press ") and line.endswith(" 1")]
    check(fired == len(plain), f"the fighter fired {fired} times for {len(plain)} plain left presses")
    print(f"ok: {len(cases)} pointer cases recorded and played as the window's; the recording passes --check")
    return recording


def test_bad_files(test, before):
    """Bad files opened in the page are refused with a message, and the
    game and its recording go on as they were."""
    long_line = "step\n" + "x" * 5000 + "\n"
    with open(os.path.join(test.fixtures, "window.zrec"), encoding="utf-8") as file:
        valid = file.read()
    cases = [
        ("an unknown command", "bad.zrec", "clock 1\nmove 1 2\nfly 3 4\nstep\n", "第 3 行無法解讀：unknown command 'fly'"),
        ("a line past the limit", "long.zrec", long_line, "第 2 行無法解讀：the line is longer than 4096 bytes"),
        ("a picture", "zelvora.png", None, "第 1 行無法解讀："),
        ("a step count that is not a number", "late.zrec", valid.replace("step\n", "step x\n", 1),
         "is not a non-negative whole number"),
        ("a file past the size limit", "huge.zrec", 65 * 1024 * 1024, "檔案大於 64 MB"),
    ]
    for name, file_name, content, message in cases:
        path = os.path.join(test.work, file_name)
        if content is None:
            shutil.copy(os.path.join(test.site, file_name), path)
        elif isinstance(content, int):
            with open(path, "wb") as file:
                file.truncate(content)
        else:
            with open(path, "w", encoding="utf-8") as file:
                file.write(content)
        status = test.status()
        test.open_file(path)
        test.browser.wait_until("document.getElementById('message').open", 30, f"a message for {name}")
        text = test.browser.evaluate("document.querySelector('#message .texts').textContent")
        check(f"無法開啟「{file_name}」。" in text and message in text and "遊戲照原樣繼續進行" in text,
              f"{name}: the message reads {text!r}")
        if file_name == "bad.zrec":
            test.shoot("page-refused.png")
        test.click(*test.centre_of("#message button"))
        test.browser.wait_until("!document.getElementById('message').open", 10, "the message closed")
        check(test.status() == status, f"{name}: the status line changed to {test.status()!r}")
        test.await_steps(1)
    after = test.download_recording()
    test.sim_check(after, "the recording after the bad files")
    check(after.startswith(before), "the game's recording did not go on from where it was")
    check(after.splitlines().count("step") > before.splitlines().count("step"), "the game did not go on")
    print(f"ok: {len(cases)} bad files refused with their line, the game and its recording as they were")


def test_about(test):
    prompt = test.menu_command(1, 0)
    check(prompt == "顯示程式的資訊， 版本及版權", f"the About item's prompt is {prompt!r}")
    test.browser.wait_until("document.getElementById('about').open", 10, "the About box")
    text = test.browser.evaluate("document.getElementById('about').textContent")
    for expected in ("關於 Zelvora", "Zelvora Version 1.0", "版權所有 (C) 2026", "確定"):
        check(expected in text, f"the About box lacks {expected!r}: {text!r}")
    test.shoot("page-about.png")
    test.click(*test.centre_of("#about button"))
    test.browser.wait_until("!document.getElementById('about').open", 10, "the About box closed")
    check(test.status() == "就緒", f"after the About box the status line shows {test.status()!r}")
    print("ok: the About box")


def test_window_recording(test):
    """A recording made in the window, named in the page's address, replays
    to the simulator's frames and digests, and then the game goes on."""
    fixture = os.path.join(test.fixtures, "window.zrec")
    with open(fixture, encoding="utf-8") as file:
        window_recording = file.read()
    steps = window_recording.splitlines().count("step")
    sim_frames = test.sim_frames(fixture)
    sim_digests = [fnv1a(json.dumps(state, separators=(",", ":"))) for state in test.sim_states(window_recording)]
    check(len(sim_frames) == steps == len(sim_digests), "the simulator did not play every step")

    test.load("?replay=window.zrec")
    test.browser.wait_until("document.getElementById('status').textContent === '重播中：window.zrec'", 10,
                            "the status line telling of the replay")
    test.shoot("page-replaying.png")
    test.console_info(f"window.zrec: the replay ended after {steps} steps", steps * REPLAY_SECONDS_PER_STEP + 30)
    check(test.status() == "重播結束，遊戲繼續進行", f"after the replay the status line shows {test.status()!r}")
    test.await_steps(1)
    test.shoot("page-after-replay.png")

    test.browser.wait_until("window.__zelvoraFrames.every((frame) => frame)", 10, "every frame hashed")
    page_frames = test.browser.evaluate("window.__zelvoraFrames")
    # The page's own first frame, then the replay's game's first, then one
    # frame for each step.
    replayed = page_frames[2:2 + steps]
    mismatches = [i + 1 for i, (page, sim) in enumerate(zip(replayed, sim_frames)) if page != sim]
    check(len(replayed) == steps and not mismatches,
          f"the canvas differs from the simulator's frames at steps {mismatches[:10]} of {steps}")

    recording = test.download_recording()
    test.sim_check(recording, "the page's recording of the replay")
    page_digests = [line.split()[2] for line in recording.splitlines() if line.startswith("state ")][:steps]
    check(page_digests == sim_digests, "the page's state digests differ from the simulator's")
    print(f"ok: {steps} frames of the window's recording on the canvas byte for byte the simulator's, "
          f"and {steps} state digests the simulator's")

    # A recording that parts from its game is told where, and the game goes on.
    changed = os.path.join(test.work, "changed.zrec")
    lines = window_recording.splitlines(keepends=True)
    third_state = [i for i, line in enumerate(lines) if line.startswith("state 3 ")][0]
    lines[third_state] = "state 3 0123456789abcdef\n"
    with open(changed, "w", encoding="utf-8") as file:
        file.writelines(lines)
    test.open_file(changed)
    test.console_info("changed.zrec: the replay diverged", 30)
    note = f"重播在第 {third_state + 1} 行（第 3 步）與錄製不符，遊戲由此繼續進行"
    check(test.status() == note, f"after the changed recording the status line shows {test.status()!r}")
    print("ok: a recording that parts from its game is reported at its line")


def test_missing_shared_recording(test):
    """A link to a recording the server does not have says so, and the
    game goes on live."""
    seen = len(test.browser.events)
    test.load("?replay=missing.zrec")
    test.browser.wait_until("document.getElementById('message').open", 10, "a message for the missing recording")
    text = test.browser.evaluate("document.querySelector('#message .texts').textContent")
    check("無法開啟「missing.zrec」。" in text and "無法取得錄製檔（404" in text, f"the message reads {text!r}")
    test.click(*test.centre_of("#message button"))
    test.await_steps(2)
    check(test.status() == "就緒", f"after the missing recording the status line shows {test.status()!r}")
    problems = test.console_problems(since=seen)
    check(problems and all("missing.zrec" in problem for problem in problems),
          "the console holds other errors than the missing recording's:\n  " + "\n  ".join(problems))
    print("ok: a link to a missing recording is told, and the game goes on")


def test_names_shown(test):
    """Names from outside are shown as the desktop's programs show them: a
    Chinese name as it is, and what would reverse the status line or forge
    a line of a message as \\xNN of its bytes; a long name is cut short in
    the status line and wrapped in the message box rather than widening
    them."""
    long_name = "x" * 200 + ".zrec"
    cases = [
        # name, as shown, whether the server has it
        ("遊戲.zrec", "遊戲.zrec", False),
        ("\u202egnp.zrec", "\\xe2\\x80\\xaegnp.zrec", True),
        ("a\n遊戲照原樣繼續進行。\nb.zrec", "a\\x0a遊戲照原樣繼續進行。\\x0ab.zrec", False),
        ("tab\tand\\.zrec", "tab\\x09and\\x5c.zrec", False),
        ("\u0085\u2028\ufeff.zrec", "\\xc2\\x85\\xe2\\x80\\xa8\\xef\\xbb\\xbf.zrec", False),
        (long_name, long_name, True),
        ("y" + long_name, "y" + long_name, False),
    ]
    for name, shown, on_server in cases:
        if on_server:
            shutil.copy(os.path.join(test.fixtures, "window.zrec"), os.path.join(test.site, name))
        test.load("?replay=" + urllib.parse.quote(name, safe=""))
        if on_server:
            test.browser.wait_until("document.getElementById('status').textContent.startsWith('重播中')", 10,
                                    f"the replay of {shown}")
            check(test.status() == f"重播中：{shown}", f"the replay of {name!r} is told as {test.status()!r}")
        else:
            test.browser.wait_until("document.getElementById('message').open", 10, f"a message for {shown}")
            text = test.browser.evaluate("document.querySelector('#message .texts').textContent")
            reason = "無法取得錄製檔（404 File not found）。"
            check(text == f"無法開啟「{shown}」。\n{reason}\n遊戲照原樣繼續進行。", f"{name!r} is told as {text!r}")
            warning = test.console_info(f"zelvora: {shown}: ", 10)
            check(warning["params"]["args"][0]["value"] == f"zelvora: {shown}: {reason}",
                  f"{name!r} is logged as {warning['params']['args'][0]['value']!r}")
            box = test.browser.evaluate("(b => [b.scrollWidth, b.clientWidth])(document.getElementById('message'))")
            check(box[0] <= box[1], f"the message box scrolls {box[0]} px in {box[1]} with {shown[:20]!r}")
        width = test.browser.evaluate("[document.documentElement.scrollWidth, document.documentElement.clientWidth]")
        check(width[0] <= width[1], f"the page is {width[0]} px wide in a window of {width[1]} with {shown[:20]!r}")
    print(f"ok: {len(cases)} names from outside shown escaped, long ones cut short or wrapped")


def test_link_abandoned(test):
    """A link whose server stalls is told as being fetched, and the user's
    New or Open abandons it, so that its recording arriving late replaces
    neither the live game New starts, with its presses, nor the file Open
    plays."""
    cases = [
        # what the user chooses, what the status line then says
        ("New", lambda: test.menu_command(0, 0), "就緒"),
        ("Open", lambda: test.open_file(os.path.join(test.fixtures, "window.zrec")), "重播中：window.zrec"),
    ]
    for name, choose, after in cases:
        held = test.hold()
        seen = len(test.browser.events)
        test.load("?replay=held/window.zrec")
        check(held.requested.wait(10), "the page did not ask for the link's recording")
        check(test.status() == "正在取得錄製檔：held/window.zrec", f"while the link loads the status line shows "
              f"{test.status()!r}")
        choose()
        test.browser.wait_until(f"document.getElementById('status').textContent === {json.dumps(after)}", 10,
                                f"the status line after {name}")
        left, top = test.canvas_origin()
        test.click(left + 250, top + 350)
        test.await_steps(1)
        held.released.set()
        check(held.sent.wait(10), "the held recording was not sent")
        test.await_steps(3)
        check(test.status() == after, f"after {name} the link's late recording left {test.status()!r}")
        check(not test.browser.evaluate("document.getElementById('message').open"),
              f"after {name} the abandoned link was told as a failure")
        if name == "New":
            recording = test.download_recording()
            check("move 250 350\npress 250 350 1\n" in recording, "the live game's recording lacks its press")
        problems = test.console_problems(since=seen)
        check(not problems, f"after {name} the console holds errors:\n  " + "\n  ".join(problems))
    print("ok: a stalled link is told, and New or Open abandons it for the game chosen")


def test_module_unloadable(test):
    """A module the page cannot load is told in the status line and a
    message, with the reason: the server's answer, or a file that is no
    module."""
    cases = [
        # folder, the module's bytes (None where the server has none), reason
        ("no-module", None, "404 File not found"),
        ("damaged-module", b"\x1f\x8b\x08\x00 no module", "遊戲檔無法讀取"),
    ]
    for folder, module, reason in cases:
        site = os.path.join(test.site, folder)
        os.mkdir(site)
        for name in os.listdir(test.site):
            if name.endswith((".html", ".js", ".png")):
                os.symlink(os.path.realpath(os.path.join(test.site, name)), os.path.join(site, name))
        if module is not None:
            with open(os.path.join(site, "zelvora.wasm.gz"), "wb") as file:
                file.write(module)
        test.navigate(f"{folder}/index.html")
        test.browser.wait_until("document.getElementById('message').open", 10, f"a message for {folder}")
        expected = f"無法載入遊戲（{reason}）。"
        text = test.browser.evaluate("document.querySelector('#message .texts').textContent")
        check(text == expected and test.status() == expected,
              f"{folder}: the message reads {text!r}, the status line {test.status()!r}")
    print(f"ok: {len(cases)} modules that cannot be loaded are told with the reason")


def test_menu_focus(test):
    """A menu has the keyboard's focus and the pointer only while it is
    open: a command run with the pointer or the keys gives the focus back to
    where it was, so that Enter or Space does not run it again, Tab out of a
    menu closes it, and moves over the view while a menu is open do not
    reach the game."""
    test.load()
    test.await_steps(1)
    left, top = test.canvas_origin()
    test.menu_command(0, 0)
    check(test.focused() == "the page", f"after New with the pointer the focus is on {test.focused()!r}")
    test.press_keys("Enter", "Space")

    test.browser.evaluate("document.querySelector('.menu-title').focus()")
    test.press_keys("Enter", "Tab")
    check(test.open_menu() == "檔案(F)" and test.status() == "開啟新遊戲",
          f"Enter and Tab on the File menu left {test.open_menu()!r} open, the status line at {test.status()!r}")
    test.mouse("mouseMoved", left + 500, top + 300)
    test.await_steps(1)
    test.press_keys("Enter")
    check(test.open_menu() is None and test.focused() == "檔案(F)",
          f"after New with the keys {test.open_menu()!r} is open and the focus is on {test.focused()!r}")

    test.press_keys("Enter", "Tab", "Tab", "Tab", "Tab")
    check(test.open_menu() is None and test.status() == "就緒" and test.focused() == "說明(H)",
          f"Tab out of the File menu left {test.open_menu()!r} open, the status line at {test.status()!r} "
          f"and the focus on {test.focused()!r}")

    test.await_steps(1)
    recording = test.download_recording()
    paints = recording.splitlines().count("paint")
    # Each New and the menu that closed with Tab: a menu closing over the
    # view paints it once.
    check(paints == 3, f"New run once with the pointer and once with the keys, and the menu closed with Tab, "
          f"were recorded as {paints} paints, not 3")
    check("move 500 300" not in recording, "a move over the view reached the game while a menu was open")

    # The arrows go through a menu's items, round from the last to the
    # first, and from menu to menu.
    items_of = "[...document.querySelectorAll('.menu-title.open + .menu-items .menu-item')].map((e) => e.textContent)"
    test.browser.evaluate("document.querySelector('.menu-title').focus()")
    test.press_keys("Enter", "ArrowDown")
    file_items = test.browser.evaluate(items_of)
    check(test.focused() == file_items[0], f"ArrowDown in the File menu went to {test.focused()!r}")
    test.press_keys("ArrowUp")
    check(test.focused() == file_items[-1], f"ArrowUp from its first item went to {test.focused()!r}")
    test.press_keys("ArrowRight")
    help_items = test.browser.evaluate(items_of)
    check(test.open_menu() == "說明(H)" and test.focused() == help_items[0],
          f"ArrowRight opened {test.open_menu()!r} with the focus on {test.focused()!r}")
    test.press_keys("ArrowLeft", "Escape")
    check(test.open_menu() is None and test.focused() == "檔案(F)",
          f"ArrowLeft and Escape left {test.open_menu()!r} open and the focus on {test.focused()!r}")
    print("ok: a menu gives the focus back as it closes, closes as the focus leaves it, takes the pointer, "
          "and the arrows go through it")


def test_links_elsewhere_refused(test):
    """A link plays a recording from the page's own server only: one on
    another server, or of another kind, is refused with its name, and the
    game goes on live."""
    links = ["http://localhost:1/x.zrec", "//localhost:1/x.zrec", "data:,step%0Astep%0A", "javascript:alert(1)",
             "file:///etc/passwd", f"blob:{test.origin}/x", "http://[bad"]
    for link in links:
        test.load("?replay=" + urllib.parse.quote(link, safe=""))
        test.browser.wait_until("document.getElementById('message').open", 10, f"a message for {link}")
        text = test.browser.evaluate("document.querySelector('#message .texts').textContent")
        check(text == f"無法開啟「{link}」。\n錄製檔不在本網頁的伺服器上。\n遊戲照原樣繼續進行。",
              f"{link}: the message reads {text!r}")
        test.await_steps(1)
    print(f"ok: {len(links)} links away from the page's server refused, and the game goes on")


def test_timing_parameter(test):
    """?timing=N logs the page's work after N ticks; any other count than a
    positive whole number is ignored with a warning."""
    for ticks in ("abc", "20.5", "0"):
        test.load(f"?timing={ticks}")
        test.console_info(f"zelvora: ?timing={ticks} is not a positive whole number", 10)
    test.load("?timing=3")
    test.console_info("zelvora timing {\"ticks\":3,", 10)
    print("ok: ?timing= takes a positive whole number of ticks only")


def png_pixels(data):
    """The width, height and rows (bytes, RGB or RGBA) of a PNG of 8-bit
    channels without interlacing, as chromium's screenshots are."""
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "the screenshot is no PNG")
    at, chunks = 8, {}
    idat = b""
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        if kind == b"IDAT":
            idat += body
        else:
            chunks[kind] = body
        at += 12 + length
    width, height = int.from_bytes(chunks[b"IHDR"][0:4], "big"), int.from_bytes(chunks[b"IHDR"][4:8], "big")
    depth, colour, interlace = chunks[b"IHDR"][8], chunks[b"IHDR"][9], chunks[b"IHDR"][12]
    check(depth == 8 and colour in (2, 6) and interlace == 0, "the screenshot's PNG is of a kind not read here")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = row[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                pa, pb, pc = abs(guess - left), abs(guess - up), abs(guess - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(row))
        previous = row
    return width, height, channels, rows


def test_zoomed(test):
    """On a screen of two device pixels to the CSS pixel, every frame pixel
    is a square of two by two, not smoothed into its neighbours."""
    test.browser.call("Emulation.setDeviceMetricsOverride", width=1000, height=800, deviceScaleFactor=2,
                      mobile=False)
    try:
        test.await_steps(2)
        left, top = test.canvas_origin()
        # A band across the sky, clouds and all: the whole canvas would take
        # the decoder here seconds.
        shot = test.browser.call("Page.captureScreenshot", format="png",
                                 clip={"x": left, "y": top + 100, "width": 800, "height": 40, "scale": 1})
        data = base64.b64decode(shot["data"])
        if test.shots:
            with open(os.path.join(test.shots, "page-zoomed-band.png"), "wb") as file:
                file.write(data)
        width, height, channels, rows = png_pixels(data)
        check((width, height) == (1600, 80), f"the zoomed band is {width}x{height}, not 1600x80")
        broken = 0
        for y in range(0, height, 2):
            for x in range(0, width, 2):
                square = {rows[y + dy][(x + dx) * channels:(x + dx) * channels + 3] for dy in (0, 1) for dx in (0, 1)}
                broken += len(square) > 1
        check(broken == 0, f"{broken} of {width * height // 4} frame pixels are not whole squares when zoomed")
        print("ok: zoomed to twice the size, every frame pixel is a square of four")
    finally:
        test.browser.call("Emulation.clearDeviceMetricsOverride")


def main():
    page_dir, simulator, fixtures = sys.argv[1:4]
    if not os.path.isfile(os.path.join(page_dir, "index.html")):
        print(f"FAIL: no page in {page_dir}: make web builds it", file=sys.stderr)
        return 1
    started = time.monotonic()
    test = PageTest(page_dir, simulator, fixtures)
    try:
        recording = test_live_page(test)
        test.shoot("page-live.png")
        test_bad_files(test, recording)
        test_about(test)
        test_window_recording(test)
        problems = test.console_problems()
        check(not problems, "the console holds errors:\n  " + "\n  ".join(problems))
        print("ok: no console error")
        test_missing_shared_recording(test)
        test_names_shown(test)
        test_link_abandoned(test)
        test_menu_focus(test)
        test_links_elsewhere_refused(test)
        test_timing_parameter(test)
        test_zoomed(test)
        test_module_unloadable(test)
    except (Failure, devtools.DevToolsError) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        test.shoot("page-failure.png")
        return 1
    finally:
        test.close()
    print(f"the page passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
