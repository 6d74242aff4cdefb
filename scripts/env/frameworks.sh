# GLFW, SDL2 and SDL3 for Windows x64, which the framework hosts (sample/glfw_host.c,
# sample/sdl2_host.c, sample/sdl_host.c) are built and tested against: made in $FRAMEWORKS by the
# release zip's own sample/frameworks.cmake, run by the host guide's
# commands in the build step (tests/frameworks/hosts.cmake), from the upstream sources as Debian 13
# packages them, fetched from the Debian mirror this machine's apt uses. That script takes its own
# lock ($FRAMEWORKS.lock, CMake's file(LOCK)), builds once and makes the folder again when its
# recipe changes. Sourced by scripts/env.sh.

FRAMEWORKS=$CACHE/frameworks-glfw-3.4-sdl2-2.32.4-sdl3-3.2.10
