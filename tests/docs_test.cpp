// The host key code table in README.md must say what the library does.
#include "host.h"

#include <cstdio>
#include <fstream>
#include <map>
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
    std::ifstream in(BesideProgram(L"README.md").c_str());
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
