#!/usr/bin/env python3
# Usage reports in the real condition: the desktop game, played by scripts on its virtual clock while its
# sender talks to a stand-in analytics server on this machine over real HTTP, and what arrives checked against
# the tracking API: order, fields, batches, the visitor id, nothing unless shared, the queue across restarts,
# offline spells and refusals, a slow or silent server that never holds the game up, and a machine whose libcurl
# will not load.
# Usage: usage_reports.py CASE PICTOLOCK_BINARY SCRIPT_DIR WORK_DIR
import os
import fcntl
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from collector_stub import CollectorStub  # noqa: E402

SITE = "3"
FIRST_LAUNCH = ["Main Menu", "Level 1", "Level 2", "event"]  # what usage-reports.script reports
LATER_LAUNCH = ["Main Menu", "Level 1"]  # what usage-menu.script reports


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def names(requests):
    return [r.get("action_name", "event" if "e_c" in r else "?") for r in requests]


class Game:
    def __init__(self, binary, scripts, work):
        self.binary, self.scripts, self.work = (os.path.abspath(p) for p in (binary, scripts, work))
        self.data = os.path.join(self.work, "data")
        self.settings_file = os.path.join(self.work, "settings.toml")
        shutil.rmtree(self.work, ignore_errors=True)
        self.fresh()
        self.settings()

    def fresh(self):
        """A player who has never played: an empty data folder."""
        shutil.rmtree(self.data, ignore_errors=True)
        os.makedirs(self.data)

    def settings(self, url=None, site=SITE):
        with open(self.settings_file, "w") as f:
            f.write('trackingId = "%s"\n' % site)
            if url:
                f.write('analyticsUrl = "%s"\n' % url)

    def play(self, script, *flags, env=None):
        """Plays the script; answers the seconds it took and what it said on standard error."""
        environment = {k: v for k, v in os.environ.items() if k != "DO_NOT_TRACK"}
        environment.update(env or {})
        started = time.monotonic()
        done = subprocess.run(
            [self.binary, "--data-dir", self.data, "--settings", self.settings_file, "--ads", "none", *flags,
             "--script", os.path.join(self.scripts, script)],
            cwd=self.work, env=environment, stderr=subprocess.PIPE, text=True, timeout=120)
        took = time.monotonic() - started
        check(done.returncode == 0, "%s ended with %d: %s" % (script, done.returncode, done.stderr))
        return took, done.stderr

    def start(self, script, *flags):
        """Starts the script and answers the running game, its standard error gathered in a file."""
        environment = {k: v for k, v in os.environ.items() if k != "DO_NOT_TRACK"}
        self.said_file = open(os.path.join(self.work, "started-said.txt"), "w+")
        return subprocess.Popen(
            [self.binary, "--data-dir", self.data, "--settings", self.settings_file, "--ads", "none", *flags,
             "--script", os.path.join(self.scripts, script)],
            cwd=self.work, env=environment, stderr=self.said_file, text=True)

    def file(self, name):
        path = os.path.join(self.data, name)
        if not os.path.exists(path):
            return None
        with open(path) as f:
            return f.read()

    def unsent(self):
        return len((self.file("analytics-unsent.txt") or "").splitlines())


def arrivals_are_well_formed(stub):
    for arrival in stub.arrived:
        check(not arrival["problems"], "the server saw faults: %s" % arrival["problems"])


def reports_arrive_in_order(game):
    stub = CollectorStub(SITE)
    game.settings(stub.url())
    # A record from a month long gone: its visitor id is replaced.
    with open(os.path.join(game.data, "usage-sharing.txt"), "w") as f:
        f.write("share = yes\nvisitor = aaaaaaaaaaaaaaaa\nmonth = 2000-01\n")
    game.play("usage-reports.script")
    arrivals_are_well_formed(stub)
    check(len(stub.arrived) == 1, "%d requests for one gathered batch" % len(stub.arrived))
    first = stub.arrived[0]["requests"]
    check(names(first) == FIRST_LAUNCH, "the first launch reported %s" % names(first))
    event = first[3]
    check((event["e_c"], event["e_a"], event["e_n"]) == ("uiEvents", "click", "Button GetFullVersion"),
          "the event was %s" % event)
    check(event["url"] == "app://pictolock/level-2", "the event stood at %s" % event["url"])
    check([r["url"] for r in first[:3]] ==
          ["app://pictolock/main-menu", "app://pictolock/level-1", "app://pictolock/level-2"],
          "the screens' addresses were %s" % [r["url"] for r in first[:3]])
    visitor = first[0]["_id"]
    check(all(r["_id"] == visitor for r in first), "one launch's reports went under more than one visitor")
    check(visitor != "aaaaaaaaaaaaaaaa", "last month's visitor id was used")
    check([int(r["cdt"]) for r in first] == sorted(int(r["cdt"]) for r in first), "the times are out of order")
    check(len({r["rand"] for r in first}) == len(first), "two requests shared a cache-buster")
    month = time.strftime("%Y-%m", time.gmtime())
    record = game.file("usage-sharing.txt")
    check(re.search(r"^visitor = %s$" % visitor, record, re.M) and re.search(r"^month = %s$" % month, record, re.M),
          "the record does not hold this month's visitor: %s" % record)
    check(game.unsent() == 0, "delivered reports are still kept")
    check(len(game.file("analytics.jsonl").splitlines()) == 4, "the local log is not kept as before")

    game.play("usage-menu.script")
    arrivals_are_well_formed(stub)
    check(len(stub.arrived) == 2, "%d requests after two launches" % len(stub.arrived))
    second = stub.arrived[1]["requests"]
    check(names(second) == LATER_LAUNCH, "the second launch reported %s" % names(second))
    check(all(r["_id"] == visitor for r in second), "the visitor changed within the month")
    stub.stop()


def nothing_sent_unless_shared(game):
    stub = CollectorStub(SITE)
    month = time.strftime("%Y-%m", time.gmtime())
    kept = "1700000000 ?idsite=3&rec=1&apiv=1&_id=00000000000000aa&action_name=Level%201\n"
    cases = [
        ("a player who has not switched sharing on", stub.url(), SITE, [], {}),
        ("a player who switches it off", stub.url(), SITE, ["--share-usage", "no"], {}),
        ("DO_NOT_TRACK", stub.url(), SITE, ["--share-usage", "yes"], {"DO_NOT_TRACK": "1"}),
        ("no analyticsUrl", None, SITE, ["--share-usage", "yes"], {}),
        ("--no-analytics", stub.url(), SITE, ["--share-usage", "yes", "--no-analytics"], {}),
        ("a tracking id that names no site", stub.url(), "PL-pictolock-1", ["--share-usage", "yes"], {}),
    ]
    for what, url, site, flags, env in cases:
        game.fresh()
        switching_off = flags[-1:] == ["no"]
        if switching_off:  # a player who shared until now, with reports still waiting
            with open(os.path.join(game.data, "usage-sharing.txt"), "w") as f:
                f.write("share = yes\nvisitor = 00000000000000aa\nmonth = %s\n" % month)
            with open(os.path.join(game.data, "analytics-unsent.txt"), "w") as f:
                f.write(kept)
        game.settings(url, site)
        _, said = game.play("usage-reports.script", *flags, env=env)
        check(not stub.arrived, "%s: the server received %s" % (what, stub.arrived))
        if site != SITE:
            check(said.count("\n") == 1 and "is not the site number" in said, "%s: said %r" % (what, said))
        else:
            check(said == "", "%s: said %r" % (what, said))
        if "--no-analytics" not in flags:
            check(len(game.file("analytics.jsonl").splitlines()) == 4, "%s: the local log is not kept" % what)
        if switching_off:
            record = game.file("usage-sharing.txt")
            check("share = no" in record and "visitor" not in record, "%s: the record is %r" % (what, record))
            check(game.file("analytics-unsent.txt") is None, "%s: the waiting reports are kept" % what)
    stub.stop()


def kept_across_restarts_and_offline_spells(game):
    stub = CollectorStub(SITE)
    port, url = stub.port, stub.url()
    stub.stop()  # offline: nothing listens there
    game.settings(url)
    game.play("usage-reports.script", "--share-usage", "yes")
    check(game.unsent() == 4, "%d reports kept after an offline launch" % game.unsent())

    stub = CollectorStub(SITE, port)
    stub.answer = "error"  # back, but failing for now
    game.play("usage-menu.script")
    check(len(stub.arrived) == 1, "%d requests to a failing server" % len(stub.arrived))
    check(names(stub.arrived[0]["requests"]) == FIRST_LAUNCH + LATER_LAUNCH, "the failing server got %s" %
          names(stub.arrived[0]["requests"]))
    check(game.unsent() == 6, "%d reports kept after a failed request" % game.unsent())

    stub.answer = "ok"
    game.play("usage-menu.script")
    arrivals_are_well_formed(stub)
    check(len(stub.arrived) == 2, "%d requests in all" % len(stub.arrived))
    delivered = stub.arrived[1]["requests"]
    check(names(delivered) == FIRST_LAUNCH + LATER_LAUNCH * 2, "the server got %s" % names(delivered))
    check(delivered[:6] == stub.arrived[0]["requests"], "a kept report changed before it was sent again")
    check(len({r["_id"] for r in delivered}) == 1, "the visitor changed across restarts")
    check(game.unsent() == 0, "delivered reports are still kept")
    stub.stop()


def refused_reports_are_dropped(game):
    stub = CollectorStub(SITE)
    stub.answer = "refuse"
    game.settings(stub.url())
    _, said = game.play("usage-reports.script", "--share-usage", "yes")
    check(len(stub.arrived) == 1, "%d requests to a refusing server" % len(stub.arrived))
    check(said.count("\n") == 1 and "refused usage reports (HTTP 403)" in said, "said %r" % said)
    check(game.unsent() == 0, "refused reports are still kept")

    stub.answer = "ok"
    game.play("usage-menu.script")
    check(names(stub.arrived[1]["requests"]) == LATER_LAUNCH, "after a refusal the server got %s" %
          names(stub.arrived[1]["requests"]))
    stub.stop()


def slow_or_silent_server_never_holds_the_game_up(game):
    # The same play with nowhere to send to: how long a run takes on this machine.
    runs = []
    for _ in range(3):
        game.fresh()
        runs.append(game.play("usage-reports.script", "--share-usage", "yes")[0])
    alone = min(runs)
    stub = CollectorStub(SITE)
    game.settings(stub.url())
    for answer in ("slow", "silent"):
        game.fresh()
        stub.answer = answer
        before = len(stub.arrived)
        took, _ = game.play("usage-reports.script", "--share-usage", "yes")
        ended = time.time()
        check(len(stub.arrived) == before + 1, "%s: the request never reached the server" % answer)
        # The server held the request from its arrival on: the game played on and then quit, giving it half a
        # second.
        check(took < alone + 2.0, "%s: a run took %.2f s, %.2f s without a server" % (answer, took, alone))
        quit_after = ended - stub.arrived[-1]["at"]
        check(quit_after < 1.5, "%s: the game ended %.2f s after its request went" % (answer, quit_after))
        check(game.unsent() == 4, "%s: %d reports kept, not the 4 never answered for" % (answer, game.unsent()))
        print("%s server: the run took %.2f s (%.2f s with no server), ending %.2f s after the request went" %
              (answer, took, alone, quit_after))
    stub.stop()


def lock_held_elsewhere(path):
    try:
        with open(path, "a") as f:
            try:
                fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                return True
            fcntl.flock(f, fcntl.LOCK_UN)
    except OSError:
        pass
    return False


def two_games_at_once_send_the_kept_reports_once(game):
    """Two copies of the game on one data folder: the first takes the unsent reports for its run, the second,
    started while the first is held still, neither sends them again nor writes over them."""
    stub = CollectorStub(SITE)
    game.settings(stub.url())
    made = int(time.time()) - 60
    kept = ("%d ?idsite=3&rec=1&apiv=1&_id=00000000000000aa&url=app%%3A%%2F%%2Fpictolock%%2Flevel-9"
            "&action_name=Level%%209&cdt=%d&rand=5&send_image=0\n" % (made, made))
    with open(os.path.join(game.data, "analytics-unsent.txt"), "w") as f:
        f.write(kept)
    first = game.start("usage-reports.script", "--share-usage", "yes")
    lock = os.path.join(game.data, ".unsent-lock")
    log = os.path.join(game.data, "analytics.jsonl")
    # Held still from here while the second plays a whole run: once it holds the lock, or (were there none)
    # once it has logged its first report, after it read the kept ones.
    deadline = time.monotonic() + 30
    while not (lock_held_elsewhere(lock) or os.path.exists(log)) and time.monotonic() < deadline:
        check(first.poll() is None, "the first game ended before the second could start beside it")
        time.sleep(0.002)
    os.kill(first.pid, signal.SIGSTOP)
    try:
        # A run that leaves the progress as it found it, for the first to play on from where it stood.
        _, said = game.play("usage-menu.script", "--share-usage", "yes")
        check(said == "", "the second game said %r" % said)
        check(game.file("analytics-unsent.txt") == kept, "the second game wrote over the first's kept reports")
    finally:
        os.kill(first.pid, signal.SIGCONT)
    check(first.wait(timeout=120) == 0, "the first game failed")
    arrivals_are_well_formed(stub)
    everything = [r for arrival in stub.arrived for r in arrival["requests"]]
    kept_arrivals = [r for r in everything if r["_id"] == "00000000000000aa"]
    check(len(kept_arrivals) == 1, "the kept report arrived %d times" % len(kept_arrivals))
    check(names(everything).count("Main Menu") == 2, "the two games' own reports did not both arrive: %s" %
          names(everything))
    check(game.unsent() == 0, "delivered reports are still kept")
    stub.stop()


def the_info_page_switch_starts_and_stops_sending(game):
    stub = CollectorStub(SITE)
    game.settings(stub.url())
    game.play("usage-switch-on.script")
    arrivals_are_well_formed(stub)
    check(len(stub.arrived) == 1, "%d requests after the switch was turned on" % len(stub.arrived))
    check(names(stub.arrived[0]["requests"]) == ["Level 1"],
          "after the switch the server got %s" % names(stub.arrived[0]["requests"]))
    record = game.file("usage-sharing.txt") or ""
    check("share = yes" in record and "visitor = " + stub.arrived[0]["requests"][0]["_id"] in record,
          "the record is %r" % record)

    game.play("usage-switch-off.script")
    check(len(stub.arrived) == 1, "reports went after the switch was turned off: %s" % stub.arrived[1:])
    record = game.file("usage-sharing.txt") or ""
    check("share = no" in record and "visitor" not in record, "the record is %r" % record)
    check(game.unsent() == 0, "reports are kept after the switch was turned off")
    check(len(game.file("analytics.jsonl").splitlines()) == 4, "the local log is not kept as before")
    stub.stop()


def library_path(binary, name):
    """Where the loader finds the library `name` for the game on this machine."""
    listed = subprocess.run(["ldd", binary], stdout=subprocess.PIPE, text=True, check=True).stdout
    found = re.search(r"^\s*%s => (\S+)" % re.escape(name), listed, re.M)
    check(found, "ldd does not list %s for the game: %s" % (name, listed))
    return found.group(1)


def kept_while_libcurl_cannot_be_loaded(game):
    """A machine where the libcurl the game loads for its first report is broken: a file that is no library, or a
    library without curl's functions, found first on LD_LIBRARY_PATH. The game plays on and quits as ever, says
    so once for all its tries, and keeps every report for a later run, which sends them."""
    stub = CollectorStub(SITE)
    game.settings(stub.url())
    broken = os.path.join(game.work, "broken")
    cases = [("a file that is no library", None), ("a library without curl's functions", "libz.so.1")]
    for what, stand_in in cases:
        game.fresh()
        made = int(time.time()) - 60
        kept = ("%d ?idsite=3&rec=1&apiv=1&_id=00000000000000aa&url=app%%3A%%2F%%2Fpictolock%%2Flevel-9"
                "&action_name=Level%%209&cdt=%d&rand=5&send_image=0\n" % (made, made))
        with open(os.path.join(game.data, "analytics-unsent.txt"), "w") as f:
            f.write(kept)
        shutil.rmtree(broken, ignore_errors=True)
        os.makedirs(broken)
        libcurl = os.path.join(broken, "libcurl.so.4")
        if stand_in:
            shutil.copy(library_path(game.binary, stand_in), libcurl)
        else:
            with open(libcurl, "w") as f:
                f.write("not a library\n")
        search = ":".join(p for p in (broken, os.environ.get("LD_LIBRARY_PATH")) if p)
        # More than three minutes on the menu: the report is gathered, tried, and tried again.
        _, said = game.play("usage-long-menu.script", "--share-usage", "yes", env={"LD_LIBRARY_PATH": search})
        check(said.count("\n") == 1 and "libcurl did not load" in said and "libcurl.so.4" in said,
              "%s: said %r" % (what, said))
        check(not stub.arrived, "%s: the server received %s" % (what, stub.arrived))
        unsent = game.file("analytics-unsent.txt") or ""
        check(unsent.startswith(kept) and game.unsent() == 2,
              "%s: the kept reports are %r, not the one from before and the menu" % (what, unsent))
        check(len(game.file("analytics.jsonl").splitlines()) == 1, "%s: the local log is not kept" % what)

        # The same machine with its libcurl whole again: everything kept goes, once.
        before = len(stub.arrived)
        _, said = game.play("usage-menu.script")
        check(said == "", "%s: with libcurl back the game said %r" % (what, said))
        arrivals_are_well_formed(stub)
        check(len(stub.arrived) == before + 1, "%s: %d requests once libcurl was back" %
              (what, len(stub.arrived) - before))
        sent = names(stub.arrived[-1]["requests"])
        check(sent == ["Level 9", "Main Menu"] + LATER_LAUNCH, "%s: the server got %s" % (what, sent))
        check(game.unsent() == 0, "%s: delivered reports are still kept" % what)
        stub.arrived.clear()
    stub.stop()


CASES = {
    "reports-arrive-in-order": reports_arrive_in_order,
    "nothing-sent-unless-shared": nothing_sent_unless_shared,
    "kept-across-restarts-and-offline-spells": kept_across_restarts_and_offline_spells,
    "refused-reports-are-dropped": refused_reports_are_dropped,
    "slow-or-silent-server-never-holds-the-game-up": slow_or_silent_server_never_holds_the_game_up,
    "two-games-at-once-send-the-kept-reports-once": two_games_at_once_send_the_kept_reports_once,
    "the-info-page-switch-starts-and-stops-sending": the_info_page_switch_starts_and_stops_sending,
    "kept-while-libcurl-cannot-be-loaded": kept_while_libcurl_cannot_be_loaded,
}

if __name__ == "__main__":
    case, binary, scripts, work = sys.argv[1:5]
    CASES[case](Game(binary, scripts, os.path.join(work, case)))
