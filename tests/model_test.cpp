// A long, seeded, random run against the real DLL, checked after every step against a small model
// of the library written here. On a failure it prints the seed and the shortest list of steps it
// can reduce the run to, so that the fault can be replayed.
//
//   MORVANEC_MODEL_SEED=n    another seed (default below)
//   MORVANEC_MODEL_STEPS=n   a longer soak (default 100000)
#include "host.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <random>
#include <sstream>

namespace {

// What a step does. The first six call an export; kReload unloads the library and loads it again;
// the others post messages and pump, and the re-entering ones have the host act while it handles
// the first synthetic key-down they bring.
enum class Kind {
    kEnable, kDisable, kInit, kQuery, kHold, kRelease,
    kReload,
    kMove, kKeyUp, kOther, kThreadMessage,
    kReenterPump, kReenterHold, kReenterRelease,
};

// Whether a step of this kind calls an export itself and has its result compared. (kQuery
// stands for isHotKeyPressed, which is read after every step.)
bool CallsExport(Kind k)
{
    return k <= Kind::kRelease && k != Kind::kQuery;
}

// Whether a step of this kind may call an export, itself or from the window procedure.
bool MayCallExports(Kind k)
{
    return k <= Kind::kRelease || k >= Kind::kReenterPump;
}

// One step of a run. Each field counts only for the kinds its comment names.
struct Step {
    Kind kind = Kind::kQuery;
    int win = 0;              // posted messages: 0 window A, 1 window B
    POINT client = {};        // kMove, kReenter*: the move posted, client coordinates of win
    POINT cursor = {};        // kHold, kReenterHold: where the cursor is put before holdMouse, screen
    double key = 0;           // kHold, kReenterHold: the host key code
    UINT message = 0;         // kOther: the message posted
    BYTE keyUp = 0;           // kKeyUp: virtual key of the key-up posted
    bool hotKeyDown = false;  // kKeyUp: the hot key's state set before it
    BYTE otherKeyDown = 0;    // kKeyUp: another key set down (unless it is the hot key)
    // Every kind, since isHotKeyPressed is read after each step: values for the parameters the
    // exports ignore, the integers and (but in holdMouse) the double.
    intptr_t junk = 0;
    double junkDouble = 0;
};

std::string Describe(const Step &s)
{
    std::ostringstream o;
    const char *w = s.win ? "B" : "A";
    auto move = [&] { o << "post WM_MOUSEMOVE (" << s.client.x << ", " << s.client.y << ") to " << w; };
    switch (s.kind) {
    case Kind::kEnable: o << "enable"; break;
    case Kind::kDisable: o << "disable"; break;
    case Kind::kInit: o << "init"; break;
    case Kind::kQuery: o << "isHotKeyPressed"; break;
    case Kind::kHold: o << "holdMouse(" << s.key << ") with the cursor at screen (" << s.cursor.x << ", " << s.cursor.y << ")"; break;
    case Kind::kRelease: o << "releaseMouse"; break;
    case Kind::kReload: o << "unload and load the library"; break;
    case Kind::kMove: move(); break;
    case Kind::kKeyUp:
        o << "post WM_KEYUP 0x" << std::hex << int(s.keyUp) << std::dec << " to " << w << ", hot key "
          << (s.hotKeyDown ? "down" : "up") << ", key " << int(s.otherKeyDown) << " down";
        break;
    case Kind::kOther: o << "post message 0x" << std::hex << s.message << std::dec << " to " << w; break;
    case Kind::kThreadMessage: o << "post a thread message"; break;
    case Kind::kReenterPump:
        move();
        o << " and (" << s.client.y << ", " << s.client.x << ") to the other; the first keystroke pumps";
        break;
    case Kind::kReenterHold:
        move();
        o << "; the first keystroke moves the cursor to screen (" << s.cursor.x << ", " << s.cursor.y
          << ") and calls holdMouse(" << s.key << ")";
        break;
    case Kind::kReenterRelease:
        move();
        o << "; the first keystroke calls releaseMouse";
        break;
    }
    if (s.junk || s.junkDouble)
        o << " [ignored parameters " << s.junk << ", " << s.junkDouble << "]";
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
    // Each kind's share of the steps, in percent.
    static const struct {
        Kind kind;
        unsigned percent;
    } mix[] = {
        {Kind::kMove, 29}, {Kind::kKeyUp, 18}, {Kind::kOther, 8}, {Kind::kThreadMessage, 4},
        {Kind::kHold, 9}, {Kind::kRelease, 8}, {Kind::kReload, 1}, {Kind::kEnable, 3}, {Kind::kDisable, 2},
        {Kind::kInit, 2}, {Kind::kQuery, 4}, {Kind::kReenterPump, 4}, {Kind::kReenterHold, 4},
        {Kind::kReenterRelease, 4},
    };
    static const UINT others[] = {kMarker, WM_LBUTTONDOWN, WM_KEYDOWN, WM_SYSKEYUP, WM_CHAR, WM_NCMOUSEMOVE};
    static const intptr_t junks[] = {0, 0, 0, -1, 0x7FFFFFFF, INTPTR_MIN, 12345};

    std::mt19937_64 rng(seed);
    std::vector<Step> steps(count);
    for (Step &s : steps) {
        unsigned r = rng() % 100;
        for (const auto &m : mix) {
            if (r < m.percent) {
                s.kind = m.kind;
                break;
            }
            r -= m.percent;
        }
        s.win = rng() % 2;
        // Client coordinates reach below zero; a re-entering hold mostly moves the held point.
        s.client = {static_cast<LONG>(rng() % 1024) - 512, static_cast<LONG>(rng() % 768) - 384};
        s.cursor = {static_cast<LONG>(rng() % 1024), static_cast<LONG>(rng() % 768)};
        s.key = RandomKey(rng);
        s.message = others[rng() % (sizeof others / sizeof others[0])];
        s.keyUp = static_cast<BYTE>(rng() % 256);
        s.hotKeyDown = rng() % 2;
        s.otherKeyDown = static_cast<BYTE>(rng() % 256);
        s.junk = junks[rng() % (sizeof junks / sizeof junks[0])];
        s.junkDouble = RandomKey(rng);
    }
    return steps;
}

// A message a step posts: to window win, or to the thread when win is -1.
struct Posted {
    int win;
    Row row;
};

// A posted move as a real one comes: lParam a 32-bit value, not sign-extended like the held point.
Row MoveRow(int x, int y, WPARAM mark)
{
    return {WM_MOUSEMOVE, mark, static_cast<DWORD>(Packed(x, y))};
}

// The messages a step posts, in order.
std::vector<Posted> PostedBy(const Step &s)
{
    switch (s.kind) {
    case Kind::kMove:
    case Kind::kReenterHold:
    case Kind::kReenterRelease:
        return {{s.win, MoveRow(s.client.x, s.client.y, kPosted)}};
    case Kind::kReenterPump:
        return {{s.win, MoveRow(s.client.x, s.client.y, kPosted)}, {1 - s.win, MoveRow(s.client.y, s.client.x, kPosted + 1)}};
    case Kind::kKeyUp: return {{s.win, RealKeyUp(s.keyUp, 0)}};
    case Kind::kOther: return {{s.win, {s.message, 'Q', 0x00100001}}};
    case Kind::kThreadMessage: return {{-1, {kMarker, 1, 2}}};
    default: return {};
    }
}

// The keyboard state a step leaves: a key-up step sets one other key down and the hot key as it
// says; any other step leaves keys as they are.
void KeyboardFor(const Step &s, WORD hotKey, BYTE keys[256])
{
    if (s.kind != Kind::kKeyUp)
        return;
    memset(keys, 0, 256);
    keys[s.otherKeyDown] = 0x80;
    keys[hotKey & 0xFF] = s.hotKeyDown ? 0x80 : 0;
}

// What the host can see after a step, of the real library or of the model.
struct Observed {
    bool hasResult = false;
    double result = 0;  // what the step's export returned, for a step that calls one
    Rows received[2];   // what each window's procedure received
    float pressed = 0;  // isHotKeyPressed
    int counter = 0;    // display counter, relative to the start of the run
    POINT cursor = {};
};

// What is compared after a step: the windows and the flag always; the result of a step that calls
// an export; the counter after a step that may call one, and now and then (only the exports move
// it, and reading it costs); the cursor after a release, once it is known.
struct Checks {
    bool result, counter, cursor;
};

// The library as the host can know it, run over a copy of the thread's queue.
struct Model {
    // The library's own state, as loading leaves it.
    bool hooked = false;
    int captured = -1;  // index of the host window, -1 before one is captured
    LPARAM mousePt = 0;
    bool hold = false, hotKeyPressed = false, selfMsg = false;
    WORD hotKey = 0;
    BYTE eventKey = 0;

    // What the library leaves behind it and the test sets.
    int counter = 0;           // display counter relative to the start of the run
    BYTE keys[256] = {};       // the thread's keyboard state, as the test set it
    POINT origin[2] = {};      // screen position of each window's client origin
    POINT screenMax = {};
    POINT cursor = {};         // where the cursor is, once known
    bool cursorKnown = false;  // not before the first hold or release

    std::deque<Posted> queue;
    Observed seen;                  // what the current step shows the host
    const Step *reentry = nullptr;  // the step whose host action waits for the first synthetic key-down

    // One step, as the host sees it done.
    void Apply(const Step &s, const BYTE stepKeys[256])
    {
        seen = Observed();
        seen.hasResult = CallsExport(s.kind);
        switch (s.kind) {
        case Kind::kEnable: hooked = true; seen.result = 1.0; break;
        case Kind::kDisable: hooked = false; break;
        case Kind::kInit: case Kind::kQuery: break;
        case Kind::kHold:
            cursor = s.cursor;
            cursorKnown = true;
            Hold(s.key);
            break;
        case Kind::kRelease: Release(); break;
        case Kind::kReload:
            // The hook goes with the library; a hidden cursor stays hidden.
            hooked = false;
            captured = -1;
            mousePt = 0;
            hold = hotKeyPressed = selfMsg = false;
            hotKey = 0;
            eventKey = 0;
            break;
        default:
            memcpy(keys, stepKeys, sizeof keys);
            for (const Posted &p : PostedBy(s))
                queue.push_back(p);
            if (s.kind >= Kind::kReenterPump)
                reentry = &s;
            Retrieve();
            reentry = nullptr;
            break;
        }
        seen.pressed = hotKeyPressed ? 1.0f : 0.0f;
        seen.counter = counter;
        seen.cursor = cursor;
    }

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
        cursorKnown = true;
        counter++;
    }

    // The synthetic pair to the host window, with what the host does while handling the key-down.
    void SendKeystroke()
    {
        if (captured < 0)
            return;  // to no window
        selfMsg = true;
        seen.received[captured].push_back(Keystroke(eventKey)[0]);
        if (const Step *s = reentry) {
            reentry = nullptr;
            if (s->kind == Kind::kReenterPump) {
                Retrieve();
            } else if (s->kind == Kind::kReenterHold) {
                cursor = s->cursor;
                cursorKnown = true;
                Hold(s->key);
            } else {
                Release();
            }
        }
        seen.received[captured].push_back(Keystroke(eventKey)[1]);
        selfMsg = false;
    }

    // Retrieves and dispatches everything queued, as Pump does, through the modelled hook.
    void Retrieve()
    {
        while (!queue.empty()) {
            Posted m = queue.front();
            queue.pop_front();
            if (hooked && !selfMsg) {
                if (captured < 0 && m.win >= 0)
                    captured = m.win;
                if (m.row.message == WM_MOUSEMOVE && hold) {
                    m.row.lParam = mousePt;
                    SendKeystroke();
                }
                if (m.row.message == WM_KEYUP && hold) {
                    hotKeyPressed = (keys[hotKey & 0xFF] & 0x80) != 0;
                    if (!hotKeyPressed)
                        SendKeystroke();
                }
            }
            if (m.win >= 0)
                seen.received[m.win].push_back(m.row);
        }
    }
};

// The real side of a run: the library and the two windows, driven as a host drives them.
struct Host {
    Library lib;
    TestWindow *const *wins;
    int counterAtStart = 0;
    bool loaded = false;
    const Step *reentry = nullptr;  // the step whose host action waits for the first synthetic key-down

    explicit Host(TestWindow *const w[2]) : wins(w)
    {
        for (int k = 0; k < 2; k++) {
            wins[k]->log.clear();
            wins[k]->onMessage = [this](UINT m, WPARAM, LPARAM lParam) {
                if (reentry && m == WM_KEYDOWN && lParam == kSynthDown)
                    React();
            };
        }
        ReleaseAllKeys();
        counterAtStart = CursorCount();
    }

    // Leaves the windows, the cursor and the keyboard as they were, the library unloaded.
    ~Host()
    {
        for (int k = 0; k < 2; k++)
            wins[k]->onMessage = nullptr;
        lib.Free();
        Pump();
        SetCursorCount(counterAtStart);
        ReleaseAllKeys();
    }

    // The host's action inside the first synthetic key-down of a re-entering step.
    void React()
    {
        const Step &s = *reentry;
        reentry = nullptr;
        if (s.kind == Kind::kReenterPump) {
            Pump();
        } else if (s.kind == Kind::kReenterHold) {
            SetCursorPos(s.cursor.x, s.cursor.y);
            lib.Hold(s.key);
        } else {
            lib.Release();
        }
    }

    // Carries out one step; notes an export's result in got.
    void Drive(const Step &s, BYTE keys[256], Observed &got)
    {
        got.hasResult = CallsExport(s.kind);
        switch (s.kind) {
        case Kind::kEnable: got.result = lib.enable(s.junk, s.junkDouble, s.junk, ~s.junk); break;
        case Kind::kDisable: got.result = lib.disable(s.junk, s.junkDouble, s.junk, ~s.junk); break;
        case Kind::kInit: got.result = lib.init(s.junk, s.junkDouble, s.junk, ~s.junk); break;
        case Kind::kQuery: break;  // the flag is read after every step
        case Kind::kHold:
            SetCursorPos(s.cursor.x, s.cursor.y);
            got.result = lib.holdMouse(s.junk, s.key, ~s.junk, s.junk);
            break;
        case Kind::kRelease: got.result = lib.releaseMouse(s.junk, s.junkDouble, s.junk, s.junk); break;
        case Kind::kReload:
            lib.Free();
            loaded = lib.Load();
            break;
        default:
            if (s.kind == Kind::kKeyUp)
                SetKeyboardState(keys);
            for (const Posted &p : PostedBy(s)) {
                if (p.win >= 0)
                    wins[p.win]->Post(p.row);
                else
                    PostThreadMessageA(GetCurrentThreadId(), p.row.message, p.row.wParam, p.row.lParam);
            }
            if (s.kind >= Kind::kReenterPump)
                reentry = &s;
            Pump();
            reentry = nullptr;
            break;
        }
    }

    // Reads what the host can see after a step, as far as it is to be compared.
    void Observe(const Step &s, const Checks &c, Observed &got)
    {
        for (int k = 0; k < 2; k++) {
            got.received[k] = std::move(wins[k]->log);
            wins[k]->log.clear();
        }
        got.pressed = lib.isHotKeyPressed(s.junk, s.junkDouble, s.junk, s.junk);
        if (c.counter)
            got.counter = CursorCount() - counterAtStart;
        if (c.cursor)
            got.cursor = CursorPos();
    }
};

// The differences between what the host saw and what the model says, empty when none.
std::string Compare(const Checks &c, const Observed &got, const Observed &want)
{
    std::ostringstream bad;
    auto number = [&](double g, double w, const char *what) {
        if (g != w)
            bad << what << " " << g << ", expected " << w << "; ";
    };
    if (c.result)
        number(got.result, want.result, "the export returned");
    for (int k = 0; k < 2; k++) {
        ::testing::AssertionResult same = SameSequence(got.received[k], want.received[k]);
        if (!same)
            bad << "window " << (k ? "B" : "A") << ":\n" << same.message();
    }
    number(got.pressed, want.pressed, "isHotKeyPressed returned");
    if (c.counter)
        number(got.counter, want.counter, "display counter (relative)");
    if (c.cursor && got.cursor != want.cursor)
        bad << "cursor at " << ::testing::PrintToString(got.cursor) << ", expected "
            << ::testing::PrintToString(want.cursor) << "; ";
    return bad.str();
}

// Runs steps against a freshly loaded library and the model; returns the index of the first step
// after which they disagree (what differed in `why`), or -1.
long RunSteps(const std::vector<Step> &steps, TestWindow *const wins[2], std::string &why)
{
    Host host(wins);
    host.loaded = host.lib.Load();
    if (!host.loaded) {
        why = "cannot load the library";
        return 0;
    }
    Model model;
    for (int k = 0; k < 2; k++)
        model.origin[k] = wins[k]->ClientToScreenPt(0, 0);
    model.screenMax = {GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1};

    for (size_t i = 0; i < steps.size(); i++) {
        const Step &s = steps[i];
        BYTE keys[256];
        memcpy(keys, model.keys, sizeof keys);
        KeyboardFor(s, model.hotKey, keys);
        Observed got;
        host.Drive(s, keys, got);
        if (!host.loaded) {
            why = "cannot load the library again";
            return static_cast<long>(i);
        }
        model.Apply(s, keys);
        const Checks checks = {
            got.hasResult,
            MayCallExports(s.kind) || i % 16 == 0,
            (s.kind == Kind::kRelease || s.kind == Kind::kReenterRelease) && model.cursorKnown,
        };
        host.Observe(s, checks, got);
        why = Compare(checks, got, model.seen);
        if (!why.empty())
            return static_cast<long>(i);
    }
    return -1;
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
