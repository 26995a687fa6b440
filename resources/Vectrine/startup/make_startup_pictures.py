#!/usr/bin/env python3
"""Draws the start-up wizard's pictures into this folder as PNG files named by
their resource ids, through rsvg-convert: 732 the background (640 x 456), 733
to 737 the five choices and 739 the close button, each a strip of three
frames side by side (pressed while hot, normal, hot or pressed), and 738 and
741 the "next time" switch on and off. Run it again after changing a picture."""

import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = "font-family='DejaVu Sans'"

CHOICES = {
    733: ("Design Templates", "Start from a ready-made design"),
    734: ("Start From Scratch", "A blank page of the size you choose"),
    735: ("Open Saved Work", "Carry on with a drawing or animation"),
    736: ("Samples", "See what can be made"),
    737: ("Tutorials", "Learn the program step by step"),
}
CHOICE_W, CHOICE_H = 300, 25
FRAME_FILLS = ("#1d4f91", "#f4f7fb", "#d7e6fa")  # pressed while hot, normal, hot or pressed
FRAME_INK = ("#ffffff", "#1d3557", "#1d3557")


def render(name, width, height, body):
    svg = ("<svg xmlns='http://www.w3.org/2000/svg' width='%d' height='%d'>%s</svg>" % (width, height, body))
    subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-o", os.path.join(HERE, "%s.png" % name)],
                   input=svg.encode(), check=True)


def strip(frame_w, frame_h, draw):
    return "".join("<g transform='translate(%d,0)'>%s</g>" % (i * frame_w, draw(i)) for i in range(3))


def choice(title, hint):
    def draw(i):
        return ("<rect x='0.5' y='0.5' width='%d' height='%d' rx='4' fill='%s' stroke='#9bb3d1'/>"
                "<circle cx='13' cy='12.5' r='5' fill='%s'/>"
                "<text x='26' y='12' %s font-size='11' font-weight='bold' fill='%s'>%s</text>"
                "<text x='26' y='22' %s font-size='8' fill='%s'>%s</text>"
                % (CHOICE_W - 1, CHOICE_H - 1, FRAME_FILLS[i], "#f2a541" if i != 0 else "#ffffff",
                   FONT, FRAME_INK[i], title, FONT, FRAME_INK[i], hint))
    return draw


def close_button(i):
    return ("<rect x='0.5' y='0.5' width='54' height='23' rx='3' fill='%s' stroke='#9bb3d1'/>"
            "<text x='27.5' y='16' text-anchor='middle' %s font-size='11' fill='%s'>Close</text>"
            % (FRAME_FILLS[i], FONT, FRAME_INK[i]))


def switch(on):
    def draw(i):
        tick = "<path d='M5 10 l3 4 l7 -9' stroke='%s' stroke-width='2' fill='none'/>" % FRAME_INK[i] if on else ""
        return ("<rect x='0' y='0' width='240' height='21' fill='%s'/>"
                "<rect x='3.5' y='3.5' width='14' height='14' fill='#ffffff' stroke='#1d3557'/>%s"
                "<text x='24' y='15' %s font-size='11' fill='%s'>Use the Startup Wizard next time</text>"
                % (FRAME_FILLS[i] if i != 1 else "#e8eef6", tick, FONT, FRAME_INK[i]))
    return draw


def background():
    return ("<rect width='640' height='456' fill='#e8eef6'/>"
            "<rect width='300' height='332' fill='#1d4f91'/>"
            "<circle cx='150' cy='150' r='80' fill='#f2a541' opacity='0.9'/>"
            "<path d='M70 240 C 120 120, 180 120, 230 60' stroke='#ffffff' stroke-width='6' fill='none'/>"
            "<rect x='95' y='185' width='70' height='70' fill='#5fb4e5' opacity='0.85'/>"
            "<text x='24' y='44' %s font-size='26' font-weight='bold' fill='#ffffff'>Vectrine</text>"
            "<text x='24' y='300' %s font-size='12' fill='#ffffff'>Drawing and animation</text>"
            "<text x='320' y='44' %s font-size='18' font-weight='bold' fill='#1d3557'>Welcome</text>"
            "<text x='320' y='68' %s font-size='11' fill='#1d3557'>What would you like to do?</text>"
            % (FONT, FONT, FONT, FONT))


def main():
    render(732, 640, 456, background())
    for rid, (title, hint) in CHOICES.items():
        render(rid, CHOICE_W * 3, CHOICE_H, strip(CHOICE_W, CHOICE_H, choice(title, hint)))
    render(739, 55 * 3, 24, strip(55, 24, close_button))
    render(738, 240 * 3, 21, strip(240, 21, switch(True)))
    render(741, 240 * 3, 21, strip(240, 21, switch(False)))


if __name__ == "__main__":
    main()
