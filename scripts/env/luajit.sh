# LuaJIT for Windows x64, which the LuaJIT host (sample/lua_host.lua) is tested with (tests/languages/):
# luajit.exe and its lua51.dll, cross-built once with mingw-w64 into $LUAJIT, under the lock
# luajit, from the upstream source as Debian 12 packages it, the .orig tarball fetched from the
# Debian mirror this machine's apt uses and checked against the SHA-256 below. Sourced by
# scripts/env.sh.

LUAJIT_VERSION=2.1.0~beta3+git20220320+dfsg
LUAJIT_TARBALL=pool/main/l/luajit/luajit_$LUAJIT_VERSION.orig.tar.gz
LUAJIT_SHA256=b4d18d2c5e663682bc7f473797e3ceaca8193e112824a5bdfa3e468d98618678
LUAJIT=$CACHE/luajit-${LUAJIT_VERSION//'~'/-}-win64

# Builds LuaJIT once into the cache.
need_luajit() {
    with_cache_lock luajit make_luajit
}

make_luajit() {
    [ -d "$LUAJIT" ] && return
    local tmp=$LUAJIT.tmp
    need_packages luajit
    echo "building LuaJIT for Windows x64 once, in $LUAJIT (log: $LUAJIT.log; about 1 minute)"
    rm -rf "$tmp"
    mkdir -p "$tmp/src"
    curl -sSfL -o "$tmp/luajit.tar.gz" "$(apt_mirror)/$LUAJIT_TARBALL"
    echo "$LUAJIT_SHA256  $tmp/luajit.tar.gz" | sha256sum -c --quiet ||
        { echo "$LUAJIT_TARBALL does not match its SHA-256" >&2; exit 1; }
    tar -xzf "$tmp/luajit.tar.gz" -C "$tmp/src"
    if ! make -C "$tmp/src" -j "$(nproc)" HOST_CC=gcc CROSS=x86_64-w64-mingw32- TARGET_SYS=Windows \
        >"$LUAJIT.log" 2>&1; then
        tail -n 30 "$LUAJIT.log" >&2
        echo "LuaJIT did not build; the whole log is $LUAJIT.log" >&2
        exit 1
    fi
    cp "$tmp/src/src/luajit.exe" "$tmp/src/src/lua51.dll" "$tmp/"
    rm -rf "$tmp/src" "$tmp/luajit.tar.gz"
    mv "$tmp" "$LUAJIT"
}
