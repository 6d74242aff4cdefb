# Debian 13's qemu-user, which runs the ARM64 pass's Debian 13 arm64 root on this x86-64 machine:
# its package fetched by apt inside the Debian 13 root (debian13.sh) and unpacked into $QEMU_USER,
# under the lock qemu-user; nothing is installed. A binfmt_misc entry of ours hands aarch64
# programs to it (under the lock binfmt). Sourced by scripts/env.sh.

QEMU_USER=$CACHE/qemu-user
# The name of our binfmt_misc entry, which hands aarch64 ELF programs to that qemu.
BINFMT_AARCH64=morvanec-aarch64

# Fetches Debian 13's qemu-user (10.0, statically linked) once and unpacks it into the cache: apt
# inside the Debian 13 root downloads it, dpkg -x unpacks it, nothing is installed.
# NOTE: Debian 12's qemu-user-static (7.2) runs apt and dpkg for arm64 but spins forever in Wine's
# wineboot; 10.0 runs Wine (with QEMU_CPU, see ctest_pass_arm64).
need_qemu_user() {
    with_cache_lock qemu-user make_qemu_user
}

make_qemu_user() {
    [ -d "$QEMU_USER" ] && return
    need_debian13
    local tmp=$QEMU_USER.tmp
    echo "fetching Debian 13's qemu-user for the ARM64 pass once, into $QEMU_USER"
    rm -rf --one-file-system "$tmp"
    mkdir -p "$tmp/deb"
    # The download folder open to apt's download user (_apt), as in need_xorg_dummy.
    chmod 777 "$tmp/deb"
    # apt inside the root: holding its lock, as need_debian13_packages does.
    if ! with_cache_lock debian13 bwrap --bind "$DEBIAN13" / --proc /proc --dev /dev --perms 1777 --tmpfs /tmp --bind "$tmp/deb" /deb \
        --ro-bind /etc/resolv.conf /etc/resolv.conf --unshare-pid --die-with-parent --cap-add ALL \
        /usr/bin/env PATH=/usr/sbin:/usr/bin:/sbin:/bin /bin/sh -c \
        'apt-get update -qq && cd /deb && apt-get download -qq qemu-user' >"$tmp/apt.log" 2>&1; then
        cat "$tmp/apt.log" >&2
        echo "fetching qemu-user failed" >&2
        exit 1
    fi
    dpkg -x "$tmp"/deb/qemu-user_*.deb "$tmp"
    # Only the aarch64 emulator of its many is used: 0.4 GB less.
    find "$tmp/usr/bin" -type f ! -name qemu-aarch64 -delete
    rm -rf "$tmp/deb" "$tmp/apt.log"
    mv "$tmp" "$QEMU_USER"
}

# Hands aarch64 ELF programs to the cached qemu-aarch64 (binfmt_misc; the magic and mask are
# those of Debian's qemu-user-binfmt). The F flag opens the interpreter now, so that it runs in a
# root that does not hold it, and goes on running if its file is deleted: an entry of ours with it
# is kept whichever cache it came from (other clones may be using it).
need_binfmt_aarch64() {
    need_qemu_user
    with_cache_lock binfmt register_binfmt_aarch64
}

register_binfmt_aarch64() {
    local qemu=$QEMU_USER/usr/bin/qemu-aarch64 entry=/proc/sys/fs/binfmt_misc/$BINFMT_AARCH64
    [ -e /proc/sys/fs/binfmt_misc/register ] ||
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    if [ -e "$entry" ]; then
        grep -qx 'flags: F' "$entry" && return
        echo -1 >"$entry"
    fi
    local magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
    local mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    echo ":$BINFMT_AARCH64:M::$magic:$mask:$qemu:F" >/proc/sys/fs/binfmt_misc/register
}
