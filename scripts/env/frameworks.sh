# GLFW and SDL3 for Windows x64, which the framework hosts (demo/glfw_host.c, demo/sdl_host.c) are
# built and tested against: static libraries with their CMake packages, built once with mingw-w64
# from Debian 13's sources (fetched by apt inside the Debian 13 root, debian13.sh) into
# $FRAMEWORKS, under the lock frameworks. Sourced by scripts/env.sh.

# The frameworks the framework hosts (demo/glfw_host.c, demo/sdl_host.c) are built against, as
# Debian 13 packages their sources (source package=Debian version). A new version is a new cache
# folder, so it is built anew.
GLFW_SOURCE=glfw3=3.4-3
SDL3_SOURCE=libsdl3=3.2.10+ds-1
FRAMEWORKS=$CACHE/frameworks-${GLFW_SOURCE//=/-}-${SDL3_SOURCE//=/-}

# GLFW and SDL3 for Windows x64, static libraries with their CMake packages, built once from
# Debian 13's sources with mingw-w64 into $FRAMEWORKS (SDL3 with video and events alone). Needs
# the Debian 13 root, whose apt fetches the sources.
need_frameworks() {
    with_cache_lock frameworks make_frameworks
}

make_frameworks() {
    [ -d "$FRAMEWORKS" ] && return
    local tmp=$FRAMEWORKS.tmp log=$FRAMEWORKS.log mirror start=$SECONDS
    mirror=$(apt_mirror)
    echo "building GLFW and SDL3 for Windows x64 from Debian 13's sources once, in $FRAMEWORKS (5 to 11 minutes; log: $log)"
    rm -rf --one-file-system "$tmp"
    mkdir -p "$tmp/apt/lists/partial" "$tmp/apt/cache/archives/partial" "$tmp/src"
    echo "deb-src $mirror trixie main" >"$tmp/apt/sources.list"
    # apt inside the root, holding its lock (as make_qemu_user), with apt state of our own: the
    # root's own lists and sources stay as they are. Run as root, which may write where it
    # downloads (apt's own user may not); apt checks each file against the signed index.
    if ! with_cache_lock debian13 bwrap --bind "$DEBIAN13" / --proc /proc --dev /dev --tmpfs /tmp --bind "$tmp" /f \
        --ro-bind /etc/resolv.conf /etc/resolv.conf --unshare-pid --die-with-parent --cap-add ALL \
        /usr/bin/env PATH=/usr/sbin:/usr/bin:/sbin:/bin /bin/sh -c \
        'set -- -qq -o APT::Sandbox::User=root -o Dir::Etc::SourceList=/f/apt/sources.list \
            -o Dir::Etc::SourceParts=/dev/null -o Dir::State::Lists=/f/apt/lists -o Dir::Cache=/f/apt/cache "$@"
        apt-get "$@" update && cd /f/src && apt-get "$@" source --download-only '"$GLFW_SOURCE $SDL3_SOURCE" \
        >"$log" 2>&1; then
        cat "$log" >&2
        echo "fetching the sources of GLFW and SDL3 failed" >&2
        exit 1
    fi
    # The upstream sources as they are (Debian's own changes are for Linux packaging).
    mkdir "$tmp/src/glfw" "$tmp/src/sdl3"
    tar -xf "$tmp"/src/glfw3_*.orig.tar.* -C "$tmp/src/glfw" --strip-components=1
    tar -xf "$tmp"/src/libsdl3_*.orig.tar.* -C "$tmp/src/sdl3" --strip-components=1
    build_framework glfw -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
    # NOTE: SDL 3.2.10's SDL_joystick.c names the virtual joystick driver whether it is built or
    # not, and SDL_Init links it in: with the joystick subsystem off, or HIDAPI (which the virtual
    # driver depends on), nothing links. HACK: both left on, HIDAPI's controller drivers off.
    build_framework sdl3 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TESTS=OFF -DSDL_TEST_LIBRARY=OFF \
        -DSDL_EXAMPLES=OFF -DSDL_AUDIO=OFF -DSDL_GPU=OFF -DSDL_RENDER=OFF -DSDL_CAMERA=OFF \
        -DSDL_HAPTIC=OFF -DSDL_HIDAPI_JOYSTICK=OFF -DSDL_POWER=OFF -DSDL_SENSOR=OFF \
        -DSDL_DIALOG=OFF -DSDL_TRAY=OFF
    mv "$tmp/prefix" "$FRAMEWORKS"
    rm -rf "$tmp"
    echo "built GLFW and SDL3 in $((SECONDS - start)) s"
}

# Builds and installs the framework in $tmp/src/$1 (make_frameworks) into $tmp/prefix, static,
# with the sample's own toolchain file: the compiler a host developer builds the sample with.
# Configured for its final folder, which its pkg-config file names; installed beside it.
build_framework() {
    local name=$1
    shift
    if ! { cmake -S "$tmp/src/$name" -B "$tmp/build/$name" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/demo/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$FRAMEWORKS" \
        -DBUILD_SHARED_LIBS=OFF "$@" &&
        cmake --build "$tmp/build/$name" -j "$(nproc)" &&
        cmake --install "$tmp/build/$name" --prefix "$tmp/prefix"; } >>"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "building $name failed; the whole log is $log" >&2
        exit 1
    fi
}
