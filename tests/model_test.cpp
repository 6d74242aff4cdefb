// A long, seeded, random run against the real DLL, checked after every step against a small model
// of the library written here. On a failure it prints the seed and the shortest list of steps it
// can reduce the run to, so that the fault can be replayed.
//
//   MORVANEC_MODEL_SEED=n    another seed (default below)
//   MORVANEC_MODEL_STEPS=n   a longer soak (default 100000)
#include "host.h"

#include <chrono>
#include <cstdlib>
#include <deque>
#include <limits>
#include <random>
#include <sstream>

namespace {

enum Kind {
    kEnable, kDisable, kInit, kQuery, kHold, kRelease,
    kMove, kKeyUp, kOther, kThreadMessage,
    kReenterPump, kReenterHold, kReenterRelease,
};

// One step of a run. Which fields count depends on the kind.
struct Step {
    Kind kind;
    int win = 0;          // 0: window A, 1: window B
    int x = 0, y = 0;     // a mouse position: screen for kHold, client for posted moves
    double key = 0;       // host key code for kHold / kReenterHold
    UINT message = 0;     // kOther: the message; kKeyUp: the key's virtual key
    bool hotDown = false; // kKeyUp: the hot key's state set before the key-up
    BYTE noiseKey = 0;    // kKeyUp: another key set down (unless it is the hot key)
    intptr_t junk = 0;    // values for the ignored parameters
};

std::string Describe(const Step &s)
{
    std::ostringstream o;
    const char *w = s.win ? "B" : "A";
    switch (s.kind) {
    case kEnable: o << "enable"; break;
    case kDisable: o << "disable"; break;
    case kInit: o << "init"; break;
    case kQuery: o << "isHotKeyPressed"; break;
    case kHold: o << "holdMouse(" << s.key << ") with the cursor at screen (" << s.x << ", " << s.y << ")"; break;
    case kRelease: o << "releaseMouse"; break;
    case kMove: o << "post WM_MOUSEMOVE (" << s.x << ", " << s.y << ") to " << w; break;
    case kKeyUp:
        o << "post WM_KEYUP 0x" << std::hex << s.message << std::dec << " to " << w << ", hot key "
          << (s.hotDown ? "down" : "up") << ", key " << int(s.noiseKey) << " down";
        break;
    case kOther: o << "post message 0x" << std::hex << s.message << std::dec << " to " << w; break;
    case kThreadMessage: o << "post a thread message"; break;
    case kReenterPump:
        o << "post WM_MOUSEMOVE (" << s.x << ", " << s.y << ") to " << w << " and (" << s.y << ", " << s.x
          << ") to the other; the first keystroke pumps";
        break;
    case kReenterHold:
        o << "post WM_MOUSEMOVE (" << s.x << ", " << s.y << ") to " << w << "; the first keystroke calls holdMouse("
          << s.key << ")";
        break;
    case kReenterRelease:
        o << "post WM_MOUSEMOVE (" << s.x << ", " << s.y << ") to " << w << "; the first keystroke calls releaseMouse";
        break;
    }
    if (s.junk)
        o << " [ignored parameters " << s.junk << "]";
    return o.str();
}

double RandomKey(std::mt19937_64 &rng)
{
    static const double odd[] = {
        -0.5, -0.999, 256.99, 257.0, -1.0, 97.9, 1e300, -1e300, 65536.0 + 'a', 4294967296.0 + 'a',
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
    };
    switch (rng() % 4) {
    case 0: return static_cast<double>('a' + rng() % 26);
    case 1: return static_cast<double>(rng() % 257);
    case 2: return static_cast<double>(rng() % 257) + (rng() % 100) / 100.0;
    default: return odd[rng() % (sizeof odd / sizeof odd[0])];
    }
}

std::vector<Step> Generate(uint64_t seed, size_t count)
{
    std::mt19937_64 rng(seed);
    const intptr_t junks[] = {0, 0, 0, -1, 0x7FFFFFFF, INTPTR_MIN, 12345};
    std::vector<Step> steps;
    steps.reserve(count);
    for (size_t i = 0; i < count; i++) {
        Step s;
        unsigned r = rng() % 100;
        s.kind = r < 30 ? kMove : r < 48 ? kKeyUp : r < 56 ? kOther : r < 60 ? kThreadMessage : r < 69 ? kHold
               : r < 77 ? kRelease : r < 80 ? kEnable : r < 82 ? kDisable : r < 84 ? kInit : r < 88 ? kQuery
               : r < 92 ? kReenterPump : r < 96 ? kReenterHold : kReenterRelease;
        s.win = rng() % 2;
        s.x = static_cast<int>(rng() % 1024);
        s.y = static_cast<int>(rng() % 768);
        if (s.kind == kMove || s.kind == kReenterPump || s.kind == kReenterHold || s.kind == kReenterRelease) {
            s.x -= 512;  // client coordinates, negative ones too
            s.y -= 384;
        }
        s.key = RandomKey(rng);
        static const UINT others[] = {kMarker, WM_LBUTTONDOWN, WM_KEYDOWN, WM_SYSKEYUP, WM_CHAR};
        s.message = s.kind == kKeyUp ? static_cast<UINT>(rng() % 256) : others[rng() % 5];
        s.hotDown = rng() % 2;
        s.noiseKey = static_cast<BYTE>(rng() % 256);
        s.junk = junks[rng() % 7];
        steps.push_back(s);
    }
    return steps;
}

// The library's state as the host can know it, and the simulation of the hook over a queue.
struct Model {
    bool hooked = false;
    int captured = -1;  // index of the host window, -1 before one is captured
    LPARAM mousePt = 0;
    bool hold = false, hotKeyPressed = false, selfMsg = false;
    WORD hotKey = 0;
    BYTE eventKey = 0;
    int counter = 0;       // display counter relative to the start of the run
    BYTE keys[256] = {};   // the keyboard state the test has set
    POINT origin[2] = {};  // screen position of each window's client origin
    POINT cursor = {};     // where the cursor is expected after the last move the test knows of
    bool cursorKnown = false;
    POINT screenMax = {};

    struct Queued {
        int win;  // -1: a thread message
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::deque<Queued> queue;
    Rows expected[2];
    int reentry = 0;  // kind of re-entry armed for the first synthetic key-down, 0 when none
    double reentryKey = 0;

    void Hold(double key)
    {
        POINT p = cursor;
        if (captured >= 0) {
            p.x -= origin[captured].x;
            p.y -= origin[captured].y;
        }
        mousePt = Packed(p.x, p.y);
        hotKey = ExpectedHotKey(key);
        eventKey = static_cast<BYTE>(hotKey & 0xFF);
        hotKeyPressed = true;
        hold = true;
        counter--;
    }

    void Release()
    {
        hold = false;
        POINT p = {static_cast<SHORT>(LOWORD(mousePt)), static_cast<SHORT>(HIWORD(mousePt))};
        if (captured >= 0) {
            p.x += origin[captured].x;
            p.y += origin[captured].y;
        }
        cursor.x = std::min(std::max(p.x, 0L), screenMax.x);
        cursor.y = std::min(std::max(p.y, 0L), screenMax.y);
        counter++;
    }

    // The synthetic pair, with whatever the host does while handling the key-down.
    void Keystroke()
    {
        selfMsg = true;
        if (captured >= 0)
            expected[captured].push_back({WM_KEYDOWN, eventKey, kSynthDown});
        if (reentry && captured >= 0) {
            int what = reentry;
            reentry = 0;
            if (what == kReenterPump)
                Retrieve();
            else if (what == kReenterHold)
                Hold(reentryKey);
            else
                Release();
        }
        if (captured >= 0)
            expected[captured].push_back({WM_KEYUP, eventKey, kSynthUp});
        selfMsg = false;
    }

    // Retrieves and dispatches everything queued, as Pump does, through the modelled hook.
    void Retrieve()
    {
        while (!queue.empty()) {
            Queued m = queue.front();
            queue.pop_front();
            if (hooked && !selfMsg) {
                if (captured < 0 && m.win >= 0)
                    captured = m.win;
                if (m.message == WM_MOUSEMOVE && hold) {
                    m.lParam = mousePt;
                    Keystroke();
                }
                if (m.message == WM_KEYUP && hold) {
                    hotKeyPressed = (keys[hotKey & 0xFF] & 0x80) != 0;
                    if (!hotKeyPressed)
                        Keystroke();
                }
            }
            if (m.win >= 0)
                expected[m.win].push_back({m.message, m.wParam, m.lParam});
        }
    }
};

// Runs steps against a freshly loaded library and the model; returns the index of the first step
// after which they disagree (what differed in `why`), or -1.
long RunSteps(const std::vector<Step> &steps, TestWindow *const wins[2], std::string &why)
{
    Library lib;
    if (!lib.Load()) {
        why = "cannot load the library";
        return 0;
    }
    Model model;
    for (int i = 0; i < 2; i++) {
        model.origin[i] = wins[i]->ClientToScreenPt(0, 0);
        wins[i]->log.clear();
    }
    model.screenMax = {GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1};
    SetKeyboardState(model.keys);
    const int counterAtStart = CursorCount();

    bool armed = false;
    double armedKey = 0;
    int armedKind = 0;
    for (TestWindow *w : {wins[0], wins[1]}) {
        w->onMessage = [&](UINT m, WPARAM, LPARAM lParam) {
            if (!armed || m != WM_KEYDOWN || lParam != kSynthDown)
                return;
            armed = false;
            if (armedKind == kReenterPump)
                Pump();
            else if (armedKind == kReenterHold)
                lib.Hold(armedKey);
            else
                lib.Release();
        };
    }

    long failedAt = -1;
    for (size_t i = 0; i < steps.size() && failedAt < 0; i++) {
        const Step &s = steps[i];
        std::ostringstream bad;
        auto expectEq = [&](double got, double want, const char *what) {
            if (got != want)
                bad << what << " returned " << got << ", expected " << want << "; ";
        };
        bool exported = true;
        switch (s.kind) {
        case kEnable:
            expectEq(lib.enable(s.junk, s.key, s.junk, -s.junk), 1.0, "enable");
            model.hooked = true;
            break;
        case kDisable:
            expectEq(lib.disable(s.junk, s.key, s.junk, -s.junk), 0.0, "disable");
            model.hooked = false;
            break;
        case kInit:
            expectEq(lib.init(s.junk, s.key, s.junk, -s.junk), 0.0, "init");
            break;
        case kQuery:
            break;  // checked after every step
        case kHold:
            SetCursorPos(s.x, s.y);
            model.cursor = {s.x, s.y};
            model.cursorKnown = true;
            expectEq(lib.holdMouse(s.junk, s.key, -s.junk, s.junk), 0.0, "holdMouse");
            model.Hold(s.key);
            break;
        case kRelease:
            expectEq(lib.releaseMouse(s.junk, s.key, s.junk, s.junk), 0.0, "releaseMouse");
            model.Release();
            model.cursorKnown = true;
            break;
        default:
            exported = false;
            break;
        }

        if (!exported) {
            Model::Queued q = {s.win, WM_MOUSEMOVE, kPosted, static_cast<DWORD>(Packed(s.x, s.y))};
            if (s.kind == kKeyUp) {
                q = {s.win, WM_KEYUP, s.message, 0xC0000001};
                BYTE keys[256] = {};
                keys[s.noiseKey] = 0x80;
                keys[model.hotKey & 0xFF] = s.hotDown ? 0x80 : 0;
                SetKeyboardState(keys);
                memcpy(model.keys, keys, sizeof keys);
            } else if (s.kind == kOther) {
                q = {s.win, s.message, 'Q', 0x00100001};
            } else if (s.kind == kThreadMessage) {
                q = {-1, kMarker, 1, 2};
            }
            if (q.win >= 0)
                PostMessageA(wins[q.win]->hwnd, q.message, q.wParam, q.lParam);
            else
                PostThreadMessageA(GetCurrentThreadId(), q.message, q.wParam, q.lParam);
            model.queue.push_back(q);
            if (s.kind == kReenterPump) {
                Model::Queued extra = {1 - s.win, WM_MOUSEMOVE, kPosted + 1, static_cast<DWORD>(Packed(s.y, s.x))};
                PostMessageA(wins[extra.win]->hwnd, extra.message, extra.wParam, extra.lParam);
                model.queue.push_back(extra);
            }
            if (s.kind == kReenterPump || s.kind == kReenterHold || s.kind == kReenterRelease) {
                armed = true;
                armedKind = s.kind;
                armedKey = s.key;
                model.reentry = s.kind;
                model.reentryKey = s.key;
                exported = true;  // may call the exports
            }
            Pump();
            model.Retrieve();
            armed = false;
            model.reentry = 0;
        }

        for (int k = 0; k < 2; k++) {
            if (!SameSequence(wins[k]->log, model.expected[k]))
                bad << "window " << (k ? "B" : "A") << ":\n" << SameSequence(wins[k]->log, model.expected[k]).message();
            wins[k]->log.clear();
            model.expected[k].clear();
        }
        expectEq(lib.isHotKeyPressed(s.junk, s.key, s.junk, s.junk), model.hotKeyPressed ? 1.0 : 0.0, "isHotKeyPressed");
        // The counter can move only through the exports: read it after those (and now and then).
        if (exported || i % 16 == 0)
            expectEq(CursorCount() - counterAtStart, model.counter, "display counter (relative)");
        if ((s.kind == kRelease || s.kind == kReenterRelease) && model.cursorKnown) {
            POINT p;
            GetCursorPos(&p);
            if (p.x != model.cursor.x || p.y != model.cursor.y)
                bad << "cursor at (" << p.x << ", " << p.y << "), expected (" << model.cursor.x << ", " << model.cursor.y
                    << "); ";
        }
        if (!bad.str().empty()) {
            why = bad.str();
            failedAt = static_cast<long>(i);
        }
    }

    for (TestWindow *w : {wins[0], wins[1]})
        w->onMessage = nullptr;
    lib.Free();
    Pump();
    for (int c = CursorCount(); c < counterAtStart; c++)
        ShowCursor(TRUE);
    for (int c = CursorCount(); c > counterAtStart; c--)
        ShowCursor(FALSE);
    BYTE none[256] = {};
    SetKeyboardState(none);
    return failedAt;
}

// Removes steps while the run still fails, for as long as the budget lasts.
std::vector<Step> Reduce(std::vector<Step> steps, TestWindow *const wins[2])
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string why;
    for (size_t chunk = steps.size() / 2; chunk >= 1; chunk /= 2) {
        for (size_t at = 0; at < steps.size() && std::chrono::steady_clock::now() < deadline;) {
            std::vector<Step> fewer(steps.begin(), steps.begin() + at);
            fewer.insert(fewer.end(), steps.begin() + std::min(at + chunk, steps.size()), steps.end());
            long failed = fewer.empty() ? -1 : RunSteps(fewer, wins, why);
            if (failed >= 0)
                steps.assign(fewer.begin(), fewer.begin() + failed + 1);
            else
                at += chunk;
        }
    }
    return steps;
}

uint64_t FromEnv(const char *name, uint64_t fallback)
{
    const char *v = getenv(name);
    return v && *v ? strtoull(v, nullptr, 10) : fallback;
}

}  // namespace

TEST(ModelTest, RandomRunAgreesWithTheModel)
{
    const uint64_t seed = FromEnv("MORVANEC_MODEL_SEED", 20261216);
    const size_t count = FromEnv("MORVANEC_MODEL_STEPS", 100000);
    TestWindow a(200, 150), b(300, 250);
    TestWindow *const wins[2] = {&a, &b};
    Pump();

    std::vector<Step> steps = Generate(seed, count);
    std::string why;
    long failed = RunSteps(steps, wins, why);
    if (failed < 0)
        return;

    std::ostringstream report;
    report << "seed " << seed << ": step " << failed << " of " << count << " failed: " << why << "\n";
    steps.resize(failed + 1);
    steps = Reduce(steps, wins);
    RunSteps(steps, wins, why);
    report << "reduced to " << steps.size() << " steps (replay with MORVANEC_MODEL_SEED=" << seed << "):\n";
    for (size_t i = 0; i < steps.size(); i++)
        report << "  " << i << ": " << Describe(steps[i]) << "\n";
    report << "last step: " << why;
    FAIL() << report.str();
}
