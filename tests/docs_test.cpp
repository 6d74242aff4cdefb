// The host guide (README.md and its pages in docs/ beside the test program, as the release zip ships
// them) must say what the library does: its key code table and the keys no code selects, its way of
// counting moves, and the version it ships with.
#include "host.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// The rows of the README's table between <!-- NAME ... --> and <!-- /NAME -->, split at their
// first two cells (the header rows among them).
static std::vector<std::pair<std::string, std::string>> MarkedRows(const std::string &name)
{
    std::ifstream in(BesideProgram(L"README.md").path);
    std::vector<std::pair<std::string, std::string>> rows;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("<!-- " + name, 0) == 0)
            inside = true;
        else if (line.rfind("<!-- /" + name, 0) == 0)
            break;
        if (!inside || line.rfind("| ", 0) != 0)
            continue;
        std::stringstream cells(line.substr(2));
        std::string first, second;
        std::getline(cells, first, '|');
        std::getline(cells, second, '|');
        rows.emplace_back(first, second);
    }
    return rows;
}

// Host code to virtual key, as the README's table states it.
static std::map<int, int> DocumentedTable()
{
    std::map<int, int> table;
    for (const auto &row : MarkedRows("host-key-codes")) {
        int c0, c1, v0, v1;
        if (!ParseRange(row.first, c0, c1) || !ParseRange(row.second, v0, v1))
            continue;  // the header row
        EXPECT_EQ(c1 - c0, v1 - v0) << row.first << "|" << row.second;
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

// The virtual keys the README says no host code selects are exactly those its table of host codes,
// held to the library above, never gives: no key left out, none listed that a code selects.
TEST(DocsKeysTest, TheKeysThatCanNeverBeHotKeysAreThoseNoCodeSelects)
{
    std::set<int> selected;
    for (const auto &row : DocumentedTable())
        selected.insert(row.second & 0xFF);
    std::set<int> never, listed;
    for (int vk = 0; vk < 256; vk++)
        if (!selected.count(vk))
            never.insert(vk);
    for (const auto &row : MarkedRows("never-hot-keys")) {
        int first, last;
        if (!ParseRange(row.first, first, last))
            continue;  // the header row
        for (int vk = first; vk <= last; vk++)
            EXPECT_TRUE(listed.insert(vk).second) << "virtual key " << vk << " listed twice";
    }
    EXPECT_EQ(listed, never);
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

// A page of the guide beside the test program, whole.
static std::string GuidePage(const wchar_t *relative)
{
    std::ifstream in(BesideProgram(relative).path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The guide names the version it ships with, the one the DLL's version resource carries, and its
// page of the release names the zip's checksum by it; no placeholder of the build is left in any
// of its pages.
TEST(DocsVersionTest, TheGuideNamesTheDllsVersion)
{
    const std::string fileVersion = MORVANEC_VERSION;  // the project's three fields and a fourth
    const std::string version = fileVersion.substr(0, fileVersion.rfind('.'));
    const std::string says = "This package is version " + version + " (the DLL's version resource says " + fileVersion + ")";
    const std::string readme = GuidePage(L"README.md"), release = GuidePage(L"docs\\release.md");
    ASSERT_FALSE(readme.empty());
    ASSERT_FALSE(release.empty());
    EXPECT_NE(readme.find(says), std::string::npos);
    EXPECT_NE(release.find("Morvanec2DLLx64-" + version + "-win64.zip.sha256"), std::string::npos);
    // Every page the build put beside the program: README.md and each of docs\.
    std::vector<std::wstring> pages = {L"README.md"};
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(BesideProgram(L"docs\\*.md").path, &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do
        pages.push_back(std::wstring(L"docs\\") + found.cFileName);
    while (FindNextFileW(find, &found));
    FindClose(find);
    for (const std::wstring &page : pages) {
        const std::string text = GuidePage(page.c_str());
        EXPECT_FALSE(text.empty());
        std::smatch placeholder;
        EXPECT_FALSE(std::regex_search(text, placeholder, std::regex("@[A-Z_0-9]+@"))) << placeholder.str();
    }
}
