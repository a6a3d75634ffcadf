"""A stand-in for the desktop portal's Screenshot on a private session bus.

Usage: fake_portal.py MODE [PICTURE]
  answer   the Response signal says done (0) with PICTURE's file uri
  refuse   the Response signal says the request ended otherwise (2)
  silent   the call is answered with its request path, the Response never comes
  hang     the call itself is never answered
Prints "ready" once it owns the portal's name; ends on SIGTERM."""
import signal
import sys
import urllib.parse

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, code, results):
        pass


class Portal(dbus.service.Object):
    def __init__(self, bus, mode, picture):
        super().__init__(bus, PATH)
        self.bus, self.mode, self.picture = bus, mode, picture
        self.requests = []

    @dbus.service.method("org.freedesktop.portal.Screenshot", in_signature="sa{sv}",
                         out_signature="o", sender_keyword="sender",
                         async_callbacks=("reply", "error"))
    def Screenshot(self, parent, options, sender=None, reply=None, error=None):
        print(f"asked interactive={bool(options.get('interactive', True))}", flush=True)
        if self.mode == "hang":
            return
        token = str(options.get("handle_token", "t"))
        path = f"{PATH}/request/{sender[1:].replace('.', '_')}/{token}"
        request = Request(self.bus, path)
        self.requests.append(request)
        reply(dbus.ObjectPath(path))
        if self.mode != "silent":
            GLib.idle_add(self.respond, request)

    def respond(self, request):
        if self.mode == "answer":
            uri = "file://" + urllib.parse.quote(self.picture)
            request.Response(dbus.UInt32(0), {"uri": dbus.String(uri, variant_level=1)})
        else:
            request.Response(dbus.UInt32(2), dbus.Dictionary({}, signature="sv"))
        return False


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(PORTAL, bus)
    portal = Portal(bus, sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "")
    loop = GLib.MainLoop()
    signal.signal(signal.SIGTERM, lambda *_: loop.quit())
    print("ready", flush=True)
    loop.run()
    del name, portal


if __name__ == "__main__":
    main()
