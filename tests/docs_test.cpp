// The host guide (README.md beside the test program, as the release zip ships it) must say what the
// library does: its key code table, its way of counting moves, and the version it ships with.
#include "host.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

using DocsTest = HostTest;

// Parses "a" or "a-b" into a range; false for anything else.
static bool ParseRange(const std::string &cell, int &first, int &last)
{
    char dash = 0;
    int n = sscanf(cell.c_str(), " %d%c%d", &first, &dash, &last);
    if (n == 1 || (n >= 2 && dash != '-')) {
        last = first;
        return true;
    }
    return n == 3;
}

// Host code to virtual key, as the README's table states it.
static std::map<int, int> DocumentedTable()
{
    std::ifstream in(BesideProgram(L"README.md").path);
    std::map<int, int> table;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("<!-- host-key-codes", 0) == 0)
            inside = true;
        else if (line.rfind("<!-- /host-key-codes", 0) == 0)
            break;
        if (!inside || line.rfind("| ", 0) != 0)
            continue;
        std::stringstream cells(line.substr(2));
        std::string code, vk;
        std::getline(cells, code, '|');
        std::getline(cells, vk, '|');
        int c0, c1, v0, v1;
        if (!ParseRange(code, c0, c1) || !ParseRange(vk, v0, v1))
            continue;  // the header row
        EXPECT_EQ(c1 - c0, v1 - v0) << line;
        for (int c = c0; c <= c1; c++) {
            EXPECT_EQ(table.count(c), 0u) << "host code " << c << " listed twice";
            table[c] = v0 + (c - c0);
        }
    }
    return table;
}

TEST_F(DocsTest, KeyCodeTableInTheReadmeMatchesTheLibrary)
{
    std::map<int, int> table = DocumentedTable();
    ASSERT_EQ(table.size(), 257u) << "the table must list every host code 0..256 once";
    EnableOnA();
    for (const auto &row : table) {
        lib.Hold(row.first);
        EXPECT_EQ(KeystrokeKey(*a), row.second & 0xFF) << "host code " << row.first;
        lib.Release();
    }
}

// The guide's sequence counts a step for each synthetic key-down that comes while isHotKeyPressed
// reads 1.0: one per retrieved move, and not the release announcement, which comes with 0.0.
TEST_F(DocsTest, TheGuidesCountIsOneStepPerMove)
{
    EnableOnA();
    HoldAt(50, 40, 'a');
    int steps = 0, announcements = 0;
    a->onMessage = [&](UINT m, WPARAM wParam, LPARAM lParam) {
        if (m == WM_KEYDOWN && wParam == 'A' && (lParam & MORVANEC2DLL_KEY_REPEAT_MASK) == 0)
            ++(lib.HotKeyPressed() != 0.0f ? steps : announcements);
    };
    const int moves = 14;
    for (int i = 0; i < moves; i++)
        a->PostMove(i, i);
    Pump();
    // A is up in the thread's keyboard state: the key-up ends the hold.
    a->Post(RealKeyUp('A', 0x1E));
    Pump();
    a->onMessage = nullptr;
    lib.Release();
    EXPECT_EQ(Keystrokes(a->log), moves + 1) << "a synthetic key-down per move and one for the release";
    EXPECT_EQ(steps, moves);
    EXPECT_EQ(announcements, 1);
}

// The guide names the version it ships with, the one the DLL's version resource carries, and no
// placeholder of the build is left in it.
TEST(DocsVersionTest, TheGuideNamesTheDllsVersion)
{
    std::ifstream in(BesideProgram(L"README.md").path);
    const std::string guide{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(guide.empty());
    const std::string fileVersion = MORVANEC_VERSION;  // the project's three fields and a fourth
    const std::string version = fileVersion.substr(0, fileVersion.rfind('.'));
    EXPECT_NE(guide.find("This package is version " + version + " (the DLL's version resource says " + fileVersion + ")"),
              std::string::npos);
    EXPECT_NE(guide.find("Morvanec2DLLx64-" + version + "-win64.zip.sha256"), std::string::npos);
    std::smatch placeholder;
    EXPECT_FALSE(std::regex_search(guide, placeholder, std::regex("@[A-Z_]+@"))) << placeholder.str();
}
