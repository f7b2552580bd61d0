#!/usr/bin/env python3
"""The Windows program under Wine, driven like a pupil with xdotool: a tube
and a bottle of water from the materials menu, the tube moved, the water
poured into it with the right button, then a second tube from the menu and
water poured into it by the keyboard (Tab to the bottle, Space to pick it
up, Enter to pour). The bench's picture when the window closes must be
labsim's for the same actions, pixel for pixel, and the program's log must
show the pouring sounds start and stop as labsim's do. The notebook's button
shows its window beside the lab window and hides it again, the lab window
staying as it was.

gui_test.py ORVENTILA_EXE LABSIM [SCREENSHOT_FOLDER]

Needs DISPLAY (an X server such as Xvfb, with no window manager), wine and
xdotool. With a screenshot folder, pictures of the window, the open menu,
the finished pour and the notebook beside the bench are written there
(ImageMagick's import).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

TUBE_MOVE = (150, 40)  # the tube's left move, bench pixels
# The keyboard's pour: Tab's order is the second tube, the bottle, the full
# first tube; Shift+Tab comes back to the bottle, and the second tube is the
# first place it would pour into.
KEYS = [("Tab", "tab"), ("Tab", "tab"), ("Tab", "tab"), ("shift+Tab", "tab shift"), ("space", "space"),
        ("Return", "enter")]
TIMEOUT = 90  # seconds for anything Wine does (its first start is slow)


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def png_pixels(path):
    """Width, height and RGB rows of an 8-bit RGB PNG without interlace."""
    with open(path, "rb") as f:
        data = f.read()
    pos, width, height, idat = 8, 0, 0, b""
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            if body[8] != 8 or body[9] != 2 or body[12] != 0:
                fail(f"{path}: not an 8-bit RGB PNG")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = 3 * width + 1
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        if line[0] != 0:
            fail(f"{path}: filtered rows are not expected")
        rows.append(line[1:])
    return width, height, rows


def run_labsim(labsim, folder):
    shot = os.path.join(folder, "labsim.png")
    script = "\n".join([
        "call CMTubeClick", "item #1",
        f"leftmove #1 {TUBE_MOVE[0]} {TUBE_MOVE[1]}",
        "call CMWaterClick", "item #2",
        "drag #2 #1", "wait 60000", "call CMTubeClick",
        *[f"key {k}" for _, k in KEYS], "wait 60000", f"snapshot {shot}", ""])
    out = subprocess.run([labsim], input=script, capture_output=True, text=True, check=True).stdout
    lines = [json.loads(line) for line in out.splitlines()]
    items = [line["item"] for line in lines if "item" in line]
    sounds = [line for line in lines if line.get("event") == "sound"]
    return items, sounds, shot


class Program:
    def __init__(self, exe, folder):
        self.log = os.path.join(folder, "program.log")
        self.shot = os.path.join(folder, "program.png")
        env = dict(os.environ)
        env.update({
            "ORVENTILA_LOG": "Z:" + self.log.replace("/", "\\"),
            "ORVENTILA_SNAPSHOT": "Z:" + self.shot.replace("/", "\\"),
        })
        self.started = time.monotonic()
        self.process = subprocess.Popen(["wine", exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def lines(self):
        try:
            with open(self.log, encoding="utf-8") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_for(self, test, what, after=0):
        """The first log line from index after on that passes test."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            lines = self.lines()
            for i in range(after, len(lines)):
                if test(lines[i]):
                    return i, lines[i]
            if self.process.poll() is not None:
                fail(f"the program ended while waiting for {what}: {self.process.stderr.read().decode(errors='replace')}")
            time.sleep(0.05)
        fail(f"no {what} within {TIMEOUT} s; the log:\n" + "\n".join(self.lines()))


def xdo(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True)


def screenshot(folder, name):
    if folder and shutil.which("import"):
        subprocess.run(["import", "-window", "root", os.path.join(folder, name)], check=True)


def drag(button, start, end):
    """A press at start, moves in 4-pixel steps to end, a release there."""
    xdo("mousemove", *start)
    time.sleep(0.1)
    xdo("mousedown", button)
    x, y = start
    steps = max(1, max(abs(end[0] - x), abs(end[1] - y)) // 4)
    for i in range(1, steps + 1):
        xdo("mousemove", x + (end[0] - x) * i // steps, y + (end[1] - y) * i // steps)
        time.sleep(0.02)
    time.sleep(0.2)
    xdo("mouseup", button)
    time.sleep(0.2)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    exe, labsim = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    if shots:
        os.makedirs(shots, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="orventila-wine-")
    items, sounds, expected = run_labsim(labsim, folder)

    # The autosave where Wine keeps the user's local application data: none
    # at the start, so that the bench is fresh.
    prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))
    user = os.environ.get("USER") or os.environ.get("LOGNAME") or "root"
    autosave = os.path.join(prefix, "drive_c", "users", user, "AppData", "Local", "Orventila", "autosave.orventila")
    if os.path.exists(autosave):
        os.remove(autosave)

    program = Program(exe, folder)
    try:
        check(program, items, sounds, expected, shots, autosave)
    finally:
        if program.process.poll() is None:
            program.process.kill()
    shutil.rmtree(folder, ignore_errors=True)


def check(program, items, sounds, expected, shots, autosave):
    tube, bottle = items
    _, line = program.wait_for(lambda l: l.startswith("window "), "window")
    print(f"window up after {time.monotonic() - program.started:.2f} s")
    cx, cy, bx, by, scale = map(int, line.split()[1:])

    def on_bench(x, y):
        return bx + x * scale + scale // 2, by + y * scale + scale // 2

    time.sleep(0.5)
    screenshot(shots, "win32-window.png")

    def choose(entry, picture=None):
        # The materials button, the second of the panel (34 pixels square at (1, 37)).
        seen = len(program.lines())
        xdo("mousemove", cx + 18 * scale, cy + 54 * scale)
        xdo("click", 1)
        _, line = program.wait_for(lambda l: l.startswith(f"entry {entry} "), f"menu entry {entry}", seen)
        left, top, right, bottom = map(int, line.split()[2:])
        xdo("mousemove", (left + right) // 2, (top + bottom) // 2)
        time.sleep(0.3)
        if picture:
            screenshot(shots, picture)
        xdo("click", 1)
        time.sleep(0.3)

    choose(0, "win32-menu.png")  # the tube
    centre = (tube["Left"] + tube["Width"] // 2, tube["Top"] + tube["Height"] // 2)
    drag(1, on_bench(*centre), on_bench(centre[0] + TUBE_MOVE[0], centre[1] + TUBE_MOVE[1]))
    choose(4)  # the water, after the separator
    seen = len(program.lines())
    source = (bottle["Left"] + bottle["Width"] // 2, bottle["Top"] + bottle["Height"] // 2)
    target = (centre[0] + TUBE_MOVE[0], centre[1] + TUBE_MOVE[1])
    drag(3, on_bench(*source), on_bench(*target))

    start, _ = program.wait_for(lambda l: l.startswith("sound "), "pouring sound", seen)
    time.sleep(0.4)
    screenshot(shots, "win32-pour.png")
    # The pour's last tick stops the sound and frees the last timer.
    program.wait_for(lambda l: l == "sound stop", "end of the sound", start + 1)
    program.wait_for(lambda l: l == "clock sleeps", "timers at rest", start + 1)

    # A pour by the keyboard into a second tube: the window has the keys since the drag.
    choose(0)
    poured = len(program.lines())
    for i, (key, _) in enumerate(KEYS):
        xdo("key", key)
        time.sleep(0.3)
        if i == 3:
            screenshot(shots, "win32-keys-focus.png")  # the focus mark on the bottle
        if i == 4:
            screenshot(shots, "win32-keys-target.png")  # picked up: the mark on the second tube
    start, _ = program.wait_for(lambda l: l.startswith("sound "), "pouring sound of the keys", poured)
    program.wait_for(lambda l: l == "sound stop", "end of the keys' sound", start + 1)
    program.wait_for(lambda l: l == "clock sleeps", "timers at rest after the keys", start + 1)
    heard = [l for l in program.lines()[seen:] if l.startswith("sound ")]
    wanted = [f"sound {s['file']} {s['flags']}" if s["file"] else "sound stop" for s in sounds]
    if heard != wanted:
        fail(f"sound calls {heard}, labsim's {wanted}")

    # The changed bench is kept (at most half a second after a change).
    deadline = time.monotonic() + 10
    while not os.path.exists(autosave) and time.monotonic() < deadline:
        time.sleep(0.1)
    if not os.path.exists(autosave):
        fail(f"no autosave at {autosave}")

    # The notebook beside the bench, from the panel's fourth button (at (1, 109)),
    # and hidden again: the lab window stays where it was, as large as it was.
    def notebook_button():
        seen = len(program.lines())
        xdo("mousemove", cx + 18 * scale, cy + 126 * scale)
        xdo("click", 1)
        return program.wait_for(lambda l: l.startswith("notebook "), "the notebook", seen)[1].split()

    shown = notebook_button()
    lab, book = list(map(int, shown[2:6])), list(map(int, shown[6:10]))
    if shown[1] != "shown" or book[1] != lab[1] or not (book[0] >= lab[2] or book[2] <= lab[0] or book[0] == 0):
        fail(f"the notebook is not beside the lab window: {shown}")
    time.sleep(1.5)
    screenshot(shots, "win32-notebook.png")
    hidden = notebook_button()
    if hidden[1] != "hidden" or list(map(int, hidden[2:6])) != lab:
        fail(f"the lab window moved or changed its size with the notebook: {shown} then {hidden}")

    # Alt+F4 closes the window; the picture is written then.
    xdo("mousemove", cx + 5, cy + 5 * scale)
    xdo("key", "alt+F4")
    program.wait_for(lambda l: l.startswith("snapshot "), "snapshot")
    try:
        program.process.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        program.process.kill()
        fail("the program did not end after its window closed")
    if "snapshot written" not in program.lines():
        fail("the snapshot could not be written")

    w1, h1, want = png_pixels(expected)
    w2, h2, got = png_pixels(program.shot)
    if (w1, h1) != (w2, h2):
        fail(f"the bench is {w2}x{h2}, labsim's {w1}x{h1}")
    wrong = sum(1 for y in range(h1) for x in range(w1) if want[y][3 * x:3 * x + 3] != got[y][3 * x:3 * x + 3])
    if wrong:
        shutil.copy(program.shot, os.path.join(shots or os.path.dirname(program.shot), "win32-bench-differs.png"))
        fail(f"{wrong} of {w1 * h1} pixels differ from labsim's")
    # Closing the window forgets the autosave, as the Qt program does.
    if os.path.exists(autosave):
        fail("the autosave outlived the closed window")
    print(f"ok: {w1}x{h1} bench pixels as labsim's, sounds {heard}")


if __name__ == "__main__":
    main()
