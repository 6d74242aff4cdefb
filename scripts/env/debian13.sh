# The Debian 13 root that the Wine 10 pass runs in (Wine 10, Xvfb, xdotool and CTest; Xorg with
# the dummy driver and xrandr for the monitor and DPI tests), made once by debootstrap from the
# Debian mirror this machine's apt uses, into $DEBIAN13, under the lock debian13. Other
# environments are fetched with apt inside it (qemu-user.sh, frameworks.sh) and take the same lock
# for that. Sourced by scripts/env.sh.

DEBIAN13=$CACHE/debian13
DEBIAN13_PACKAGES=wine,wine64,xvfb,xdotool,cmake,xserver-xorg-core,xserver-xorg-video-dummy,x11-xserver-utils

# Makes a Debian 13 root once: debootstrap into $1 of the packages $2 (comma-separated), what it
# is for said as $3, more debootstrap options after them. It is built beside its final name and
# renamed only when complete, so that an interrupted run is never taken for a ready root. Call it
# holding the root's lock (with_cache_lock).
make_debian13_root() {
    local root=$1 packages=$2 what=$3 tmp=$1.tmp mirror
    shift 3
    [ -d "$root" ] && return
    mirror=$(apt_mirror)
    echo "making $what once, in $root (log: $root.log)"
    mkdir -p "$CACHE"
    # --one-file-system: never into a /proc or /sys that an interrupted debootstrap left mounted.
    rm -rf --one-file-system "$tmp"
    if ! debootstrap "$@" --variant=minbase --include="$packages" trixie "$tmp" "$mirror" >"$root.log" 2>&1; then
        tail -n 20 "$root.log" >&2
        echo "debootstrap failed; the whole log is $root.log" >&2
        exit 1
    fi
    mv "$tmp" "$root"
}

# The Debian 13 root of the Wine 10 pass.
need_debian13() {
    with_cache_lock debian13 make_debian13_root "$DEBIAN13" "$DEBIAN13_PACKAGES" "the Debian 13 root for the Wine 10 pass (a few minutes)"
}

# Installs into the existing Debian 13 root whatever of DEBIAN13_PACKAGES it lacks (a root made
# before a package joined the list), with apt-get run inside it, with the network. Looks at the
# root's dpkg database first, so a complete root costs nothing.
need_debian13_packages() {
    with_cache_lock debian13 install_debian13_packages
}

install_debian13_packages() {
    local pkg missing=()
    for pkg in ${DEBIAN13_PACKAGES//,/ }; do
        dpkg-query --admindir="$DEBIAN13/var/lib/dpkg" -W -f='${Status}\n' "$pkg" 2>/dev/null |
            grep -q '^install ok installed$' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return
    echo "installing into the Debian 13 root: ${missing[*]} (log: $DEBIAN13-packages.log)"
    # Root inside, with every capability: apt drops to its own user to download, dpkg chowns. Its
    # /tmp open to that user. /proc/sys read-only: a package's maintainer script that applies
    # sysctl settings would otherwise set this machine's kernel.
    if ! bwrap --bind "$DEBIAN13" / --proc /proc --ro-bind /proc/sys /proc/sys --dev /dev --perms 1777 --tmpfs /tmp \
        --ro-bind /etc/resolv.conf /etc/resolv.conf --unshare-pid --die-with-parent --cap-add ALL \
        /usr/bin/env DEBIAN_FRONTEND=noninteractive PATH=/usr/sbin:/usr/bin:/sbin:/bin /bin/sh -c \
        'apt-get update -qq && apt-get install -y -qq --no-install-recommends "$@"' sh "${missing[@]}" \
        >"$DEBIAN13-packages.log" 2>&1; then
        tail -n 20 "$DEBIAN13-packages.log" >&2
        echo "installing into the Debian 13 root failed; the whole log is $DEBIAN13-packages.log" >&2
        exit 1
    fi
}

# The Wine 10 pass: the Windows programs of this build, run inside the Debian 13 root through
# bubblewrap, which mounts nothing outside its own namespaces. Its own PID namespace ends every
# process started there (Xvfb, wineserver) when the pass ends; its own network namespace keeps its
# display apart from this machine's. The build folder sits at the same path inside, as CTest's
# files name it, and so does the CMake module folder of this machine that those files include.
# Tests labelled `build` compile rather than run Windows programs and stay with the first pass;
# so does `node`, the Windows Node.js host, which hangs under Wine 10 before it reaches the DLL.
WINE10_LEAVES_OUT='^(build|node)$'
ctest_pass_debian13() {
    local cmake_root
    cmake_root=$(sed -n 's/^CMAKE_ROOT:INTERNAL=//p' "$BUILD/CMakeCache.txt")
    in_own_pids --bind "$DEBIAN13" / --proc /proc --dev /dev --tmpfs /dev/shm --tmpfs /tmp \
        --ro-bind "$cmake_root" "$cmake_root" --ro-bind "$ROOT" "$ROOT" --bind "$BUILD" "$BUILD" \
        --ro-bind-try "$NODE_WIN" "$NODE_WIN" --unshare-net -- \
        ctest_pass 10 -LE "$WINE10_LEAVES_OUT" "$@"
}

