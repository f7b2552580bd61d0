#!/usr/bin/env python3
"""The installer under Wine, silently as a school's administrator would run
it on many computers: the program in Program Files, the Start menu entry,
experiment files opened by the program, the uninstaller listed; then the
uninstaller takes all of it away again.

installer_test.py SETUP_EXE    (WINEPREFIX names the Wine to install into)
"""
import os
import subprocess
import sys
import time

PREFIX = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))
KEY_TYPE = r"HKLM\Software\Classes\.orventila"
KEY_OPEN = r"HKLM\Software\Classes\Orventila.Experiment\shell\open\command"
KEY_UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orventila"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wine(*args):
    return subprocess.run(["wine", *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def gone(path, seconds=60):
    """Whether path is gone within the time: the uninstaller runs a copy of
    itself and returns at once."""
    deadline = time.monotonic() + seconds
    while os.path.exists(path) and time.monotonic() < deadline:
        time.sleep(0.2)
    return not os.path.exists(path)


def registry():
    """The machine's registry sections as Wine saves them once it has stopped:
    {key: text of its values}, keys as reg names them below HKLM."""
    subprocess.run(["wineserver", "--wait"], check=False)
    with open(os.path.join(PREFIX, "system.reg"), encoding="utf-8", errors="replace") as f:
        text = f.read()
    sections, key = {}, None
    for line in text.splitlines():
        if line.startswith("["):
            key = "HKLM\\" + line[1:line.index("]")].replace("\\\\", "\\")
            sections[key.lower()] = ""
        elif key is not None:
            sections[key.lower()] += line.replace("\\\\", "\\").replace('\\"', '"') + "\n"
    return sections


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    prefix = PREFIX
    folder = os.path.join(prefix, "drive_c", "Program Files", "Orventila")
    shortcut = os.path.join(prefix, "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                            "Ορβεντίλα.lnk")
    setup = "Z:" + os.path.abspath(sys.argv[1]).replace("/", "\\")

    if wine(setup, "/S").returncode != 0:
        fail("the installer failed")
    for path in (os.path.join(folder, "orventila.exe"), os.path.join(folder, "uninstall.exe"), shortcut):
        if not os.path.isfile(path):
            fail(f"{path} is missing after installing")
    with open(os.path.join(folder, "orventila.exe"), "rb") as f:
        if f.read(2) != b"MZ":
            fail("the installed program is not a Windows program")
    keys = registry()
    kind, command, listed = (keys.get(k.lower()) for k in (KEY_TYPE, KEY_OPEN, KEY_UNINSTALL))
    if kind is None or "Orventila.Experiment" not in kind:
        fail(f"experiment files are not registered: {kind}")
    if command is None or 'orventila.exe" "%1"' not in command:
        fail(f"experiment files do not open in the program: {command}")
    if listed is None or "uninstall.exe" not in listed:
        fail(f"the uninstaller is not listed: {listed}")

    wine(os.path.join(folder, "uninstall.exe").replace(prefix + "/drive_c", "C:").replace("/", "\\"), "/S")
    for path in (folder, os.path.join(folder, "orventila.exe"), shortcut):
        if not gone(path):
            fail(f"{path} is left after uninstalling")
    keys = registry()
    for key in (KEY_TYPE, KEY_OPEN, KEY_UNINSTALL):
        if key.lower() in keys:
            fail(f"{key} is left after uninstalling")
    print("ok: installed, registered and removed again")


if __name__ == "__main__":
    main()
