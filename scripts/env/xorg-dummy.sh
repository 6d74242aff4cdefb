# The X server of the monitor and DPI tests (tests/desktop.sh starts one per test): Xorg with the
# dummy video driver, whose sixteen outputs xrandr lays out as monitors, where Xvfb has one. For
# the Wine 8 pass, unpacked from Debian 12's packages into $XORG_DUMMY once, under the lock
# xorg-dummy; the Wine 10 pass has it installed in its root (debian13.sh). Sourced by
# scripts/env.sh.
#
# Debian 12's xserver-xorg-core depends on udev, whose install upgrades systemd, the machine's init
# system: for the first pass its packages are unpacked (dpkg -x) into the cache folder instead, and
# run from there. In the Debian 13 root they are installed like any other of its packages.

XORG_DUMMY=$CACHE/xorg-dummy
# What Xorg needs from Debian 12 that the machine does not already have for Xvfb.
XORG_DUMMY_PACKAGES="xserver-xorg-core xserver-xorg-video-dummy libxcvt0"

# The folder that holds usr/lib/xorg/Xorg and the dummy driver, for tests/desktop.sh: the system's
# own when installed (as in the Debian 13 root), else the unpacked copy.
if [ -x /usr/lib/xorg/Xorg ] && [ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
    export MORVANEC_XORG_ROOT=/
else
    export MORVANEC_XORG_ROOT=$XORG_DUMMY
fi

# Unpacks Xorg and its dummy driver from Debian 12's packages into the cache once. Built beside
# its final name and renamed when complete, as the Debian 13 root is.
need_xorg_dummy() {
    [ "$MORVANEC_XORG_ROOT" = / ] && return
    with_cache_lock xorg-dummy make_xorg_dummy
}

make_xorg_dummy() {
    [ -d "$XORG_DUMMY" ] && return
    local tmp=$XORG_DUMMY.tmp deb
    echo "unpacking Xorg and its dummy video driver for the monitor and DPI tests once, in $XORG_DUMMY"
    rm -rf --one-file-system "$tmp"
    mkdir -p "$tmp"
    # Fetched into a folder that apt's download user (_apt) may write to, or apt warns and fetches as root.
    local dl
    dl=$(mktemp -d)
    chmod 777 "$dl"
    # A machine that had nothing to install may have no package lists yet: fetch them then.
    (cd "$dl" && { apt-get download -qq $XORG_DUMMY_PACKAGES 2>/dev/null ||
        with_apt_lock sh -c 'apt-get update -qq && apt-get download -qq "$@"' sh $XORG_DUMMY_PACKAGES; }) ||
        { rm -rf "$dl"; exit 1; }
    for deb in "$dl"/*.deb; do dpkg -x "$deb" "$tmp"; done
    rm -rf "$dl"
    if ! LD_LIBRARY_PATH=$tmp/usr/lib/x86_64-linux-gnu ldd "$tmp/usr/lib/xorg/Xorg" | grep -q 'not found'; then
        mv "$tmp" "$XORG_DUMMY"
    else
        LD_LIBRARY_PATH=$tmp/usr/lib/x86_64-linux-gnu ldd "$tmp/usr/lib/xorg/Xorg" | grep 'not found' >&2
        echo "Xorg lacks the libraries above; add their packages to XORG_DUMMY_PACKAGES" >&2
        exit 1
    fi
}
