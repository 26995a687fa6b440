"""A desktop clipboard manager for the suite's private X servers.

A program that owns the clipboard when it ends asks the clipboard manager (the
owner of the CLIPBOARD_MANAGER selection) to keep what it offers: a request
for SAVE_TARGETS. This one then reads every target of the clipboard, becomes
the clipboard's owner and hands the saved data to whoever asks, as a desktop's
own manager does; without one, X forgets the clipboard with its owner.

Prints "ready" once it owns CLIPBOARD_MANAGER, "saved N" after each hand-over
(N targets), "cleared" when another program takes the clipboard from it, and
runs until it is ended."""

import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event

# What a reply may hold in one property change: the core protocol's request limit, with room.
MAX_REPLY = 200000
WAIT_MS = 5000


class Manager:
    def __init__(self):
        self.d = display.Display()
        self.atom = lambda name: self.d.intern_atom(name)
        self.window = self.d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent,
                                                         event_mask=X.PropertyChangeMask)
        self.clipboard = self.atom("CLIPBOARD")
        self.manager = self.atom("CLIPBOARD_MANAGER")
        self.targets = self.atom("TARGETS")
        self.incr = self.atom("INCR")
        self.transfer = self.atom("VN_MANAGER_TRANSFER")
        # Targets about the selection itself rather than its data.
        self.meta = {self.targets, self.atom("MULTIPLE"), self.atom("TIMESTAMP"), self.atom("SAVE_TARGETS"),
                     self.atom("DELETE"), self.incr}
        self.saved = {}  # target -> (type, format, value)
        self.waiting = []  # events that came while a transfer waited for its own

    def run(self):
        self.window.set_selection_owner(self.manager, X.CurrentTime)
        self.d.flush()
        if self.d.get_selection_owner(self.manager) != self.window:
            sys.exit("another program manages the clipboard")
        print("ready", flush=True)
        while True:
            e = self.waiting.pop(0) if self.waiting else self.d.next_event()
            if e.type == X.SelectionRequest:
                self.request(e)
            elif e.type == X.SelectionClear and e.atom == self.clipboard:
                # A program copied something: what was kept is no longer the clipboard.
                self.saved = {}
                print("cleared", flush=True)

    # -- reading the clipboard's owner -----------------------------------------

    def next_matching(self, wanted):
        """The next event that wanted accepts; others wait for the main loop."""
        while True:
            e = self.d.next_event()
            if wanted(e):
                return e
            self.waiting.append(e)

    def fetch(self, target):
        """The owner's data for target as (type, format, value), or None."""
        self.window.delete_property(self.transfer)
        self.window.convert_selection(self.clipboard, target, self.transfer, X.CurrentTime)
        self.d.flush()
        e = self.next_matching(lambda e: e.type == X.SelectionNotify and e.requestor == self.window)
        if e.property == X.NONE:
            return None
        reply = self.window.get_full_property(self.transfer, X.AnyPropertyType)
        self.window.delete_property(self.transfer)
        self.d.flush()
        if reply is None:
            return None
        if reply.property_type != self.incr:
            return reply.property_type, reply.format, reply.value
        # Incremental: each new value of the property is the next piece, an empty one the end.
        pieces, kind, form = [], None, 8
        while True:
            self.next_matching(lambda e: e.type == X.PropertyNotify and e.window == self.window
                               and e.atom == self.transfer and e.state == X.PropertyNewValue)
            piece = self.window.get_full_property(self.transfer, X.AnyPropertyType)
            self.window.delete_property(self.transfer)
            self.d.flush()
            if piece is None or len(piece.value) == 0:
                break
            kind, form = piece.property_type, piece.format
            pieces.append(piece.value)
        if kind is None:
            return None
        value = pieces[0]
        for piece in pieces[1:]:
            value = value + piece
        return kind, form, value

    def save(self):
        offered = self.fetch(self.targets)
        if offered is None:
            return False
        saved = {}
        for target in offered[2]:
            if target in self.meta:
                continue
            data = self.fetch(target)
            if data is not None:
                saved[target] = data
        self.saved = saved
        self.window.set_selection_owner(self.clipboard, X.CurrentTime)
        self.d.flush()
        return True

    # -- answering requests ----------------------------------------------------

    def request(self, e):
        prop = e.property if e.property != X.NONE else e.target
        answered = X.NONE
        if e.selection == self.manager and e.target == self.atom("SAVE_TARGETS"):
            if self.save():
                answered = prop
                print("saved %d" % len(self.saved), flush=True)
        elif e.selection == self.manager and e.target == self.targets:
            e.requestor.change_property(prop, Xatom.ATOM, 32, [self.targets, self.atom("SAVE_TARGETS")])
            answered = prop
        elif e.selection == self.clipboard and self.saved:
            if e.target == self.targets:
                e.requestor.change_property(prop, Xatom.ATOM, 32, [self.targets] + list(self.saved))
                answered = prop
            elif e.target in self.saved:
                kind, form, value = self.saved[e.target]
                if len(value) * max(form // 8, 1) <= MAX_REPLY:
                    e.requestor.change_property(prop, kind, form, value)
                    answered = prop
        reply = event.SelectionNotify(time=e.time, requestor=e.requestor, selection=e.selection,
                                      target=e.target, property=answered)
        e.requestor.send_event(reply)
        self.d.flush()


if __name__ == "__main__":
    Manager().run()
