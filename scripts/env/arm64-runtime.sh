# A C runtime for Windows on ARM64, for the ARM64 hosts that need one (tests/arm64-runtime/, the
# benchmark): mingw-w64's headers and CRT and compiler-rt's builtins, built once with Debian 12's
# LLVM 16 from the tarballs of Debian's source packages (checked against Debian's Sources index)
# into $ARM64_RUNTIME, under the lock arm64-runtime. Sourced by scripts/env.sh.

# A C runtime for Windows on ARM64, which Debian does not ship, built once from Debian's sources
# with Debian 12's LLVM 16: mingw-w64's headers and CRT (ucrt by default), and compiler-rt's
# builtins (__chkstk, 128-bit division...), without which nothing links. Its bin/ holds the
# programs llvm-mingw names (aarch64-w64-mingw32-clang, -clang++, -windres, -ar, -ranlib,
# -dlltool), each the LLVM 16 tool told the target and the runtime's folder; no C++ exceptions,
# RTTI or C++ standard library.
ARM64_RUNTIME_MINGW=12.0.0
ARM64_RUNTIME_LLVM=16.0.6
ARM64_RUNTIME=$CACHE/arm64-runtime-mingw-w64-$ARM64_RUNTIME_MINGW-llvm-$ARM64_RUNTIME_LLVM
need_arm64_runtime() {
    with_cache_lock arm64-runtime make_arm64_runtime
}

# Fetches a source package's .orig tarball from Debian's mirror into $1: the package $2 at upstream
# version $3 in the release $4, checked against the SHA-256 that release's Sources index gives.
# NOTE: Debian 13's mingw-w64 packaging files were not served when this was written, so apt-get
# source fails for it; the tarball alone is what is needed.
fetch_debian_orig() {
    local dir=$1 package=$2 version=$3 release=$4 mirror entry file sum folder
    mirror=$(apt_mirror)
    # The whole index read, not left at the entry: with pipefail, xz cut off would fail the pipe.
    entry=$(curl -sSfL "$mirror/dists/$release/main/source/Sources.xz" | xz -dc |
        awk -v p="$package" '$0 == "Package: " p { on = 1 } on && /^$/ { on = 0 } on')
    file=${package}_$version.orig.tar.*
    sum=$(awk -v f="$package" -v v="$version" '
        /^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 }
        on && $3 ~ "^" f "_" v "\\.orig\\.tar\\.[a-z0-9]+$" { print $1, $3 }' <<<"$entry")
    folder=$(awk '$1 == "Directory:" { print $2 }' <<<"$entry")
    [ -n "$sum" ] && [ -n "$folder" ] || { echo "no $file in Debian $release's Sources index" >&2; exit 1; }
    file=${sum#* }
    curl -sSfL -o "$dir/$file" "$mirror/$folder/$file"
    (cd "$dir" && echo "${sum%% *}  $file" | sha256sum -c --quiet) ||
        { echo "$file does not match Debian $release's Sources index" >&2; exit 1; }
    echo "$dir/$file"
}

make_arm64_runtime() {
    [ -d "$ARM64_RUNTIME" ] && return
    local tmp=$ARM64_RUNTIME.tmp llvm=/usr/lib/llvm-16/bin target=aarch64-w64-mingw32 tool
    need_packages msvc runtime
    echo "making a C runtime for Windows on ARM64 once, in $ARM64_RUNTIME (log: $ARM64_RUNTIME.log; about 10 minutes of processor time)"
    rm -rf "$tmp"
    mkdir -p "$tmp/src" "$tmp/bin" "$tmp/lib/clang/16"
    # The runtime's clang options, in a file beside it; paths in it relative to the file
    # (<CFGDIR>), so that the folder works under its final name once renamed.
    # NOTE: clang 16 reads a configuration file beside its program only when not started through
    # a symlink, and only by the program's own name: HACK: each wrapper names it outright.
    cat >"$tmp/$target.cfg" <<CFG
--target=$target
--sysroot=<CFGDIR>
-resource-dir=<CFGDIR>/lib/clang/16
-rtlib=compiler-rt
--unwindlib=none
-fuse-ld=lld
--ld-path=$llvm/ld.lld
CFG
    # C++ as far as it goes without an unwinder, a C++ ABI library or a standard library.
    printf '%s\n' "@$target.cfg" -fno-exceptions -fno-rtti -fno-threadsafe-statics -nostdlib++ >"$tmp/$target++.cfg"
    write_arm64_wrapper "$tmp/bin/$target-clang" "$llvm/clang" --config '"$here/../'$target.cfg'"'
    write_arm64_wrapper "$tmp/bin/$target-clang++" "$llvm/clang++" --config '"$here/../'$target++.cfg'"'
    write_arm64_wrapper "$tmp/bin/$target-windres" "$llvm/llvm-windres" --target=$target '-I"$here/../'$target'/include"'
    write_arm64_wrapper "$tmp/bin/$target-dlltool" "$llvm/llvm-dlltool" -m arm64
    for tool in ar ranlib nm objdump strip; do
        write_arm64_wrapper "$tmp/bin/$target-$tool" "$llvm/llvm-$tool"
    done
    # The compiler's own headers (stdarg.h, arm_neon.h...) beside the builtins made below.
    cp -r /usr/lib/llvm-16/lib/clang/16/include "$tmp/lib/clang/16/"
    # In a shell of its own, whose errexit stops it at the first failing step: in the condition of
    # an if, this shell would run every step whatever failed.
    if ! bash -c '. "$0/scripts/env.sh"; build_arm64_runtime "$1" "$2"' "$ROOT" "$tmp" "$target" \
        >"$ARM64_RUNTIME.log" 2>&1; then
        tail -n 30 "$ARM64_RUNTIME.log" >&2
        echo "the ARM64 runtime did not build; the whole log is $ARM64_RUNTIME.log" >&2
        exit 1
    fi
    rm -rf "$tmp/src"
    mv "$tmp" "$ARM64_RUNTIME"
}

# Writes a wrapper at $1 that runs the program $2 with the options after it, then its own.
write_arm64_wrapper() {
    local file=$1 program=$2
    shift 2
    printf '#!/bin/sh\nhere=$(dirname "$(readlink -f "$0")")\nexec %s %s "$@"\n' "$program" "$*" >"$file"
    chmod +x "$file"
}

# The runtime's build in $1 (for the target $2), its output to the caller's log: mingw-w64's
# headers and CRT, then compiler-rt's builtins.
build_arm64_runtime() {
    local tmp=$1 target=$2 jobs mingw llvm
    set -x
    jobs=$(nproc)
    export PATH=$tmp/bin:$PATH
    mingw=$(fetch_debian_orig "$tmp/src" mingw-w64 "$ARM64_RUNTIME_MINGW" trixie)
    tar -xf "$mingw" -C "$tmp/src"
    mingw=$tmp/src/mingw-w64-v$ARM64_RUNTIME_MINGW
    mkdir -p "$tmp/src/headers" "$tmp/src/crt" "$tmp/src/builtins"
    # Built once: no dependency tracking, whose set-up alone (a file for each of the CRT's thousands
    # of sources) took minutes.
    (cd "$tmp/src/headers" && "$mingw/mingw-w64-headers/configure" --host=$target --disable-dependency-tracking \
        --prefix="$tmp/$target" --with-default-msvcrt=ucrt && make install)
    (cd "$tmp/src/crt" && "$mingw/mingw-w64-crt/configure" --host=$target --prefix="$tmp/$target" \
        --disable-dependency-tracking --with-default-msvcrt=ucrt --enable-libarm64 --disable-lib32 --disable-lib64 --disable-libarm32 \
        CC=$target-clang AS=$target-clang AR=$target-ar RANLIB=$target-ranlib DLLTOOL=$target-dlltool &&
        make -j"$jobs" && make install)
    # compiler-rt's builtins alone: that folder and the CMake modules it includes.
    llvm=$(fetch_debian_orig "$tmp/src" llvm-toolchain-16 "$ARM64_RUNTIME_LLVM" bookworm)
    tar -xf "$llvm" -C "$tmp/src" --wildcards '*/compiler-rt/lib/builtins' '*/compiler-rt/cmake' \
        '*/compiler-rt/include' '*/cmake/Modules' '*/llvm/cmake/modules'
    llvm=$(echo "$tmp"/src/llvm-toolchain-16*/)
    cmake -S "$llvm/compiler-rt/lib/builtins" -B "$tmp/src/builtins" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER=$target-clang -DCMAKE_CXX_COMPILER=$target-clang++ \
        -DCMAKE_ASM_COMPILER=$target-clang -DCMAKE_C_COMPILER_TARGET=aarch64-w64-windows-gnu \
        -DCMAKE_ASM_COMPILER_TARGET=aarch64-w64-windows-gnu -DCMAKE_AR="$(command -v $target-ar)" \
        -DCMAKE_RANLIB="$(command -v $target-ranlib)" -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY \
        -DCOMPILER_RT_DEFAULT_TARGET_ONLY=ON -DLLVM_CONFIG_PATH= -DCMAKE_INSTALL_PREFIX="$tmp/lib/clang/16"
    cmake --build "$tmp/src/builtins" -j "$jobs"
    cmake --install "$tmp/src/builtins"
    # The builtins where clang 16 looks for them on this target.
    ls "$tmp/lib/clang/16/lib/windows/libclang_rt.builtins-aarch64.a"
}

# Builds the hosts of the ARM64 DLL that need the runtime (tests/arm64-runtime/) in
# $BUILD/arm64/runtime, on this machine, after the ARM64 build: the ARM64 pass runs them in its
# root, which has no compiler. Targets may be named (all by default).
build_arm64_runtime_hosts() (
    local hosts=$BUILD/arm64/runtime target
    export PATH=$ARM64_RUNTIME/bin:$PATH
    # Each step checked: this runs where a failure does not stop the script (if !).
    [ -f "$hosts/CMakeCache.txt" ] ||
        cmake -S "$ROOT/tests/arm64-runtime" -B "$hosts" -DCMAKE_TOOLCHAIN_FILE="$ROOT/sample/aarch64-w64-mingw32.cmake" \
            -DCMAKE_BUILD_TYPE=Release -DARM64_BUILD="$BUILD/arm64/build" -DSOURCE_DIR="$ROOT" || exit 1
    for target in "${@:-all}"; do
        cmake --build "$hosts" -j "$(nproc)" --target "$target" || exit 1
    done
)
