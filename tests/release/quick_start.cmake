# The guide's quick start (README.md, "Quick start"), taken from the zip's guide as a host developer
# copies it and built into a program, every warning an error, with the window and loop it leaves to
# its reader around it. Built, not run: the tests of the rules and the sample run what it does.
#   cmake -DGUIDE=README.md -DCC=COMPILER -DINCLUDE=DIR -DWORK_DIR=DIR -P quick_start.cmake
file(READ ${GUIDE} guide)
string(FIND "${guide}" "\n## Quick start\n" at)
if(at LESS 0)
  message(FATAL_ERROR "the guide has no \"Quick start\"")
endif()
string(SUBSTRING "${guide}" ${at} -1 section)
if(NOT section MATCHES "\n```c\n(.*)")
  message(FATAL_ERROR "the guide's \"Quick start\" has no C code")
endif()
set(code "${CMAKE_MATCH_1}")
string(FIND "${code}" "\n```" end)
string(SUBSTRING "${code}" 0 ${end} code)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/quick_start.c "${code}
/* Around it: a window of its class and the thread's loop. */
int main(void)
{
    WNDCLASSW wc = {0};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = L\"QuickStart\";
    if (!RegisterClassW(&wc))
        return 1;
    HWND hwnd = CreateWindowW(L\"QuickStart\", L\"Quick start\", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                              CW_USEDEFAULT, 640, 480, NULL, NULL, wc.hInstance, NULL);
    if (!hwnd || !StartLibrary())
        return 1;
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    lib.disable(0, 0, 0, 0);
    return steps;
}
")
execute_process(COMMAND ${CC} -std=c11 -Wall -Wextra -Werror -I${INCLUDE} quick_start.c -o quick_start.exe -luser32
                WORKING_DIRECTORY ${WORK_DIR} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the guide's quick start does not build:\n${out}\n${code}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
