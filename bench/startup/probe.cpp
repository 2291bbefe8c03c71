// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up probe: starts a program and sees, from the X server's own events,
// when its window is mapped and when it is first painted.
//
//   startup-probe [-i] [-v] -- program [args...]
//
// Before it forks, the probe listens on the root window for the maps of its
// children (SubstructureNotify) and for damage anywhere on the screen. It
// stamps CLOCK_MONOTONIC in the child just before exec, at the first map of a
// top-level window at least 10 x 10 in size, and at the first damage inside
// that window's client area after the map. With -i it then also takes the
// resident memory of the program's whole process tree 3 s after exec and its
// CPU time from 3 s to 13 s. It prints one line:
//   map_ms paint_ms [rss_kib cpu_percent_of_a_core]
// and ends the program with SIGTERM. -v reports every event on stderr.

#include <dirent.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

static int verbose;

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void die(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fputs("startup-probe: ", stderr);
    vfprintf(stderr, fmt, ap);
    fputc('\n', stderr);
    va_end(ap);
    exit(2);
}

// The parent of a process, from /proc; -1 when it is gone.
static pid_t parent_of(pid_t pid) {
    char path[64], buf[512];
    snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    const char* close = strrchr(buf, ')'); // the command name may hold spaces
    int ppid = -1;
    if (!close || sscanf(close + 2, "%*c %d", &ppid) != 1) return -1;
    return ppid;
}

static int in_tree(pid_t pid, pid_t root) {
    for (int depth = 0; pid > 1 && depth < 64; ++depth) {
        if (pid == root) return 1;
        pid = parent_of(pid);
    }
    return 0;
}

// Sums, over every live process of the tree under root, the resident set in
// KiB and the run time of all its threads in nanoseconds.
static void tree_usage(pid_t root, long* rss_kib, unsigned long long* run_ns) {
    *rss_kib = 0;
    *run_ns = 0;
    DIR* proc = opendir("/proc");
    if (!proc) die("cannot read /proc");
    struct dirent* e;
    while ((e = readdir(proc))) {
        const pid_t pid = (pid_t)atoi(e->d_name);
        if (pid <= 0 || !in_tree(pid, root)) continue;
        char path[320], line[256];
        snprintf(path, sizeof path, "/proc/%d/status", pid);
        FILE* f = fopen(path, "r");
        if (!f) continue;
        while (fgets(line, sizeof line, f)) {
            long kib;
            if (sscanf(line, "VmRSS: %ld", &kib) == 1) *rss_kib += kib;
        }
        fclose(f);
        snprintf(path, sizeof path, "/proc/%d/task", pid);
        DIR* tasks = opendir(path);
        if (!tasks) continue;
        struct dirent* t;
        while ((t = readdir(tasks))) {
            if (t->d_name[0] == '.') continue;
            snprintf(path, sizeof path, "/proc/%d/task/%s/schedstat", pid, t->d_name);
            FILE* s = fopen(path, "r");
            if (!s) continue;
            unsigned long long ns;
            if (fscanf(s, "%llu", &ns) == 1) *run_ns += ns;
            fclose(s);
        }
        closedir(tasks);
    }
    closedir(proc);
}

struct rect_t {
    int x, y, w, h;
};

// The window a managed top-level holds: the window manager's frame contains
// the client, which carries WM_STATE. Without a window manager it is the
// top-level itself.
static xcb_window_t find_client(xcb_connection_t* c, xcb_window_t w, xcb_atom_t wm_state,
                                int depth) {
    xcb_get_property_reply_t* p =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, wm_state, XCB_ATOM_ANY, 0, 0), NULL);
    const int has = p && p->type != XCB_NONE;
    free(p);
    if (has) return w;
    if (depth > 3) return XCB_NONE;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), NULL);
    if (!tree) return XCB_NONE;
    xcb_window_t* kids = xcb_query_tree_children(tree);
    xcb_window_t found = XCB_NONE;
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
        found = find_client(c, kids[i], wm_state, depth + 1);
    free(tree);
    return found;
}

// The client area of a mapped top-level in root coordinates.
static rect_t client_area(xcb_connection_t* c, xcb_window_t root, xcb_window_t top,
                          xcb_atom_t wm_state) {
    xcb_window_t client = find_client(c, top, wm_state, 0);
    if (!client) client = top;
    rect_t r{};
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, client), NULL);
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, client, root, 0, 0), NULL);
    if (g && t) r = rect_t{t->dst_x, t->dst_y, g->width, g->height};
    free(g);
    free(t);
    return r;
}

static int overlaps(rect_t a, xcb_rectangle_t b) {
    return a.x < b.x + b.width && b.x < a.x + a.w && a.y < b.y + b.height && b.y < a.y + a.h;
}

int main(int argc, char** argv) {
    int idle = 0, argi = 1;
    for (; argi < argc && argv[argi][0] == '-'; ++argi) {
        if (!strcmp(argv[argi], "--")) {
            ++argi;
            break;
        }
        if (!strcmp(argv[argi], "-i"))
            idle = 1;
        else if (!strcmp(argv[argi], "-v"))
            verbose = 1;
        else
            die("unknown option %s", argv[argi]);
    }
    if (argi >= argc) die("usage: startup-probe [-i] [-v] -- program [args...]");

    int screen_no;
    xcb_connection_t* c = xcb_connect(NULL, &screen_no);
    if (xcb_connection_has_error(c)) die("cannot open the display");
    xcb_screen_iterator_t si = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_no; ++i)
        xcb_screen_next(&si);
    const xcb_window_t root = si.data->root;

    const xcb_query_extension_reply_t* dext = xcb_get_extension_data(c, &xcb_damage_id);
    if (!dext || !dext->present) die("the X server has no Damage extension");
    free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), NULL));
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    xcb_damage_create(c, damage, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 8, "WM_STATE"), NULL);
    const xcb_atom_t wm_state = atom ? atom->atom : XCB_NONE;
    free(atom);
    // A round trip: the server has taken the selection and the damage object
    // before the program can map anything.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL));

    auto* exec_at = static_cast<double*>(
        mmap(NULL, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (exec_at == MAP_FAILED) die("mmap failed");
    const pid_t child = fork();
    if (child < 0) die("fork failed");
    if (child == 0) {
        close(xcb_get_file_descriptor(c));
        *exec_at = now_ms();
        execvp(argv[argi], argv + argi);
        _exit(127);
    }

    double map_at = 0, paint_at = 0;
    xcb_window_t top = XCB_NONE;
    rect_t area{};
    const double deadline = now_ms() + 20000;
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (!paint_at) {
        xcb_generic_event_t* ev;
        while ((ev = xcb_poll_for_event(c))) {
            const double t = now_ms();
            const uint8_t type = ev->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && !map_at) {
                const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(ev);
                xcb_get_geometry_reply_t* g =
                    xcb_get_geometry_reply(c, xcb_get_geometry(c, m->window), NULL);
                if (g && g->width >= 10 && g->height >= 10) {
                    map_at = t;
                    top = m->window;
                    area = client_area(c, root, top, wm_state);
                }
                if (verbose)
                    fprintf(stderr, "%8.2f map 0x%x %ux%u; client area %d,%d %dx%d\n", t - *exec_at,
                            m->window, g ? g->width : 0, g ? g->height : 0, area.x, area.y, area.w,
                            area.h);
                free(g);
            } else if (type == dext->first_event + XCB_DAMAGE_NOTIFY) {
                const auto* d = reinterpret_cast<const xcb_damage_notify_event_t*>(ev);
                const int inside = map_at && overlaps(area, d->area);
                if (verbose)
                    fprintf(stderr, "%8.2f damage %d,%d %ux%u%s\n", t - *exec_at, d->area.x,
                            d->area.y, d->area.width, d->area.height, inside ? " (client)" : "");
                if (inside && !paint_at) paint_at = t;
            } else if (verbose && type == 0) {
                fprintf(stderr, "X error %u\n",
                        reinterpret_cast<xcb_generic_error_t*>(ev)->error_code);
            }
            free(ev);
        }
        if (xcb_connection_has_error(c)) die("lost the display");
        if (paint_at) break;
        int status;
        if (waitpid(child, &status, WNOHANG) == child)
            die("%s ended before its first paint", argv[argi]);
        if (now_ms() > deadline) {
            kill(child, SIGKILL);
            die("%s showed no painted window within 20 s", argv[argi]);
        }
        poll(&pfd, 1, 50);
    }
    xcb_damage_destroy(c, damage);
    xcb_flush(c);

    printf("%.2f %.2f", map_at - *exec_at, paint_at - *exec_at);
    if (idle) {
        long rss, rss_end;
        unsigned long long ns0, ns1;
        struct timespec at;
        const double ms_since = now_ms() - *exec_at;
        if (ms_since < 3000) {
            const double wait = 3000 - ms_since;
            at.tv_sec = (time_t)(wait / 1000);
            at.tv_nsec = (long)((wait - at.tv_sec * 1000) * 1e6);
            nanosleep(&at, NULL);
        }
        const double from = now_ms();
        tree_usage(child, &rss, &ns0);
        at = timespec{10, 0};
        nanosleep(&at, NULL);
        tree_usage(child, &rss_end, &ns1);
        const double span_ms = now_ms() - from;
        printf(" %ld %.3f", rss, 100.0 * (double)(ns1 - ns0) / 1e6 / span_ms);
    }
    printf("\n");
    fflush(stdout);
    kill(child, SIGTERM);
    int status;
    waitpid(child, &status, 0);
    xcb_disconnect(c);
    return 0;
}
