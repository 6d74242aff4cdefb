# What the host guide (guide/README.md, the zip's README.md, and its pages guide/frameworks.md and
# guide/release.md, the zip's docs/) says differently in each zip: its
# architecture (x64 or ARM64), which DLL the zip ships (the MSVC-ABI or the GNU one for x64) and
# which import libraries come with it. One-line differences are the variables below; whole
# passages are the fragments in guide/x64/ and guide/arm64/, each MORVANEC_GUIDE_<NAME> for
# the fragment NAME.md (build-sample.md: MORVANEC_GUIDE_BUILD_SAMPLE), filled in the same way.
# Needs MORVANEC_PACKAGE_NAME and, for the x64 zip, MORVANEC_PACKAGE_MSVC.

if(MORVANEC_ARM64)
  set(guide_arch arm64)
  set(MORVANEC_GUIDE_ARCH ARM64)
  set(MORVANEC_SAMPLE_TOOLCHAIN aarch64-w64-mingw32.cmake)
  set(MORVANEC_GUIDE_DLL "the library for ARM64 programs (built by clang and lld)")
  set(MORVANEC_SAMPLE_MSYS2 CLANGARM64)
  set(MORVANEC_SAMPLE_CROSS "an aarch64-w64-mingw32 clang with a C runtime (llvm-mingw, say)")
  set(MORVANEC_GUIDE_DOTNET_TESTS "The source repository's tests publish them from the package and
run `ConsoleHost` for win-arm64 under Wine 10 for arm64, with real input; the WinForms and WPF hosts,
and a game on MonoGame, they run for win-x64 alone.")
  # The framework hosts are built and run by the tests from the x64 zip alone.
  set(MORVANEC_GUIDE_FRAMEWORKS_PACKAGE "the x64 package (not from this one)")
else()
  set(guide_arch x64)
  set(MORVANEC_GUIDE_ARCH x64)
  set(MORVANEC_SAMPLE_TOOLCHAIN mingw-w64-x86_64.cmake)
  set(MORVANEC_SAMPLE_MSYS2 "UCRT64 or MINGW64")
  set(MORVANEC_SAMPLE_CROSS "mingw-w64 (Debian and Ubuntu: package g++-mingw-w64-x86-64)")
  set(MORVANEC_GUIDE_FRAMEWORKS_PACKAGE "this package")
  set(MORVANEC_GUIDE_DOTNET_TESTS "The source repository's tests publish them from the package and
run them with real input for win-x64 under Wine 8 and Wine 10, with a game on MonoGame beside them,
and `ConsoleHost` for win-arm64 under Wine 10 for arm64.")
  # The x64 zip ships the MSVC-ABI DLL (the clang-cl build's own zip too) or the GNU one.
  if(MORVANEC_PACKAGE_MSVC OR MSVC)
    set(MORVANEC_GUIDE_DLL "the library (the MSVC-ABI build)")
    set(MORVANEC_GUIDE_MSVC_COLUMN "MSVC-ABI DLL (this package)")
    set(MORVANEC_GUIDE_GNU_COLUMN "GNU DLL (from source)")
    set(MORVANEC_GUIDE_LLD_IMPORT_LIBRARY "`lib/Morvanec2DLLx64.lib`, which `lld-link` wrote")
    set(MORVANEC_GUIDE_LLD_IMPLIB_PATH lib/Morvanec2DLLx64.lib)
  else()
    set(MORVANEC_GUIDE_DLL "the library (the mingw-w64 GCC build)")
    set(MORVANEC_GUIDE_MSVC_COLUMN "MSVC-ABI DLL (from source)")
    set(MORVANEC_GUIDE_GNU_COLUMN "GNU DLL (this package)")
    set(MORVANEC_GUIDE_LLD_IMPORT_LIBRARY "an import library that `llvm-dlltool` makes from the `.def` \
(`llvm-dlltool -m i386:x86-64 -d lib/Morvanec2DLLx64.def -D Morvanec2DLLx64.dll -l Morvanec2DLLx64.lib`), \
in place of this package's, which GNU `ld` and GNU `dlltool` wrote")
    set(MORVANEC_GUIDE_LLD_IMPLIB_PATH Morvanec2DLLx64.lib)
  endif()
endif()

# The rows of "What is in this package" that not every zip has, each with its line end: the PDB
# (not with the GNU DLL) and the GNU import library (not in the clang-cl build's own zip).
set(MORVANEC_GUIDE_PDB_ROW "")
if(MORVANEC_ARM64 OR MORVANEC_PACKAGE_MSVC OR MSVC)
  set(MORVANEC_GUIDE_PDB_ROW
    "| `bin/Morvanec2DLLx64.pdb` | its symbols, for your debugger, crash reporter or symbol server; not to be shipped |\n")
endif()
# What each import library is for. lld delay-loads only through the short import members that
# lld-link and llvm-dlltool write; GNU ld's and GNU dlltool's it imports as usual, silently.
if(MORVANEC_ARM64)
  set(MORVANEC_GUIDE_LIB "import library for MSVC and clang-cl (`link`, `lld-link`) and for clang with lld, \
delay-loading included; written by `llvm-dlltool` from the `.def`")
  set(MORVANEC_GUIDE_GNU_LIB_ROW "| `lib/libMorvanec2DLLx64.dll.a` | the same import library, the same bytes, \
by the name mingw-w64 toolchains look for first (`-lMorvanec2DLLx64`): for clang with lld (an \
`aarch64-w64-mingw32` toolchain) |\n")
  set(MORVANEC_GUIDE_LINKED "`lib/Morvanec2DLLx64.lib` with MSVC or clang-cl, `lib/libMorvanec2DLLx64.dll.a` \
(the same import library) with an `aarch64-w64-mingw32` clang")
elseif(MORVANEC_PACKAGE_MSVC OR MSVC)
  set(MORVANEC_GUIDE_LIB "import library for MSVC and clang-cl (`link`, `lld-link`), written by `lld-link`; \
clang with lld (mingw-w64) delay-loads through this one")
else()
  set(MORVANEC_GUIDE_LIB "import library for MSVC and clang-cl (`link`, `lld-link`), written by GNU `dlltool`")
endif()
if(NOT MORVANEC_ARM64)
  set(MORVANEC_GUIDE_GNU_LIB_ROW "")
  set(MORVANEC_GUIDE_LINKED "`lib/Morvanec2DLLx64.lib` with MSVC or clang-cl")
  if(MINGW)
    set(MORVANEC_GUIDE_GNU_LIB_ROW "| `lib/libMorvanec2DLLx64.dll.a` | import library for mingw-w64 (GNU `ld`), \
written by GNU `ld`; lld links with it too, but does not delay-load through it |\n")
    string(APPEND MORVANEC_GUIDE_LINKED ", `lib/libMorvanec2DLLx64.dll.a` with mingw-w64")
  endif()
endif()

# Which delay-loaded hosts the source repository's tests run.
if(MORVANEC_ARM64)
  set(MORVANEC_GUIDE_DELAY_TESTS "The source repository's tests run a host linked by lld with \
`--delayload` against this package's import library under Wine 10 for arm64")
else()
  set(MORVANEC_GUIDE_DELAY_TESTS "The source repository's tests run a host delay-loaded by GNU `ld` \
(`dlltool -y`), by `lld-link` (`/DELAYLOAD`) and by clang with lld (`--delayload`, through the \
import library that `lld-link` wrote) under Wine 8 and Wine 10")
endif()

# What the source repository's tests run this zip's DLL under, which the guide's appendix says:
# the x64 DLLs under Wine 8 and Wine 10, the ARM64 one under Wine 10 for arm64. In the ARM64 guide,
# tests of the x64 DLL alone are said to be so, and its registers are ARM64's
# (tests/release/guide.cmake).
if(MORVANEC_ARM64)
  set(MORVANEC_GUIDE_TESTS_RUN ", and this ARM64 DLL under Wine 10 for arm64")
  set(MORVANEC_GUIDE_RULES_TESTS "The tests show each rule with real input for the x64 DLL, under Wine 8
and Wine 10; with this one, under Wine 10 for arm64, they drive the sample host itself with real
input through a hold ended by the key and one ended by a click on another window.")
  set(MORVANEC_GUIDE_X64_TESTS ",\nwhich run the x64 DLL alone,")
  set(MORVANEC_GUIDE_INT_RESULT X0)
  set(MORVANEC_GUIDE_NODE_TESTS "Wine 10 for arm64, with a Node.js for ARM64\nand koffi's ARM64 build")
else()
  set(MORVANEC_GUIDE_TESTS_RUN "")
  set(MORVANEC_GUIDE_RULES_TESTS "The tests show each rule under Wine 8 and Wine 10 with real input,
and drive the sample host itself with real input through a hold ended by the key and one ended by
a click on another window.")
  set(MORVANEC_GUIDE_X64_TESTS "")
  set(MORVANEC_GUIDE_INT_RESULT RAX)
  set(MORVANEC_GUIDE_NODE_TESTS "Wine 8")
endif()
# What an FFI that passes every argument as a double does on this architecture.
if(MORVANEC_ARM64)
  set(MORVANEC_GUIDE_DOUBLES "On ARM64, no: floating-point parameters take D0, D1 and up in their own order
and integers X0 and up, so the library reads the key from D0, where such an FFI puts the first
argument: the key code is lost and the hot key is virtual key 0. (On x64 it works: there the key's
position chooses its register, whatever the other arguments are.)")
else()
  set(MORVANEC_GUIDE_DOUBLES "On x64, yes: there each parameter's position chooses its register, and the
second, the key, goes in XMM1 when it is a double, whatever the others are; the three the library
ignores may be doubles too. On ARM64, no: floating-point parameters take their registers in their
own order, so the first argument, not the key, lands where the library reads the key, and the
hot key is virtual key 0.")
endif()
# What builds the DLL without a C runtime, for the guide's page on the release.
if(MORVANEC_ARM64)
  set(MORVANEC_GUIDE_BUILT_BY " (clang and lld build it without one)")
else()
  set(MORVANEC_GUIDE_BUILT_BY ", whichever toolchain built it (mingw-w64\nGCC or clang-cl)")
endif()

# The sample hosts' lengths, for the guide's table of which sample to copy: counted from the
# files themselves, so the table follows them.
foreach(guide_sample DEMO:demo.cpp SDL2:sdl2_host.c SDL3:sdl_host.c GLFW:glfw_host.c LUA:lua_host.lua
                     GO:go_host.go RUST:rust_host.rs CONSOLE:dotnet/ConsoleHost/Program.cs
                     WINFORMS:dotnet/WinFormsHost/Program.cs WPF:dotnet/WpfHost/Program.cs)
  string(REPLACE ":" ";" guide_sample "${guide_sample}")
  list(GET guide_sample 0 guide_name)
  list(GET guide_sample 1 guide_file)
  set(guide_file ${CMAKE_CURRENT_LIST_DIR}/../sample/${guide_file})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${guide_file})
  file(READ ${guide_file} guide_text)
  string(REGEX MATCHALL "\n" guide_lines "${guide_text}")
  list(LENGTH guide_lines MORVANEC_GUIDE_LINES_${guide_name})
endforeach()
# The Go host runs on x64 alone: Go's syscall on windows/arm64 passes no floating-point argument
# (guide/arm64/go.md), so the ARM64 zip neither ships nor names it.
if(MORVANEC_ARM64)
  set(MORVANEC_GUIDE_GO_SAMPLE_ROW "")
  set(MORVANEC_GUIDE_GO_PACKAGE_ROW "")
  set(MORVANEC_GUIDE_LANGUAGE_SAMPLES "`sample/lua_host.lua` (LuaJIT's FFI) and `sample/rust_host.rs`
(Rust, no crates); none in Go, which cannot call these exports on ARM64 ([Go](#go))")
else()
  set(MORVANEC_GUIDE_GO_SAMPLE_ROW "| `sample/go_host.go` | ${MORVANEC_GUIDE_LINES_GO} | Go's `syscall` package, no cgo: \
every result read from `r2`, the OS thread locked ([Go](docs/languages.md#go)) |\n")
  set(MORVANEC_GUIDE_GO_PACKAGE_ROW "| `sample/go_host.go` | a sample host in Go, with its own window and loop \
(see [Hosts in LuaJIT, Go and Rust](languages.md#hosts-in-luajit-go-and-rust)) |\n")
  set(MORVANEC_GUIDE_LANGUAGE_SAMPLES "`sample/lua_host.lua` (LuaJIT's FFI), `sample/go_host.go` (Go's
`syscall` package, no cgo) and `sample/rust_host.rs` (Rust, no crates)")
endif()

# The guide's pages in the zip's docs/ that are filled in as they are (guide/NAME.md), beside
# docs/dotnet.md, which is made of the chapter below: the install rules (top CMakeLists.txt) and
# the tests that read the guide beside their program (tests/CMakeLists.txt) take them from here.
set(MORVANEC_GUIDE_PAGES recipes loading frameworks languages desktops windows-on-arm release tested)

# Whole passages of this architecture, filled in with the variables above.
foreach(guide_fragment protections delay-load registers build-sample windows-on-arm go lua rust tested)
  set(guide_file ${CMAKE_CURRENT_LIST_DIR}/${guide_arch}/${guide_fragment}.md)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${guide_file})
  file(READ ${guide_file} guide_text)
  string(CONFIGURE "${guide_text}" guide_text @ONLY)
  string(REGEX REPLACE "\n$" "" guide_text "${guide_text}")
  string(TOUPPER "MORVANEC_GUIDE_${guide_fragment}" guide_name)
  string(REPLACE "-" "_" guide_name "${guide_name}")
  set(${guide_name} "${guide_text}")
endforeach()

# The chapter "Hosts in .NET" (guide/dotnet.md), filled in here: the zip's page docs/dotnet.md
# and the NuGet package's README are made of it (top CMakeLists.txt). The package carries no other
# page of the guide, so the chapter takes the guide's table of host key codes and of the keys that
# can never be hot keys from guide/README.md, whose tables the tests hold to the library.
file(READ ${PROJECT_SOURCE_DIR}/guide/README.md guide_text)
foreach(table host-key-codes never-hot-keys)
  string(REGEX MATCH "<!-- ${table}[^\n]*\n(.*)\n<!-- /${table} -->" matched "${guide_text}")
  if(NOT matched)
    message(FATAL_ERROR "guide/README.md has no table between <!-- ${table} and <!-- /${table} -->")
  endif()
  string(TOUPPER "MORVANEC_GUIDE_${table}" table_name)
  string(REPLACE "-" "_" table_name "${table_name}")
  set(${table_name} "${CMAKE_MATCH_1}")
endforeach()
file(READ ${PROJECT_SOURCE_DIR}/guide/dotnet.md MORVANEC_GUIDE_DOTNET)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/guide/dotnet.md)
string(CONFIGURE "${MORVANEC_GUIDE_DOTNET}" MORVANEC_GUIDE_DOTNET @ONLY)
string(STRIP "${MORVANEC_GUIDE_DOTNET}" MORVANEC_GUIDE_DOTNET)
