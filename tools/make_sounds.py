#!/usr/bin/env python3
"""Writes the game's sounds: assets/sounds/*.wav, 16-bit mono PCM at 22050 Hz.

Every sound is synthesised here from sine tones, sweeps and a seeded noise, with the standard
library only, so the output is the same bytes on every run and every machine. The browser
downloads the whole set, so the clips are short: the one music loop (2.56 s; each level plays it at
its own pitch, which gives it a different key and tempo) and a handful of effects well under a
second. The script prints each file's size and the total.

    tools/make_sounds.py          # from anywhere; the output is committed
"""
import math
import os
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")

# Equal-tempered note frequencies by name, A4 = 440 Hz.
NOTE_INDEX = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def note(name):
    """'C5', 'F#4', 'Bb3' -> Hz."""
    letter, rest = name[0], name[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    semitones = NOTE_INDEX[letter] + shift + (int(rest) - 4) * 12
    return 440.0 * 2.0 ** (semitones / 12.0)


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def mix(into, sound, at=0.0, gain=1.0):
    """Adds `sound` into `into` from `at` seconds on, growing it as needed."""
    start = int(round(at * RATE))
    if len(into) < start + len(sound):
        into.extend([0.0] * (start + len(sound) - len(into)))
    for i, s in enumerate(sound):
        into[start + i] += s * gain
    return into


def envelope(n, attack, release, curve=1.0):
    """A linear attack then an exponential-ish fall to zero over `n` samples."""
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    out = []
    for i in range(n):
        if i < a:
            e = i / a
        else:
            e = max(0.0, 1.0 - (i - a) / max(1, n - a)) ** curve
        if i > n - r:
            e *= (n - i) / r
        out.append(e)
    return out


def tone(freq, seconds, attack=0.005, release=0.02, curve=1.5, harmonics=((1, 1.0),), freq_end=None):
    """A tone with a few harmonics; with freq_end, a sweep from freq to freq_end."""
    n = int(round(seconds * RATE))
    env = envelope(n, attack, release, curve)
    out = []
    phase = 0.0
    for i in range(n):
        f = freq if freq_end is None else freq + (freq_end - freq) * i / n
        phase += 2.0 * math.pi * f / RATE
        s = sum(amp * math.sin(phase * k) for k, amp in harmonics)
        out.append(s * env[i])
    return out


def noise(seconds, seed, attack=0.005, curve=2.0, smooth=0.0):
    """Seeded white noise, low-passed by `smooth` (0..1), under an envelope."""
    n = int(round(seconds * RATE))
    env = envelope(n, attack, 0.02, curve)
    state = seed & 0xFFFFFFFF or 1
    out, last = [], 0.0
    for i in range(n):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        white = state / 2147483648.0 - 1.0
        last = last * smooth + white * (1.0 - smooth)
        out.append(last * env[i])
    return out


BELL = ((1, 1.0), (2, 0.35), (3, 0.12))
SOFT = ((1, 1.0), (2, 0.15))
PLUCK = ((1, 1.0), (2, 0.4), (3, 0.2), (4, 0.1))


def arpeggio(notes, step, length, harmonics=BELL, gain=1.0):
    out = []
    for i, name in enumerate(notes):
        mix(out, tone(note(name), length, harmonics=harmonics), i * step, gain)
    return out


def sounds():
    s = {}
    # The gifts: a rising bright chime for the right one, a falling sour pair for the wrong one.
    s["gift_right"] = arpeggio(["E5", "G#5", "B5", "E6"], 0.05, 0.22)
    wrong = tone(note("E4"), 0.32, harmonics=PLUCK, freq_end=note("C4"))
    s["gift_wrong"] = mix(wrong, tone(note("F4"), 0.32, harmonics=PLUCK, freq_end=note("C#4")), 0.0, 0.8)
    # A diamond: a short high sparkle.
    s["diamond"] = arpeggio(["B6", "E7"], 0.04, 0.12, harmonics=SOFT)
    # The pool: a burst of soft noise with a falling bubble, and a low gulp for each drain.
    splash = noise(0.45, 7, attack=0.003, curve=2.5, smooth=0.55)
    s["splash"] = mix(splash, tone(600, 0.2, harmonics=SOFT, freq_end=250), 0.02, 0.5)
    s["drain"] = tone(320, 0.18, attack=0.01, harmonics=SOFT, freq_end=140)
    # The floor button: a dull click.
    s["floor_button"] = mix(tone(180, 0.1, attack=0.001, curve=3.0, harmonics=PLUCK), noise(0.03, 3, 0.001), 0.0, 0.4)
    # Stairs rising: a quick stepped scale.
    s["stairs"] = arpeggio(["C4", "E4", "G4", "C5", "E5"], 0.07, 0.12, harmonics=PLUCK)
    # Joining hands and parting: a warm fifth upwards, a soft third downwards.
    s["join"] = arpeggio(["G4", "D5"], 0.08, 0.25, harmonics=SOFT)
    s["part"] = arpeggio(["E5", "C5"], 0.1, 0.24, harmonics=SOFT)
    # The pit: a long falling whistle ending in a thud.
    pit = tone(900, 0.4, attack=0.01, curve=0.6, harmonics=SOFT, freq_end=150)
    s["pit"] = mix(pit, tone(70, 0.12, attack=0.002, curve=3.0, harmonics=PLUCK), 0.36, 0.9)
    # The endings: a wedding's bright major fanfare, a dance's lively figure, a parting's minor fall.
    s["ending_wedding"] = arpeggio(["C5", "E5", "G5", "C6", "G5", "C6"], 0.09, 0.28)
    s["ending_dance"] = arpeggio(["G4", "B4", "D5", "G5", "D5", "B4", "G5"], 0.075, 0.2, harmonics=PLUCK)
    s["ending_parting"] = arpeggio(["A4", "E4", "C4", "A3"], 0.15, 0.3, harmonics=SOFT)
    # The buttons of the pages: a tiny tick.
    s["ui_click"] = tone(note("A5"), 0.06, attack=0.001, curve=3.0, harmonics=SOFT)
    s["music"] = music()
    return s


def music():
    """Eight beats at 187.5 a minute, I-vi-IV-V in C, a plucked arpeggio over a soft bass. A seamless
    loop: it is exactly the eight beats long, and what rings on past the end (the last note's tail)
    is folded back onto the start, where the loop's next round plays it."""
    beat = 0.32
    chords = [("C3", ["C5", "E5", "G5"]), ("A2", ["A4", "C5", "E5"]), ("F2", ["F4", "A4", "C5"]),
              ("G2", ["G4", "B4", "D5"])]
    out = silence(8 * beat)
    for bar, (bass, upper) in enumerate(chords):
        at = bar * 2 * beat
        mix(out, tone(note(bass), 2 * beat, attack=0.03, release=0.08, curve=1.0, harmonics=SOFT), at, 0.8)
        for i, name in enumerate(upper + [upper[1]]):
            mix(out, tone(note(name), 0.3, harmonics=PLUCK), at + i * beat / 2, 0.45)
    n = int(round(8 * beat * RATE))
    for i in range(n, len(out)):
        out[i - n] += out[i]
    return out[:n]


def write(name, samples, peak):
    """Scales to `peak` of full scale and writes NAME.wav."""
    top = max(abs(x) for x in samples) or 1.0
    frames = b"".join(struct.pack("<h", int(round(x / top * peak * 32767))) for x in samples)
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    return os.path.getsize(path)


def main():
    os.makedirs(OUT, exist_ok=True)
    total = 0
    for name, samples in sounds().items():
        size = write(name, samples, 0.5 if name == "music" else 0.8)
        total += size
        print(f"{name + '.wav':22} {size:7d} bytes  {len(samples) / RATE:.2f} s")
    print(f"{'total':22} {total:7d} bytes")


if __name__ == "__main__":
    main()
