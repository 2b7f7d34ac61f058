#!/usr/bin/env python3
"""Writes the game's sounds: assets/sounds/, Ogg Vorbis, mono. The effects are one file, the sheet
(sheet.ogg at 22050 Hz, each clip's place in sheet.json); each level mood's music is a file of its
own (music_NAME.ogg at 16000 Hz).

Every sound is synthesised here from sine tones, sweeps and a seeded noise, with the standard
library only, so the samples are the same on every run and every machine; oggenc (Debian's
vorbis-tools, needed only to remake the sounds) compresses them with a fixed stream serial, so the
same libvorbis writes the same bytes. The browser downloads the whole set, so the music is
compressed harder than the effects.

Each level mood (garden, park, city, beach, snow) has its own music of at least 30 s in a few
sections, a seamless loop. Everything is mixed for a phone's small speaker: nothing leans on the
bass it cannot play (the low parts sit above 130 Hz with harmonics that carry their pitch, and a
high-pass clears what is left below), and every sound is brought to its own loudness (LUFS, measured
here as ffmpeg's ebur128 measures a clip played in a loop) so the rewards that matter most are heard
best and the music sits a few LU under the effects. The script prints each file's loudness, length
and size, and the total.

    tools/make_sounds.py          # from anywhere; the output is committed
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
# The music is made and stored at a lower rate: 8 kHz of bandwidth is more than a phone's speaker
# plays, and it is most of the download.
MUSIC_RATE = 16000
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


_TONES = {}


def tone(freq, seconds, attack=0.005, release=0.02, curve=1.5, harmonics=((1, 1.0),), freq_end=None):
    """A tone with a few harmonics; with freq_end, a sweep from freq to freq_end. Kept by its
    arguments: the music plays the same notes again and again."""
    key = (freq, seconds, attack, release, curve, harmonics, freq_end)
    if key in _TONES:
        return _TONES[key]
    n = int(round(seconds * RATE))
    env = envelope(n, attack, release, curve)
    out = []
    phase = 0.0
    nyquist = RATE / 2.0 - 500.0
    for i in range(n):
        f = freq if freq_end is None else freq + (freq_end - freq) * i / n
        phase += 2.0 * math.pi * f / RATE
        s = sum(amp * math.sin(phase * k) for k, amp in harmonics if f * k < nyquist)
        out.append(s * env[i])
    _TONES[key] = out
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


def highpass(samples, cutoff, q=0.707):
    """A second-order high-pass (the cookbook biquad): what a phone's speaker cannot play anyway."""
    return biquad(samples, *_highpass_coefficients(cutoff, q))


def _highpass_coefficients(cutoff, q):
    w0 = 2.0 * math.pi * cutoff / RATE
    alpha = math.sin(w0) / (2.0 * q)
    c = math.cos(w0)
    a0 = 1.0 + alpha
    return ((1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0)


def biquad(samples, b0, b1, b2, a1, a2):
    out = []
    x1 = x2 = y1 = y2 = 0.0
    for x in samples:
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


# --- loudness ---------------------------------------------------------------------------------


def _k_weighting():
    """The two filters of ITU-R BS.1770's K-weighting at RATE: a high shelf of +4 dB above about
    1.7 kHz and a high-pass at 38 Hz (the analogue prototypes, made digital for this rate)."""
    gain, q, fc = 3.99984385397, 0.7071752369554193, 1681.9744509555319
    a = 10.0 ** (gain / 40.0)
    w0 = 2.0 * math.pi * fc / RATE
    alpha = math.sin(w0) / (2.0 * q)
    c = math.cos(w0)
    sa = 2.0 * math.sqrt(a) * alpha
    a0 = (a + 1) - (a - 1) * c + sa
    shelf = (a * ((a + 1) + (a - 1) * c + sa) / a0, -2 * a * ((a - 1) + (a + 1) * c) / a0,
             a * ((a + 1) + (a - 1) * c - sa) / a0, 2 * ((a - 1) - (a + 1) * c) / a0,
             ((a + 1) - (a - 1) * c - sa) / a0)
    return shelf, _highpass_coefficients(38.13547087613982, 0.5003270373253953)


def loudness(samples):
    """LUFS of a clip while it sounds: the K-weighted mean square over the clip played in a loop
    (the second round is measured, so the filters have settled), as ffmpeg's ebur128 gives for the
    clip looped."""
    shelf, hp = _k_weighting()
    looped = biquad(biquad(samples + samples, *shelf), *hp)[len(samples):]
    power = sum(x * x for x in looped) / max(1, len(looped))
    return -0.691 + 10.0 * math.log10(power) if power > 0 else -70.0


# --- instruments ------------------------------------------------------------------------------

BELL = ((1, 1.0), (2, 0.35), (3, 0.12))
SOFT = ((1, 1.0), (2, 0.15))
PLUCK = ((1, 1.0), (2, 0.4), (3, 0.2), (4, 0.1))
# A low voice a small speaker still places: weak fundamental, strong harmonics above it.
LOW = ((1, 0.6), (2, 1.0), (3, 0.55), (4, 0.3), (5, 0.15))
FLUTE = ((1, 1.0), (2, 0.25), (3, 0.08))
EPIANO = ((1, 1.0), (2, 0.5), (3, 0.1), (7, 0.05))
MARIMBA = ((1, 1.0), (4, 0.25), (10, 0.04))
CELESTA = ((1, 1.0), (2, 0.2), (4, 0.15), (6, 0.05))
# Inharmonic partials for the ticks (relative to a high fundamental): metal, and a sleigh bell.
TICK = ((1, 1.0), (1.27, 0.6))
JINGLE = ((1, 1.0), (1.19, 0.7), (1.41, 0.5))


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
    # A diamond, the most frequent pick-up: a short soft sparkle, rounder than the gifts.
    s["diamond"] = arpeggio(["E6", "B6"], 0.04, 0.12, harmonics=SOFT)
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
    s["pit"] = mix(pit, tone(140, 0.12, attack=0.002, curve=3.0, harmonics=LOW), 0.36, 0.9)
    # The endings: a wedding's bright major fanfare, a dance's lively figure, a parting's minor fall.
    s["ending_wedding"] = arpeggio(["C5", "E5", "G5", "C6", "G5", "C6"], 0.09, 0.28)
    s["ending_dance"] = arpeggio(["G4", "B4", "D5", "G5", "D5", "B4", "G5"], 0.075, 0.2, harmonics=PLUCK)
    s["ending_parting"] = arpeggio(["A4", "E4", "C4", "A3"], 0.15, 0.3, harmonics=SOFT)
    # The buttons of the pages: a tiny tick; the speaker button: two ticks upwards, the sound back.
    s["ui_click"] = tone(note("A5"), 0.06, attack=0.001, curve=3.0, harmonics=SOFT)
    s["ui_toggle"] = arpeggio(["A5", "E6"], 0.05, 0.06, harmonics=SOFT)
    # The first tap sets the couple walking: a quick upward swish and a step of two notes.
    start = tone(350, 0.16, attack=0.02, curve=1.2, harmonics=SOFT, freq_end=900)
    s["start"] = mix(mix(start, tone(note("C5"), 0.14, harmonics=PLUCK), 0.1, 0.8), tone(note("G5"), 0.2, harmonics=PLUCK), 0.18, 0.8)
    # A level starts: a short bright call, three quick notes and a held one.
    s["level_start"] = mix(arpeggio(["G4", "C5", "E5"], 0.07, 0.16, harmonics=PLUCK), tone(note("G5"), 0.5, curve=1.2, harmonics=BELL), 0.21, 1.0)
    # The end page comes up: a glittering reveal over a soft chord.
    reveal = arpeggio(["C6", "E6", "G6", "C7"], 0.06, 0.3, harmonics=CELESTA, gain=0.7)
    for name in ("C5", "E5", "G5"):
        mix(reveal, tone(note(name), 0.8, attack=0.08, curve=1.5, harmonics=SOFT), 0.0, 0.3)
    s["page_end"] = reveal
    # The retry page comes up: an encouraging "once more", not a second sad sound after the pit.
    s["page_retry"] = arpeggio(["G4", "C5", "D5"], 0.11, 0.26, harmonics=FLUTE)
    # The outfits change with the love stage: a rising sparkle of a flourish, or a short sigh down.
    flourish = arpeggio(["C5", "D5", "E5", "G5", "A5", "C6", "D6", "E6", "G6"], 0.028, 0.25, harmonics=CELESTA, gain=0.7)
    s["stage_up"] = mix(flourish, noise(0.5, 11, attack=0.15, curve=1.5, smooth=0.0), 0.05, 0.06)
    s["stage_down"] = arpeggio(["E5", "C5", "A4"], 0.09, 0.28, harmonics=SOFT)
    return s


# How loud each sound is in the game (LUFS while it sounds): around -16, the rewards that matter
# most the loudest, the frequent small ones softer, the music seven LU under the effects.
LOUDNESS = {
    "gift_right": -13.0, "ending_wedding": -13.5, "stage_up": -14.0, "ending_dance": -14.5,
    "level_start": -15.0, "join": -15.0, "pit": -15.0, "ending_parting": -15.5, "page_end": -15.5,
    "stairs": -16.0, "gift_wrong": -16.0, "splash": -16.5, "start": -16.0, "stage_down": -16.5,
    "part": -17.0, "page_retry": -17.0, "floor_button": -17.5, "diamond": -18.0, "drain": -18.5,
    "ui_click": -18.5, "ui_toggle": -18.5,
}
MUSIC_LOUDNESS = -23.0


# --- music ------------------------------------------------------------------------------------

SCALES = {"major": [0, 2, 4, 5, 7, 9, 11], "minor": [0, 2, 3, 5, 7, 8, 10]}


class Rng:
    """The same numbers on every machine (Python's own generator is not promised to stay)."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0

    def pick(self, items):
        return items[int(self.next() * len(items)) % len(items)]


def midi(name):
    return int(round(69 + 12 * math.log2(note(name) / 440.0)))


def hz(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


def chord_tones(root, quality):
    """MIDI notes of a chord on `root` (a note name with octave): '' major, 'm' minor, '7', 'm7',
    'maj7'."""
    r = midi(root)
    shape = {"": [0, 4, 7], "m": [0, 3, 7], "7": [0, 4, 7, 10], "m7": [0, 3, 7, 10], "maj7": [0, 4, 7, 11],
             "sus": [0, 5, 7], "add9": [0, 4, 7, 14]}[quality]
    return [r + x for x in shape]


def parse_chord(text):
    """'Am7' -> ('A', 'm7'); 'F#' -> ('F#', '')."""
    root = text[0] + (text[1] if len(text) > 1 and text[1] in "#b" else "")
    return root, text[len(root):]


def melody_bar(rng, chord, scale_notes, last, rhythm, beat):
    """One bar of tune: the onsets of `rhythm` (beats), each a step or two from the last note,
    landing on a chord tone on the strong beats."""
    notes = []
    for i, (at, length) in enumerate(rhythm):
        strong = at == int(at) and int(at) % 2 == 0
        pool = [m for m in scale_notes if abs(m - last) <= 4 and m != last] or scale_notes
        if strong:
            pool = [m for m in pool if m % 12 in [c % 12 for c in chord]] or pool
        m = rng.pick(pool)
        notes.append((at * beat, m, length * beat))
        last = m
    return notes, last


class Mood:
    def __init__(self, name, key, mode, bpm, meter, sections, form, lead, comp, seed, swing=0.0):
        self.name, self.key, self.mode, self.bpm, self.meter = name, key, mode, bpm, meter
        self.sections, self.form, self.lead, self.comp, self.seed = sections, form, lead, comp, seed
        self.swing = swing


# Each section is a bar per chord and a rhythm of the tune per bar (beats from the bar's start,
# length in beats); the form strings sections into the whole loop.
R_EVEN = [(0, 1), (1, 1), (2, 1.5), (3.5, 0.5)]
R_DOTTED = [(0, 1.5), (1.5, 0.5), (2, 1), (3, 1)]
R_LONG = [(0, 2), (2, 1), (3, 1)]
R_BUSY = [(0, 0.5), (0.5, 0.5), (1, 1), (2, 0.5), (2.5, 0.5), (3, 1)]
R_END = [(0, 1), (1, 1), (2, 2)]
R_WALTZ = [(0, 2), (2, 1)]
R_WALTZ2 = [(0, 1), (1, 1), (2, 1)]
R_WALTZ_END = [(0, 3)]

MOODS = [
    # The garden: a sunny C major, plucked and bright, at an easy walking pace.
    Mood("garden", "C", "major", 124, 4, {
        "A": (["C", "Am", "F", "G"], [R_EVEN, R_DOTTED, R_EVEN, R_END]),
        "B": (["F", "G", "Em", "Am"], [R_BUSY, R_EVEN, R_BUSY, R_LONG]),
        "C": (["Dm", "G", "C", "C"], [R_DOTTED, R_EVEN, R_DOTTED, R_END]),
    }, "ABAC", BELL, "arp", 21),
    # The riverside park in the morning: G major, a soft flute over gently rolling chords.
    Mood("park", "G", "major", 112, 4, {
        "A": (["G", "Em", "C", "D"], [R_LONG, R_DOTTED, R_LONG, R_END]),
        "B": (["C", "D", "Bm", "Em"], [R_EVEN, R_DOTTED, R_EVEN, R_LONG]),
        "C": (["Am", "D", "G", "G"], [R_DOTTED, R_EVEN, R_LONG, R_END]),
    }, "ABAC", FLUTE, "roll", 37),
    # The city street at dusk: A minor sevenths on an electric piano, a little swing, soft hats.
    Mood("city", "A", "minor", 96, 4, {
        "A": (["Am7", "Dm7", "G7", "Cmaj7"], [R_DOTTED, R_EVEN, R_DOTTED, R_END]),
        "B": (["Fmaj7", "Em7", "Dm7", "E7"], [R_EVEN, R_BUSY, R_EVEN, R_LONG]),
        "C": (["Am7", "Dm7", "E7", "Am7"], [R_BUSY, R_DOTTED, R_EVEN, R_END]),
    }, "ABC", EPIANO, "offbeat", 53, swing=0.08),
    # The beach at sunset: F major on a marimba over a lazy strum.
    Mood("beach", "F", "major", 94, 4, {
        "A": (["F", "Dm", "Bb", "C"], [R_DOTTED, R_EVEN, R_DOTTED, R_END]),
        "B": (["Bb", "C", "Am", "Dm"], [R_BUSY, R_EVEN, R_BUSY, R_LONG]),
        "C": (["Gm", "C", "F", "F"], [R_EVEN, R_DOTTED, R_EVEN, R_END]),
    }, "ABC", MARIMBA, "strum", 71),
    # The snowy village in the evening: a D major waltz on a celesta, sleigh-bell shimmer.
    Mood("snow", "D", "major", 138, 3, {
        "A": (["D", "Bm", "G", "A", "D", "Bm", "Em", "A"],
              [R_WALTZ, R_WALTZ2, R_WALTZ, R_WALTZ_END] * 2),
        "B": (["G", "A", "F#m", "Bm", "G", "A", "D", "D"],
              [R_WALTZ2, R_WALTZ, R_WALTZ2, R_WALTZ_END] * 2),
    }, "ABA", CELESTA, "waltz", 89),
]


def chord_notes(text):
    """The chord's root in octave 3 and its tones around middle C."""
    root, quality = parse_chord(text)
    tones = chord_tones(root + "4", quality)
    low = midi(root + "3")
    # Voiced between G3 and G4 or so, so each chord moves little from the last.
    voiced = sorted(t - 12 if t > midi("A4") else t for t in tones)
    return low, voiced


def compose(mood):
    beat = 60.0 / mood.bpm
    bar = beat * mood.meter
    rng = Rng(mood.seed)
    tonic = midi(mood.key + "5")
    scale = [tonic + o + x for o in (-12, 0, 12) for x in SCALES[mood.mode]]
    scale = [m for m in scale if midi("A4") <= m <= midi("E6")]
    bars = [(name, i) for name in mood.form for i in range(len(mood.sections[name][0]))]
    total = len(bars) * bar
    out = silence(total)
    last = tonic + 4 if mood.mode == "major" else tonic + 3
    tunes = {}  # each section's tune, made once and played again (with a new last bar) when it repeats
    for n, (name, i) in enumerate(bars):
        at = n * bar
        chords, rhythms = mood.sections[name]
        low, voiced = chord_notes(chords[i])
        chord_all = [t + 12 for t in voiced] + voiced
        # The tune.
        repeat = (name, i) in tunes and not (i == len(chords) - 1 and mood.form[:n // len(chords) + 1].count(name) > 1)
        if repeat:
            notes = tunes[(name, i)]
        else:
            notes, last = melody_bar(rng, chord_all, scale, last, rhythms[i], beat)
            if i == len(chords) - 1:
                # Phrases end on a tone of their chord.
                t, m, length = notes[-1]
                notes[-1] = (t, min((c for c in chord_all if midi("A4") <= c <= midi("E6")), key=lambda c: abs(c - m)), length)
                last = notes[-1][1]
            tunes.setdefault((name, i), notes)
        for t, m, length in notes:
            swing = mood.swing * beat if (t / beat) % 1.0 > 0.4 else 0.0
            mix(out, tone(hz(m), length + 0.12, attack=0.012, release=0.05, curve=1.3, harmonics=mood.lead), at + t + swing, 0.55)
        # The accompaniment.
        comp_chord(out, mood, at, beat, bar, voiced)
        # The low part: the root, and the fifth on the bar's middle, above what a phone drops.
        for b in range(0, mood.meter, 2 if mood.meter == 4 else 3):
            m = low if b == 0 else low + 7
            mix(out, tone(hz(m), beat * (1.8 if mood.meter == 4 else 2.6), attack=0.01, release=0.06, curve=1.4, harmonics=LOW), at + b * beat, 0.32)
        percussion(out, mood, at, beat)
    # What rings on past the end is folded back onto the start, where the loop's next round plays it.
    n = int(round(total * RATE))
    for i in range(n, len(out)):
        out[i - n] += out[i]
    return highpass(out[:n] + out[:n], 150.0)[n:]


def comp_chord(out, mood, at, beat, bar, voiced):
    """The chords under the tune, in the mood's manner."""
    kind = mood.comp
    if kind == "arp":
        for k in range(8):
            m = voiced[[0, 1, 2, 1][k % 4]] + (12 if k >= 4 else 0)
            mix(out, tone(hz(m), 0.32, harmonics=PLUCK), at + k * beat / 2, 0.22)
    elif kind == "roll":
        for k, m in enumerate(voiced + [voiced[0] + 12]):
            mix(out, tone(hz(m), bar - k * beat * 0.25, attack=0.04, release=0.15, curve=1.2, harmonics=SOFT), at + k * beat * 0.25, 0.14)
            mix(out, tone(hz(m), beat * 1.5, attack=0.03, release=0.1, curve=1.3, harmonics=SOFT), at + 2 * beat + k * beat * 0.25, 0.1)
    elif kind == "offbeat":
        for b in range(mood.meter):
            for m in voiced:
                mix(out, tone(hz(m), beat * 0.45, attack=0.006, release=0.04, curve=1.6, harmonics=EPIANO), at + (b + 0.5) * beat + mood.swing * beat, 0.09)
    elif kind == "strum":
        for b, length in ((0, 1.5), (1.5, 1.0), (2.5, 1.5)):
            for k, m in enumerate(voiced + [voiced[0] + 12]):
                mix(out, tone(hz(m), beat * length, attack=0.004, curve=2.0, harmonics=PLUCK), at + b * beat + k * 0.018, 0.09)
    elif kind == "waltz":
        for b in (1, 2):
            for m in voiced:
                mix(out, tone(hz(m + 12), beat * 0.8, attack=0.01, curve=1.8, harmonics=SOFT), at + b * beat, 0.08)


def percussion(out, mood, at, beat):
    """Light ticks a small speaker plays well, made of tones (noise would cost the download more): a
    soft metal tick on every half beat, a wooden knock on the back beats; the snow gets a sleigh-bell
    jingle instead."""
    if mood.name == "snow":
        for b in range(mood.meter):
            mix(out, tone(5200, 0.1, attack=0.002, curve=3.0, harmonics=JINGLE), at + b * beat, 0.05 if b else 0.07)
            mix(out, tone(5200, 0.08, attack=0.002, curve=3.0, harmonics=JINGLE), at + (b + 0.5) * beat, 0.03)
        return
    for k in range(mood.meter * 2):
        swing = mood.swing * beat if k % 2 else 0.0
        mix(out, tone(5600, 0.035, attack=0.001, curve=4.0, harmonics=TICK), at + k * beat / 2 + swing, 0.05 if k % 2 else 0.07)
    for b in range(1, mood.meter, 2):
        mix(out, tone(420, 0.06, attack=0.001, curve=4.0, harmonics=((1, 1.0), (2.7, 0.3))), at + b * beat, 0.12)


def music_tracks():
    return {"music_" + mood.name: compose(mood) for mood in MOODS}


def at_rate(rate, make):
    """What `make()` synthesises, at `rate` instead of RATE."""
    global RATE
    kept = RATE
    RATE = rate
    _TONES.clear()
    try:
        return make()
    finally:
        RATE = kept
        _TONES.clear()


# --- files ------------------------------------------------------------------------------------


def scaled(samples, target):
    """`samples` brought to `target` LUFS."""
    gain = 10.0 ** ((target - loudness(samples)) / 20.0)
    return [x * gain for x in samples]


def write(name, samples, folder, rate):
    """Writes NAME.wav into `folder` (16-bit mono PCM), the encoder's input; the peak must stay
    under full scale."""
    peak = max(abs(x) for x in samples)
    if peak >= 0.99:
        sys.exit(f"make_sounds.py: {name} peaks at {peak:.2f} of full scale at its loudness: lower it")
    frames = b"".join(struct.pack("<h", int(round(x * 32767))) for x in samples)
    path = os.path.join(folder, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)
    return path, peak


def encode(wav, ogg, quality, serial):
    subprocess.run(["oggenc", "-Q", "-q", str(quality), "-s", str(serial), "-o", ogg, wav], check=True)
    return os.path.getsize(ogg)


# Between two clips of the sheet: longer than the encoder's longest block reaches, so no clip
# carries a trace of its neighbour.
SHEET_GAP = 0.1


def main():
    if not shutil.which("oggenc"):
        sys.exit("make_sounds.py: oggenc is missing (Debian: apt-get install vorbis-tools)")
    os.makedirs(OUT, exist_ok=True)
    written = []
    total = 0
    with tempfile.TemporaryDirectory() as work:
        # The effects, one after another on the sheet: the encoder's tables come once, not once a clip.
        sheet, index = [], {}
        for name, samples in sorted(sounds().items()):
            samples = scaled(samples, LOUDNESS[name])
            index[name] = [len(sheet), len(samples)]
            sheet += samples + silence(SHEET_GAP)
            print(f"{name:22} {'(sheet)':>7}        {len(samples) / RATE:6.2f} s  {RATE:5d} Hz  "
                  f"{loudness(samples):6.1f} LUFS  peak {max(abs(x) for x in samples):.2f}")
        wav, _ = write("sheet", sheet, work, RATE)
        total += encode(wav, os.path.join(OUT, "sheet.ogg"), 2, 1)
        with open(os.path.join(OUT, "sheet.json"), "w") as out:
            out.write('{\n  "clips": {\n' + ",\n".join(f'    "{n}": [{a}, {b}]' for n, (a, b) in index.items()) +
                      "\n  }\n}\n")
        written += ["sheet.ogg", "sheet.json"]
        print(f"{'sheet.ogg':22} {os.path.getsize(os.path.join(OUT, 'sheet.ogg')):7d} bytes  {len(sheet) / RATE:6.2f} s")
        # The music, a file a level.
        made = at_rate(MUSIC_RATE, music_tracks)
        for serial, (name, samples) in enumerate(sorted(made.items()), start=2):
            samples = at_rate(MUSIC_RATE, lambda: scaled(samples, MUSIC_LOUDNESS))
            lufs = at_rate(MUSIC_RATE, lambda: loudness(samples))
            wav, peak = write(name, samples, work, MUSIC_RATE)
            # The music is most of the download: the lowest quality, which its plain tones bear.
            size = encode(wav, os.path.join(OUT, name + ".ogg"), -1, serial)
            total += size
            written.append(name + ".ogg")
            print(f"{name + '.ogg':22} {size:7d} bytes  {len(samples) / MUSIC_RATE:6.2f} s  {MUSIC_RATE:5d} Hz  "
                  f"{lufs:6.1f} LUFS  peak {peak:.2f}")
    total += os.path.getsize(os.path.join(OUT, "sheet.json"))
    # What an earlier run wrote and this one did not is gone: the folder holds the set, no more.
    for stale in sorted(set(os.listdir(OUT)) - set(written)):
        os.remove(os.path.join(OUT, stale))
        print(f"removed {stale}")
    print(f"{'total':22} {total:7d} bytes")


if __name__ == "__main__":
    main()
