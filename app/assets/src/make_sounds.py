#!/usr/bin/env python3
"""Synthesises the terminal's alert sounds (new-order notifications and the
scan beep) as short mono WAV files. Run from the repository root:

    python3 app/assets/src/make_sounds.py app/assets/sounds

The output is deterministic, so the committed files can be regenerated and compared.
"""

import math
import struct
import sys
import wave
from pathlib import Path

RATE = 22050


def note(freq, ms, volume=0.6, harmonics=(1.0,), attack_ms=8, decay=4.0):
    """One tone: a few harmonics under a quick attack and an exponential fade."""
    n = int(RATE * ms / 1000)
    attack = max(1, int(RATE * attack_ms / 1000))
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, i / attack) * math.exp(-decay * i / n)
        s = sum(h * math.sin(2 * math.pi * freq * (k + 1) * t) for k, h in enumerate(harmonics))
        out.append(volume * env * s / sum(harmonics))
    return out


def rest(ms):
    return [0.0] * int(RATE * ms / 1000)


def glide(f0, f1, ms, volume=0.5):
    n = int(RATE * ms / 1000)
    out, phase = [], 0.0
    for i in range(n):
        f = f0 + (f1 - f0) * i / n
        phase += 2 * math.pi * f / RATE
        env = math.sin(math.pi * i / n)
        out.append(volume * env * math.sin(phase))
    return out


def seq(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


BELL = (1.0, 0.5, 0.25, 0.12)
SOFT = (1.0, 0.2)
SQUARE = (1.0, 0.0, 0.33, 0.0, 0.2)

SOUNDS = {
    # two bright rising chimes
    "order_notification_apple": seq(note(1318.5, 180, harmonics=BELL), note(1760.0, 320, harmonics=BELL)),
    # three quick even pops
    "order_notification_android": seq(note(880, 90, harmonics=SOFT), rest(40), note(1108.7, 90, harmonics=SOFT),
                                      rest(40), note(1318.5, 220, harmonics=SOFT)),
    # a crowing call: a rising and falling glide
    "order_notification_petuh": seq(glide(500, 900, 180), glide(900, 1200, 220), glide(1200, 700, 380)),
    # a small bell rung twice
    "order_notification_bell": seq(note(2093.0, 260, harmonics=BELL, decay=5), note(2093.0, 420, harmonics=BELL, decay=5)),
    # a cheerful up-down greeting
    "order_notification_hello": seq(note(784, 140), note(988, 140), note(1175, 140), note(988, 260)),
    # the airport's announcement chime: three descending tones
    "order_notification_airport": seq(note(1046.5, 300, harmonics=BELL, decay=2.5), note(830.6, 300, harmonics=BELL, decay=2.5),
                                      note(659.3, 500, harmonics=BELL, decay=2.5)),
    # one quiet, soft tone
    "order_notification_light": note(987.8, 420, volume=0.35, harmonics=SOFT, attack_ms=30, decay=3),
    # a square-wave jingle
    "order_notification_mario": seq(note(1318.5, 100, harmonics=SQUARE, decay=1.5), rest(30),
                                    note(1318.5, 100, harmonics=SQUARE, decay=1.5), rest(80),
                                    note(1318.5, 100, harmonics=SQUARE, decay=1.5), rest(60),
                                    note(1046.5, 100, harmonics=SQUARE, decay=1.5), note(1318.5, 140, harmonics=SQUARE, decay=1.5),
                                    rest(40), note(1568.0, 260, harmonics=SQUARE, decay=1.5)),
    # a major arpeggio
    "order_notification_positive": seq(note(523.3, 110), note(659.3, 110), note(784.0, 110), note(1046.5, 300)),
    # a plain double beep
    "order_notification_system": seq(note(1000, 120, harmonics=SOFT, decay=1), rest(70), note(1000, 120, harmonics=SOFT, decay=1)),
    # the scanner's short high beep
    "scan_beep": note(2700, 90, volume=0.5, harmonics=SOFT, attack_ms=3, decay=1.5),
}


def write(path, samples):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples)
        w.writeframes(frames)


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "app/assets/sounds")
    out.mkdir(parents=True, exist_ok=True)
    for name, samples in SOUNDS.items():
        write(out / (name + ".wav"), samples)


if __name__ == "__main__":
    main()
