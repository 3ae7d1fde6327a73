#!/usr/bin/env python3
"""check.py OUT: what the ALSA guest's scenarios (guest.sh) left in OUT, checked and measured.

Prints each check as "ok: ..." or "FAIL: ...", and the figures; exits 1 when a check failed."""
import os
import re
import sys

OUT = sys.argv[1]
H = 768  # the guest's screen; the drags press in its middle
failures = 0


def read(name):
    try:
        with open(os.path.join(OUT, name), errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def check(ok, what, detail=""):
    global failures
    print(("ok: " if ok else "FAIL: ") + what + ("" if ok or not detail else ": " + detail))
    failures += 0 if ok else 1


def kind(m):
    return {0xE0: "B", 0xB0: "C", 0x90: "N", 0x80: "F"}.get(m[0] & 0xF0, "?")


def bend(m):
    return m[1] | (m[2] << 7)


def receiver(name):
    """[(delivered, source, bytes, read)] and the overruns a receiver reported: when the kernel
    put each message into its input pool and when it read it, in seconds."""
    messages, overruns = [], 0
    for line in read(name).splitlines():
        f = line.split()
        if len(f) == 2 and f[1] == "overrun":
            overruns += 1
        elif len(f) >= 4 and re.fullmatch(r"\d+", f[0]):
            messages.append((int(f[1]) / 1e9, f[2], bytes(int(b, 16) for b in f[3:]), int(f[0]) / 1e9))
    return messages, overruns


def raw_messages(name):
    """The messages in an `amidi -d` dump, with running status undone."""
    data = bytes.fromhex("".join(re.findall(r"[0-9A-Fa-f]{2}", read(name))))
    messages, status, i = [], None, 0
    while i < len(data):
        if data[i] & 0x80:
            status, i = data[i], i + 1
        if status is None or i + 2 > len(data):
            break
        messages.append(bytes([status]) + data[i:i + 2])
        i += 2
    return messages


def strokes_ok(kinds, count):
    return re.fullmatch(r"(BCN(BC)+F){%d}" % count, kinds) is not None


def drag_file(name):
    d = {}
    for line in read(name).splitlines():
        f = line.split()
        if f and f[0] in ("press", "release", "moves"):
            d[f[0]] = int(f[1])
        elif f and f[0] == "last":
            d["last"] = (int(f[1]), int(f[2]))
    return d


def dark_pixels(name, x0, y0, x1, y1):
    """How many pixels of an xwd screenshot (24 or 32 bits a pixel) are near black in a box."""
    data = open(os.path.join(OUT, name), "rb").read() if os.path.exists(os.path.join(OUT, name)) else b""
    if len(data) < 100:
        return 0
    f = [int.from_bytes(data[i:i + 4], "big") for i in range(0, 100, 4)]
    header_size, width, height, bits, line, ncolors = f[0], f[4], f[5], f[11], f[12], f[19]
    start, step = header_size + 12 * ncolors, bits // 8
    count = 0
    for y in range(max(0, y0), min(height, y1)):
        row = start + y * line
        for x in range(max(0, x0), min(width, x1)):
            p = data[row + x * step:row + x * step + 3]
            count += len(p) == 3 and max(p) < 64
    return count


def expected_bend(y):
    return int(max(-8192, min(8191, 8 * (H // 2 - y)))) + 8192


events = read("events.txt").splitlines()
steps = [e.split()[1] for e in events if e.startswith(("start ", "step "))]
print("ports of the guest's sequencer before the program (aconnect -l):")
print("".join("  " + l + "\n" for l in read("ports.txt").splitlines()), end="")
print("the program's connection at each step: " + " -> ".join(steps))
program = read("program.txt")
print("the program's console:")
print("".join("  " + l + "\n" for l in program.splitlines()), end="")

# 1. Ports and the gesture's bytes.
check(steps[:1] == ["16:0"], "port 1 at start is VirMIDI 0-0 (16:0)", " ".join(steps[:1]))
check(not any(e.startswith("step-failed") for e in events), "F2 reached every port asked for",
      "; ".join(e for e in events if e.startswith("step-failed")))
reader, overruns = receiver("reader.txt")
direct = [(t, m) for t, s, m, _ in reader if s != "14:0"]
through = [(t, m) for t, s, m, _ in reader if s == "14:0"]
read_at = {t: r for t, _, _, r in reader}
v0 = "".join(kind(m) for m in raw_messages("virmidi-0-0.txt"))
v1 = "".join(kind(m) for m in raw_messages("virmidi-0-1.txt"))
strokes_at = lambda port: sum(e == "stroke " + port for e in events)
check(strokes_ok(v0, strokes_at("16:0")), "VirMIDI 0-0 (port 1) got its %d strokes in order" % strokes_at("16:0"), v0)
check(strokes_ok(v1, strokes_at("17:0")), "VirMIDI 0-1 (port 2) got its %d strokes in order" % strokes_at("17:0"), v1)
check(strokes_ok("".join(kind(m) for _, m in through), strokes_at("14:0")),
      "Midi Through (port 0, reached by wrapping past the last port) passed its %d strokes on" % strokes_at("14:0"),
      "".join(kind(m) for _, m in through))
first = raw_messages("virmidi-0-0.txt")[:3]
check([m.hex() for m in first] == ["e00040", "b0013f", "903c64"],
      "the press's bytes at VirMIDI 0-0: bend centre, modulation 63 (the middle), note 60 velocity 100",
      " ".join(m.hex() for m in first))

# The reader's notes from the program itself: the stroke, the reading drag, the stopped drag.
notes, current = [], None
for t, m in direct:
    if kind(m) == "N":
        current = {"on": t, "messages": []}
        notes.append(current)
    if current is not None:
        current["messages"].append((t, m))
    if kind(m) == "F" and current is not None:
        current["off"] = t
        current = None
check(len(notes) == 3 and all("off" in n for n in notes), "the user client (128:0) got three notes, each ended",
      "%d note-ons, %d ended" % (len(notes), sum("off" in n for n in notes)))
if notes:
    check(strokes_ok("BC" + "".join(kind(m) for _, m in notes[0]["messages"]), 1),
          "the user client's stroke in order", "".join(kind(m) for _, m in notes[0]["messages"]))


def drag_figures(label, note, drag):
    bends = [m for _, m in note["messages"] if kind(m) == "B"]
    offs = [t for t, m in note["messages"] if kind(m) == "F"]
    delay = read_delay = None
    if "off" in note and "release" in drag:
        delay = (note["off"] - drag["release"] / 1e9) * 1000
        read_delay = (read_at[note["off"]] - drag["release"] / 1e9) * 1000
    want = expected_bend(drag["last"][1]) if "last" in drag else None
    print("figures, %s: %d moves; %d bends and %d note-off at the receiver; last bend %s (the last move's %s); "
          "note-off delivered %s ms after the release (read %s ms after it)" %
          (label, drag.get("moves", 0), len(bends), len(offs), bend(bends[-1]) if bends else None, want,
           "%.1f" % delay if delay is not None else "never", "%.1f" % read_delay if read_delay is not None else "-"))
    return bends, delay, want


# 2. The drag into a receiver that reads.
if len(notes) >= 2:
    bends, delay, want = drag_figures("1,000 moves/s for 8 s, receiver reading", notes[1], drag_file("drag-reading.txt"))
    check(delay is not None and 0 <= delay <= 50, "reading receiver: the note-off delivered within 50 ms of the release",
          "%s ms" % delay)
    check(bends and bend(bends[-1]) == want, "reading receiver: the final bend is the last move's",
          "%s, want %s" % (bend(bends[-1]) if bends else None, want))

# 3. The receiver that stopped reading.
if len(notes) >= 3:
    note = notes[2]
    drag = drag_file("drag-stopped.txt")
    stopped = [int(e.split()[1]) / 1e9 for e in events if e.startswith("stopped ")]
    continued = [int(e.split()[1]) / 1e9 for e in events if e.startswith("continued ")]
    label = "1,000 moves/s for 6 s, receiver stopped"
    if stopped and continued and "press" in drag and "release" in drag:
        label += " %.1f s into the drag until %.1f s after the release" % (
            stopped[0] - drag["press"] / 1e9, continued[0] - drag["release"] / 1e9)
    bends, delay, want = drag_figures(label, note, drag)
    check(bends and bend(bends[-1]) == want, "stopped receiver: the final bend arrives, the last bend before the note-off",
          "%s, want %s" % (bend(bends[-1]) if bends else None, want))
    stale = [m for t, m in note["messages"] if continued and read_at[t] > continued[0] and kind(m) == "B"]
    print("figures, stopped receiver: %d bends read after SIGCONT before the note-off (the last the final one); the "
          "note-off delivered %s s after SIGCONT; the reader's input overflowed %d times" %
          (len(stale), "%.2f" % (note["off"] - continued[0]) if continued and "off" in note else "?", overruns))
check("key-while-stopped answered" in events, "a key while the receiver is stopped is answered at once")
drawn = dark_pixels("while-stopped.xwd", 400, 170, 625, 600)
print("figures, stopped receiver: %d dark pixels where the drag drew after the canvas was cleared" % drawn)
check(drawn > 200, "the drag is drawn while the receiver is stopped (after Backspace cleared the canvas)",
      "%d dark pixels" % drawn)
ons = sum(kind(m) == "N" for _, m in direct)
offs = sum(kind(m) == "F" for _, m in direct)
check(ons == offs == 3, "the user client: exactly one note-on and one note-off a note", "%d on, %d off" % (ons, offs))

# 4. The receiver that left while its note sounded.
leaver, _ = receiver("leaver.txt")
check(sum(kind(m) == "N" for _, _, m, _ in leaver) == 1, "the leaving receiver got its note-on before it left")
sends = [l for l in program.splitlines() if "couldn't send message" in l]
gone = [l for l in sends if l.endswith("couldn't send message: the receiving port leaver:leaver 129:0 has gone")]
asleep = [l for l in sends if l.endswith("couldn't send message: the receiver is not reading, dropping what waits "
                                         "for it before the port change")]
check(len(gone) == 1, "one line when the receiver left", "; ".join(sends))
check(len(asleep) == 1, "one line when a port change gave up on a receiver that reads nothing", "; ".join(sends))
check(len(sends) == 2, "no other send failure", "; ".join(sends))
after_leave = [e.split()[1] for e in events if e.startswith("after-leave")]
check(after_leave and after_leave[0] not in ("129:0", ""), "F2 F2 after the receiver left reaches another port",
      " ".join(after_leave))

after_sleep = [e.split()[1:] for e in events if e.startswith("after-sleep")]
if after_sleep:
    print("figures, receiver stopped for good: F2 F2 moved the port to %s in %.1f s" %
          (after_sleep[0][0], int(after_sleep[0][1]) / 100))
check(after_sleep and after_sleep[0][0] != "130:0" and int(after_sleep[0][1]) <= 500,
      "F2 F2 away from a receiver stopped for good changes the port within 5 s", " ".join(sum(after_sleep, [])))
exits = [e.split() for e in events if e.startswith("exit")]
if exits:
    print("figures, Escape: the program ended %.1f s after the key" % (int(exits[0][2]) / 100))
check(exits and exits[0][1] == "0", "Escape ended the program with status 0",
      " ".join(sum(exits, [])) or "no exit")
sys.exit(1 if failures else 0)
