#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A small desktop notification service for tests: owns org.freedesktop.Notifications on the
session bus, answers Notify like a real one (ids from 1, replaces_id kept), writes every Notify
call to the log file named on the command line as one JSON line, and emits ActionInvoked or
NotificationClosed when asked through its own org.kestrova.Test interface."""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PATH = "/org/freedesktop/Notifications"
IFACE = "org.freedesktop.Notifications"


def plain(value):
    if isinstance(value, (bool, dbus.Boolean)):
        return bool(value)
    if isinstance(value, int):
        return int(value)
    return str(value)


class Server(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, PATH)
        self.log = log
        self.next_id = 1

    @dbus.service.method(IFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces_id, icon, summary, body, actions, hints, timeout):
        nid = int(replaces_id)
        if nid == 0:
            nid = self.next_id
            self.next_id += 1
        record = {"app": str(app), "replaces_id": int(replaces_id), "id": nid, "icon": str(icon),
                  "summary": str(summary), "body": str(body),
                  "actions": [str(a) for a in actions],
                  "hints": {str(k): plain(v) for k, v in hints.items()}, "timeout": int(timeout)}
        with open(self.log, "a", encoding="utf-8") as f:
            f.write(json.dumps(record, ensure_ascii=False) + "\n")
        return dbus.UInt32(nid)

    @dbus.service.method(IFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(IFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("test-notifications", "kestrova-tests", "1.0", "1.2")

    @dbus.service.method(IFACE, in_signature="u", out_signature="")
    def CloseNotification(self, nid):
        self.NotificationClosed(nid, 3)

    @dbus.service.signal(IFACE, signature="us")
    def ActionInvoked(self, nid, action):
        pass

    @dbus.service.signal(IFACE, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass

    @dbus.service.method("org.kestrova.Test", in_signature="us", out_signature="")
    def Invoke(self, nid, action):
        self.ActionInvoked(nid, action)

    @dbus.service.method("org.kestrova.Test", in_signature="u", out_signature="")
    def Dismiss(self, nid):
        self.NotificationClosed(nid, 2)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(IFACE, bus, do_not_queue=True)  # noqa: F841 (kept while we run)
    Server(bus, sys.argv[1])
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
