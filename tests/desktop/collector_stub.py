# A stand-in for the studio's analytics server on this machine: takes bulk tracking requests as the server's
# HTTP tracking API documents them, checks every tracking request in them parameter by parameter, records
# what arrived, and answers as told: at once, slowly, with a refusal or an error, or never.
import json
import re
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl

# Every parameter the game may send, as the tracking API names them; anything else is a fault.
PAGE_VIEW = {"idsite", "rec", "apiv", "_id", "url", "action_name", "cdt", "rand", "send_image"}
EVENT = {"idsite", "rec", "apiv", "_id", "url", "ca", "e_c", "e_a", "e_n", "cdt", "rand", "send_image"}
DAY = 24 * 60 * 60


def problems_of(request, site):
    """What in one tracking request ("?idsite=..&rec=1&..") breaks the documented rules; empty when none."""
    if not request.startswith("?"):
        return ["does not start with '?'"]
    pairs = parse_qsl(request[1:], keep_blank_values=True, strict_parsing=True)
    names = [name for name, _ in pairs]
    if len(names) != len(set(names)):
        return ["a parameter is named twice"]
    p = dict(pairs)
    found = []
    event = "e_c" in p
    allowed = EVENT if event else PAGE_VIEW
    if set(p) - allowed:
        found.append("parameters beyond the documented ones: %s" % sorted(set(p) - allowed))
    required = allowed - {"e_n"}
    if required - set(p):
        found.append("missing %s" % sorted(required - set(p)))
    if p.get("idsite") != site:
        found.append("idsite %r, not the site %r" % (p.get("idsite"), site))
    if p.get("rec") != "1" or p.get("apiv") != "1" or p.get("send_image") != "0":
        found.append("rec, apiv and send_image must be 1, 1 and 0")
    if not re.fullmatch(r"[0-9a-f]{16}", p.get("_id", "")):
        found.append("_id %r is not 16 hexadecimal digits" % p.get("_id"))
    if not p.get("url", "").startswith("app://pictolock/"):
        found.append("url %r is not one of the game's screens" % p.get("url"))
    if not p.get("rand", "").isdigit():
        found.append("rand %r is not a number" % p.get("rand"))
    now = time.time()
    if not p.get("cdt", "").isdigit() or not now - DAY < int(p["cdt"]) <= now + 60:
        found.append("cdt %r is not a time within the last day" % p.get("cdt"))
    if event and (not p.get("e_c") or not p.get("e_a") or p.get("ca") != "1"):
        found.append("an event needs e_c and e_a, and ca=1")
    if not event and not p.get("action_name"):
        found.append("a page view needs its action_name")
    return found


class CollectorStub:
    """The server, on 127.0.0.1 at a port of its own (or the one given), in a thread of its own.

    `answer` is what the next requests get: "ok" (200 and the count tracked), "refuse" (403), "error" (503),
    "slow" (200 after `delay` seconds) or "silent" (no answer at all, the connection held open)."""

    def __init__(self, site, port=0):
        self.site = site
        self.answer = "ok"
        self.delay = 20.0
        self.arrived = []  # each request: {"at", "requests": [parsed dicts], "problems": [...]}
        self.released = threading.Event()
        stub = self

        class Handler(BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                stub.note({"at": time.time(), "requests": [], "problems": ["a GET, not a bulk POST"]})
                self.reply(405, b"")

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                body = self.rfile.read(length)
                arrival = stub.read_bulk(self.path, self.headers, body)
                stub.note(arrival)
                if stub.answer == "silent":
                    stub.released.wait(120)
                    return
                if stub.answer == "slow":
                    stub.released.wait(stub.delay)
                if stub.answer == "refuse":
                    return self.reply(403, b"")
                if stub.answer == "error":
                    return self.reply(503, b"")
                tracked = len(arrival["requests"])
                self.reply(200, json.dumps({"status": "success", "tracked": tracked, "invalid": 0}).encode())

            def reply(self, status, body):
                try:
                    self.send_response(status)
                    self.send_header("Content-Type", "application/json")
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                except OSError:
                    pass  # the game gave up on the answer

        ThreadingHTTPServer.allow_reuse_address = True
        self.server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self):
        return "http://127.0.0.1:%d/matomo.php" % self.port

    def note(self, arrival):
        self.arrived.append(arrival)

    def read_bulk(self, path, headers, body):
        arrival = {"at": time.time(), "requests": [], "problems": []}
        if path != "/matomo.php":
            arrival["problems"].append("sent to %s" % path)
        if headers.get("Content-Type") != "application/json":
            arrival["problems"].append("Content-Type %r" % headers.get("Content-Type"))
        try:
            bulk = json.loads(body)
        except ValueError:
            arrival["problems"].append("the body is not JSON")
            return arrival
        if not isinstance(bulk, dict) or set(bulk) != {"requests"} or not isinstance(bulk["requests"], list):
            arrival["problems"].append("the body is not {\"requests\": [...]} alone (no token_auth): %r" % bulk)
            return arrival
        for request in bulk["requests"]:
            found = problems_of(request, self.site) if isinstance(request, str) else ["not a string"]
            arrival["problems"] += ["%s: %s" % (request, problem) for problem in found]
            if isinstance(request, str) and request.startswith("?"):
                arrival["requests"].append(dict(parse_qsl(request[1:], keep_blank_values=True)))
        return arrival

    def stop(self):
        """Stops answering; the port refuses connections until a stub is started on it again."""
        self.released.set()
        self.server.shutdown()
        self.server.server_close()
