// Measures what a player of an X11 program feels: first pixels, CPU, threads, wake-ups, RSS, keys, resizes.
//
// window_probe [--keys K1,K2] [--enter KEY] [--sizes WxH,...] [--key-size WxH] [--repeat N] [--trace]
//              -- PROGRAM ARGS...
// Starts PROGRAM on $DISPLAY (a server without a window manager, e.g. Xvfb) and prints one "name value" line
// per figure:
//   maps, destroys        top-level windows mapped / destroyed before the first pixels
//   first_map_ms          launch -> the window is mapped
//   first_pixels_ms       launch -> the window shows more than one colour: its first paint (see isPaint),
//                         timed by the server's report of it; the window is also read whole every 20 ms, and
//                         first_pixels_by_fallback is 1 if that look saw it first
//   launch_width          the window's size then
//   launch_height
//   launch_threads_max    the most threads the process had at once from launch until still (counted every ms)
//   launch_cpu_ms         CPU (user + system, every thread) from launch until it has been still (no CPU, no
//                         thread woken) for 0.5 s
//   menu_wakeups_per_s    context switches a second on the first still screen, over 3 s in which no thread
//                         ended (see wakeupsPerSecond); menu_wakeup_windows_dropped says how many windows
//                         were tried again because one did
//   level_wakeups_per_s   the same, still, after pressing the --enter key (if any), with
//                         level_wakeup_windows_dropped
//   level_peak_rss_mb     peak resident memory (VmHWM) on that screen
//   threads               threads of the process there
//   resize_WxH_paint_ms   the first resize to each --sizes size, straight from the size before (a size the
//   resize_WxH_whole_ms   window has now is passed over): -> the program's first paint in it, -> every pixel
//   resize_WxH_sharp_ms   of the window drawn since the resize, -> its last drawing before it rests (the
//                         frame it settles on: a program that first shows its old picture stretched draws
//                         the sharp one last)
//   key_frame_ms          at --key-size (default 720x1280), a key press (alternately K1 and K2) -> the pixels
//                         change, median of --repeat (9)
//   peak_rss_mb           peak resident memory at the end
// Every paint is timed by the server's DAMAGE report of the window and then checked by reading what it drew
// over MIT-SHM; keys are sent with XTEST. The probe never reads the window but when the server says it was
// drawn on (and at the coarse fallback of the launch), so it shares the server with the program as little as
// it can. --trace writes every report of a resize to stderr.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static Display* dpy;
static pid_t child;
static int trace;

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void sleepMs(double ms) {
    struct timespec t = {(time_t)(ms / 1000), (long)((ms - (time_t)(ms / 1000) * 1000) * 1e6)};
    nanosleep(&t, NULL);
}

static void fail(const char* why) {
    fprintf(stderr, "window_probe: %s\n", why);
    if (child > 0) kill(child, SIGKILL);
    exit(1);
}

// --- The process, from /proc ------------------------------------------------------------------------------

// Field `wanted` (1-based, as proc(5) counts them) of /proc/PID/stat, or -1.
static long statField(int wanted) {
    char path[64], buf[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", child);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    char* p = strrchr(buf, ')');  // the command may hold spaces; the fields after it do not
    if (!p) return -1;
    int field = 2;
    for (char* tok = strtok(p + 1, " "); tok; tok = strtok(NULL, " "))
        if (++field == wanted) return strtol(tok, NULL, 10);
    return -1;
}

// CPU milliseconds of the whole process (all threads, those that ended included): utime + stime.
static double cpuMs(void) {
    return (statField(14) + statField(15)) * 1000.0 / sysconf(_SC_CLK_TCK);
}

static int mostThreads;
static void noteThreads(void) {
    const long n = statField(20);
    if (n > mostThreads) mostThreads = (int)n;
}

// Each live thread's context switches (voluntary and not).
enum { maxThreads = 512 };
typedef struct {
    int count;
    long tid[maxThreads];
    long switches[maxThreads];
} Threads;

static void readThreads(Threads* t) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", child);
    t->count = 0;
    DIR* d = opendir(path);
    if (!d) return;
    for (struct dirent* e; (e = readdir(d)) && t->count < maxThreads;) {
        if (e->d_name[0] == '.') continue;
        char file[600], line[256];
        snprintf(file, sizeof file, "%s/%s/status", path, e->d_name);
        FILE* f = fopen(file, "r");
        if (!f) continue;  // it ended as we looked
        long total = 0;
        while (fgets(line, sizeof line, f)) {
            long v;
            if (sscanf(line, "voluntary_ctxt_switches: %ld", &v) == 1 ||
                sscanf(line, "nonvoluntary_ctxt_switches: %ld", &v) == 1)
                total += v;
        }
        fclose(f);
        t->tid[t->count] = strtol(e->d_name, NULL, 10);
        t->switches[t->count++] = total;
    }
    closedir(d);
}

static long switchesOf(const Threads* t, long tid) {
    for (int i = 0; i < t->count; ++i)
        if (t->tid[i] == tid) return t->switches[i];
    return -1;
}

// Context switches a second over `ms` of stillness. Linux keeps them per thread, and nothing outside the
// process sees the total of a thread that has ended: so they are summed over the threads at the window's end
// (each from its count at the start, one born in the window counted whole), and a window in which a thread
// of the start ended is dropped and tried again, up to four times. *dropped says how many were.
static double wakeupsPerSecond(double ms, int* dropped) {
    static Threads before, after;
    *dropped = 0;
    for (;;) {
        readThreads(&before);
        sleepMs(ms);
        readThreads(&after);
        long total = 0;
        int ended = 0;
        for (int i = 0; i < before.count; ++i)
            if (switchesOf(&after, before.tid[i]) < 0) ended = 1;
        for (int i = 0; i < after.count; ++i) {
            const long start = switchesOf(&before, after.tid[i]);
            total += after.switches[i] - (start < 0 ? 0 : start);
        }
        if (!ended || *dropped == 4) return ended ? -1 : total * 1000.0 / ms;
        ++*dropped;
    }
}

static long statusKb(const char* key) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", child);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    long v = -1;
    size_t len = strlen(key);
    while (fgets(line, sizeof line, f))
        if (!strncmp(line, key, len)) v = strtol(line + len + 1, NULL, 10);
    fclose(f);
    return v;
}

// Every live thread's context switches together: a program that wakes (a loop ticking an animation) is not
// still, however little CPU each wake takes.
static long allSwitches(void) {
    static Threads now;
    readThreads(&now);
    long total = 0;
    for (int i = 0; i < now.count; ++i) total += now.switches[i];
    return total;
}

// Waits until the process has used no CPU and no thread of it has woken for `quietMs` (looked at every 50 ms;
// with `sampleThreads`, its threads are counted every millisecond meanwhile).
static void waitStill(double quietMs, double timeoutMs, int sampleThreads) {
    const double start = nowMs();
    double last = cpuMs(), lastChange = nowMs(), lastLook = nowMs();
    long lastSwitches = allSwitches();
    while (nowMs() - start < timeoutMs) {
        if (sampleThreads) {
            sleepMs(1);
            noteThreads();
            if (nowMs() - lastLook < 50) continue;
        } else {
            sleepMs(50);
        }
        lastLook = nowMs();
        const double c = cpuMs();
        const long switches = allSwitches();
        if (c != last || switches != lastSwitches) {
            last = c;
            lastSwitches = switches;
            lastChange = nowMs();
        } else if (nowMs() - lastChange >= quietMs) {
            return;
        }
    }
}

// --- The window's pixels ----------------------------------------------------------------------------------

// The window's pixels through one shared-memory image as large as the screen.
static XShmSegmentInfo shm;
static XImage* shot;
static unsigned* previous;

static void makeShot(int maxW, int maxH) {
    int screen = DefaultScreen(dpy);
    shot = XShmCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), ZPixmap, NULL, &shm,
                           maxW, maxH);
    if (!shot) fail("no MIT-SHM image");
    shm.shmid = shmget(IPC_PRIVATE, (size_t)shot->bytes_per_line * shot->height, IPC_CREAT | 0600);
    shm.shmaddr = shot->data = shmat(shm.shmid, NULL, 0);
    shm.readOnly = False;
    XShmAttach(dpy, &shm);
    shmctl(shm.shmid, IPC_RMID, NULL);
    previous = malloc((size_t)maxW * maxH * 4);
}

// Reads the rectangle x, y, w, h of the window into the image's top left (its rows keep their full stride).
static int grabAt(Window w, int x, int y, int width, int height) {
    XImage sub = *shot;
    sub.width = width;
    sub.height = height;
    return XShmGetImage(dpy, w, &sub, x, y, AllPlanes);
}

static int grab(Window w, int width, int height) {
    return grabAt(w, 0, 0, width, height);
}

static int xErrors;
static int countError(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    ++xErrors;
    return 0;
}

static void windowSize(Window w, int* width, int* height) {
    XWindowAttributes a;
    XGetWindowAttributes(dpy, w, &a);
    *width = a.width;
    *height = a.height;
}

static int differs(int width, int height) {
    for (int y = 0; y < height; ++y) {
        const unsigned* row = (const unsigned*)(shot->data + (size_t)y * shot->bytes_per_line);
        if (memcmp(row, previous + (size_t)y * width, (size_t)width * 4)) return 1;
    }
    return 0;
}

static void remember(int width, int height) {
    for (int y = 0; y < height; ++y)
        memcpy(previous + (size_t)y * width, shot->data + (size_t)y * shot->bytes_per_line,
               (size_t)width * 4);
}

// Whether the image's top left width x height holds more than one colour (every other pixel looked at).
static int severalColours(int width, int height) {
    const unsigned first = *(const unsigned*)shot->data & 0xFFFFFF;
    for (int y = 0; y < height; y += 2) {
        const unsigned* row = (const unsigned*)(shot->data + (size_t)y * shot->bytes_per_line);
        for (int x = 0; x < width; x += 2)
            if ((row[x] & 0xFFFFFF) != first) return 1;
    }
    return 0;
}

// --- Waiting on the server's reports ----------------------------------------------------------------------

static int damageEvent;

// Waits at most `ms` for anything from the server.
static void waitForServer(double ms) {
    XFlush(dpy);
    if (XPending(dpy)) return;
    struct pollfd connection = {ConnectionNumber(dpy), POLLIN, 0};
    poll(&connection, 1, (int)(ms < 1 ? 1 : ms));
}

// A paint: the server reports each rectangle drawn on the window (a damage object reporting raw rectangles),
// and the rectangle is then read. It counts as a paint when it holds more than one colour (a clear to one
// colour is not yet a picture) and no later report in the queue overlaps it: the server answers the read
// after every drawing reported before it, so pixels under a later report may be that drawing's.
static Bool overlapsRect(Display* d, XEvent* e, XPointer arg) {
    (void)d;
    XRectangle* r = (XRectangle*)arg;  // made empty once a report overlaps it
    if (e->type == damageEvent + XDamageNotify && r->width) {
        const XRectangle a = ((XDamageNotifyEvent*)e)->area;
        if (a.x < r->x + r->width && r->x < a.x + a.width && a.y < r->y + r->height && r->y < a.y + a.height)
            r->width = 0;
    }
    return False;
}

static int isPaint(Window w, XRectangle area, int width, int height) {
    if (area.width == 0 || area.height == 0 || area.x + area.width > width || area.y + area.height > height)
        return 0;
    if (!grabAt(w, area.x, area.y, area.width, area.height) || !severalColours(area.width, area.height))
        return 0;
    XRectangle probe = area;
    XEvent e;
    XCheckIfEvent(dpy, &e, overlapsRect, (XPointer)&probe);
    return probe.width != 0;
}

static void drainEvents(void) {
    XSync(dpy, False);
    for (XEvent e; XPending(dpy);) XNextEvent(dpy, &e);
}

// Waits until the server reports drawing on the window (`damage`, reporting once it is non-empty) that left
// its pixels other than those remembered; answers the milliseconds since `since`, or -1.
static double untilDrawn(Window w, Damage damage, int width, int height, double since, double timeoutMs) {
    for (;;) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type != damageEvent + XDamageNotify) continue;
            const double at = nowMs() - since;
            XDamageSubtract(dpy, damage, None, None);
            if (grab(w, width, height) && differs(width, height)) return at;
        }
        const double left = timeoutMs - (nowMs() - since);
        if (left <= 0) return -1;
        waitForServer(left);
    }
}

// The first resize to width x height, straight from the window's size now, timed from the request: the
// program's first paint in the resized window (see isPaint), the moment every pixel of the window has been
// drawn since the resize (the union of the reported rectangles covers it), and the last drawing before the
// program rests (no report for 0.5 s and no CPU used for 0.3 s).
static void firstResize(Window w, int width, int height, double* paint, double* whole, double* sharp) {
    *paint = *whole = *sharp = -1;
    const Damage damage = XDamageCreate(dpy, w, XDamageReportRawRectangles);
    XRectangle all = {0, 0, (unsigned short)width, (unsigned short)height};
    const XserverRegion window = XFixesCreateRegion(dpy, &all, 1);
    const XserverRegion covered = XFixesCreateRegion(dpy, NULL, 0);
    const XserverRegion missing = XFixesCreateRegion(dpy, NULL, 0);
    drainEvents();

    const double sent = nowMs();
    XResizeWindow(dpy, w, width, height);
    XFlush(dpy);
    double lastReport = nowMs(), lastCpu = cpuMs(), cpuChanged = nowMs(), cpuLook = nowMs();
    while (nowMs() - sent < 20000) {
        int drawn = 0;
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type != damageEvent + XDamageNotify) continue;
            const double at = nowMs() - sent;
            const XRectangle area = ((XDamageNotifyEvent*)&e)->area;
            lastReport = nowMs();
            drawn = 1;
            const XserverRegion part = XFixesCreateRegion(dpy, (XRectangle*)&area, 1);
            XFixesUnionRegion(dpy, covered, covered, part);
            XFixesDestroyRegion(dpy, part);
            if (*paint < 0 && isPaint(w, area, width, height)) *paint = at;
            if (*paint >= 0 && *whole < 0) {
                XFixesSubtractRegion(dpy, missing, window, covered);
                int left = 0;
                XRectangle* gaps = XFixesFetchRegion(dpy, missing, &left);
                if (gaps) XFree(gaps);
                if (left == 0) *whole = at;
            }
            *sharp = at;
            if (trace)
                fprintf(stderr, "window_probe: resize to %dx%d, +%.1f ms: %dx%d+%d+%d\n", width, height, at,
                        area.width, area.height, area.x, area.y);
        }
        if (nowMs() - cpuLook >= 50) {
            cpuLook = nowMs();
            const double c = cpuMs();
            if (c != lastCpu) lastCpu = c, cpuChanged = nowMs();
        }
        if (!drawn && nowMs() - lastReport >= 500 && nowMs() - cpuChanged >= 300) break;
        waitForServer(10);
    }
    XFixesDestroyRegion(dpy, window);
    XFixesDestroyRegion(dpy, covered);
    XFixesDestroyRegion(dpy, missing);
    XDamageDestroy(dpy, damage);
    XSync(dpy, False);
}

static void pressKey(const char* name) {
    const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(name));
    if (!code) fail("unknown key");
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    XFlush(dpy);
}

static int compareDoubles(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static double median(double* v, int n) {
    qsort(v, n, sizeof *v, compareDoubles);
    return n ? (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2) : -1;
}

// --- The launch -------------------------------------------------------------------------------------------

// Follows the top-level windows from launch until one is mapped and shows pixels. The window last mapped has
// a damage object, and each rectangle it reports is read (see isPaint); in case a way of drawing goes
// unreported, the whole window is read every 20 ms besides. Threads are counted every millisecond meanwhile.
static Window launchWindow(Window root, double launch) {
    int maps = 0, destroys = 0, byFallback = 0;
    Window window = 0;
    Damage damage = 0;
    double firstMap = -1, firstPixels = -1, lastLook = 0;
    while (firstPixels < 0) {
        if (nowMs() - launch > 20000) fail("no pixels within 20 s");
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == MapNotify && e.xmap.event == root) {
                ++maps;
                if (firstMap < 0) firstMap = nowMs() - launch;
                window = e.xmap.window;
                if (damage) XDamageDestroy(dpy, damage);
                damage = XDamageCreate(dpy, window, XDamageReportRawRectangles);
                lastLook = 0;  // it may have drawn before the damage object was there
            } else if (e.type == DestroyNotify && e.xdestroywindow.event == root) {
                ++destroys;
                if (e.xdestroywindow.window == window) window = 0, damage = 0;
            } else if (e.type == damageEvent + XDamageNotify && window && firstPixels < 0) {
                int width, height;
                windowSize(window, &width, &height);
                const double at = nowMs();
                if (isPaint(window, ((XDamageNotifyEvent*)&e)->area, width, height))
                    firstPixels = at - launch;
            }
        }
        if (firstPixels < 0 && window && nowMs() - lastLook >= 20) {
            lastLook = nowMs();
            int width, height;
            windowSize(window, &width, &height);
            if (grab(window, width, height) && severalColours(width, height)) {
                firstPixels = lastLook - launch;
                byFallback = 1;
            }
        }
        noteThreads();
        waitForServer(1);
    }
    if (damage) XDamageDestroy(dpy, damage);
    XSync(dpy, False);
    int width, height;
    windowSize(window, &width, &height);
    printf("maps %d\ndestroys %d\nfirst_map_ms %.1f\nfirst_pixels_ms %.1f\nfirst_pixels_by_fallback %d\n",
           maps, destroys, firstMap, firstPixels, byFallback);
    printf("launch_width %d\nlaunch_height %d\n", width, height);
    return window;
}

int main(int argc, char** argv) {
    const char* keys = "Right,Left";
    const char* enter = NULL;
    const char* sizes = "720x1280,1440x2560,2880x5120";
    int keyW = 720, keyH = 1280;
    int repeat = 9, program = 0;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--")) {
            program = i + 1;
            break;
        }
        if (!strcmp(argv[i], "--trace")) {
            trace = 1;
            continue;
        }
        if (i + 1 >= argc) fail("a flag needs a value");
        if (!strcmp(argv[i], "--keys"))
            keys = argv[++i];
        else if (!strcmp(argv[i], "--enter"))
            enter = argv[++i];
        else if (!strcmp(argv[i], "--sizes"))
            sizes = argv[++i];
        else if (!strcmp(argv[i], "--key-size")) {
            if (sscanf(argv[++i], "%dx%d", &keyW, &keyH) != 2) fail("--key-size WxH");
        } else if (!strcmp(argv[i], "--repeat"))
            repeat = atoi(argv[++i]);
        else
            fail("unknown flag");
    }
    if (!program || program >= argc) fail("usage: window_probe [flags] -- PROGRAM ARGS...");
    dpy = XOpenDisplay(NULL);
    if (!dpy) fail("cannot open the display");
    XSetErrorHandler(countError);
    int damageError = 0, fixesEvent = 0, fixesError = 0;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) fail("no DAMAGE extension");
    if (!XFixesQueryExtension(dpy, &fixesEvent, &fixesError)) fail("no XFIXES extension");
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    makeShot(DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy)));
    XSync(dpy, False);

    const double launch = nowMs();
    child = fork();
    if (child == 0) {
        execvp(argv[program], argv + program);
        _exit(127);
    }

    const Window window = launchWindow(root, launch);
    waitStill(500, 15000, 1);
    printf("launch_cpu_ms %.0f\nlaunch_threads_max %d\n", cpuMs(), mostThreads);
    int dropped = 0;
    printf("menu_wakeups_per_s %.1f\n", wakeupsPerSecond(3000, &dropped));
    printf("menu_wakeup_windows_dropped %d\n", dropped);

    if (enter) {
        pressKey(enter);
        waitStill(500, 10000, 0);
    }
    printf("level_wakeups_per_s %.1f\n", wakeupsPerSecond(3000, &dropped));
    printf("level_wakeup_windows_dropped %d\n", dropped);
    printf("level_peak_rss_mb %.1f\nthreads %ld\n", statusKb("VmHWM:") / 1024.0, statField(20));

    // The first resize to each size, one after the other from the launch size.
    XMoveWindow(dpy, window, 0, 0);
    XSync(dpy, False);
    for (const char* s = sizes; s && *s;) {
        int w = 0, h = 0;
        if (sscanf(s, "%dx%d", &w, &h) != 2) break;
        int nowW, nowH;
        windowSize(window, &nowW, &nowH);
        if (w != nowW || h != nowH) {
            double paint, whole, sharp;
            firstResize(window, w, h, &paint, &whole, &sharp);
            printf("resize_%dx%d_paint_ms %.1f\nresize_%dx%d_whole_ms %.1f\nresize_%dx%d_sharp_ms %.1f\n", w,
                   h, paint, w, h, whole, w, h, sharp);
            waitStill(300, 5000, 0);
        }
        s = strchr(s, ',');
        if (s) ++s;
    }

    // Key -> frame at the key size.
    XMoveResizeWindow(dpy, window, 0, 0, keyW, keyH);
    XSync(dpy, False);
    waitStill(300, 5000, 0);
    // No window manager gives the focus: the probe does, and keeps the pointer inside the window.
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), keyW / 2, keyH / 2, CurrentTime);
    XSetInputFocus(dpy, window, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
    const Damage damage = XDamageCreate(dpy, window, XDamageReportNonEmpty);
    double latencies[64];
    int got = 0;
    char keyA[32] = "Right", keyB[32] = "Left";
    sscanf(keys, "%31[^,],%31s", keyA, keyB);
    for (int i = 0; i < repeat && i < 64; ++i) {
        int width, height;
        windowSize(window, &width, &height);
        grab(window, width, height);
        remember(width, height);
        XDamageSubtract(dpy, damage, None, None);
        drainEvents();  // reports of what was drawn before
        const double sent = nowMs();
        pressKey(i % 2 ? keyB : keyA);
        const double t = untilDrawn(window, damage, width, height, sent, 2000);
        if (t >= 0) latencies[got++] = t;
        waitStill(200, 3000, 0);
    }
    printf("key_frame_ms %.2f\n", median(latencies, got));
    XDamageDestroy(dpy, damage);

    printf("peak_rss_mb %.1f\n", statusKb("VmHWM:") / 1024.0);
    kill(child, SIGTERM);
    for (int i = 0; i < 50 && waitpid(child, NULL, WNOHANG) == 0; ++i) sleepMs(20);
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
    if (xErrors)
        fprintf(stderr, "window_probe: %d X errors (reading a window that went, or lies off the screen)\n",
                xErrors);
    return 0;
}
