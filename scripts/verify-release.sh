#!/usr/bin/env bash
USAGE="usage: scripts/verify-release.sh [-h | --help] [--source DIR] ZIP|NUPKG

Checks a release zip, a self-test zip or the release's NuGet package against its source, whatever
its file is called. Reads the version and the commit the zip's (or package's) SOURCE.txt names, and
that the (x64) DLL's version resource names the same; the zip's top folder says which release it
is (Morvanec2DLLx64-VERSION-win64 or -winarm64, Morvanec2DLLx64-selftest-VERSION-win64 or
-winarm64), a package holds both architectures, and
SOURCE.txt's source: line, printed, where the source can be had. Rebuilds that commit of this
repository from clean in a temporary folder, with the toolchains, the entry time and the source
address the release was made with; then compares every file of the zip with the rebuilt
release's, a signed DLL with its signature taken off, and the zip itself when it is unsigned.
The package needs the .NET SDK (dotnet) to be rebuilt.
Prints one line per file and a verdict, and fails, naming the files, on any difference.
  --source DIR  rebuild from the files of the work tree DIR, as git lists them, instead of a
                checkout of the commit (for a release built from changes not committed)
Installs with apt-get what it lacks: mingw-w64, Wine, CMake, bubblewrap, LLVM 16, zip,
osslsigncode."
. "$(dirname "$0")/env.sh"

source=
zip=
while [ $# -gt 0 ]; do
    case $1 in
    -h | --help) usage; exit 0 ;;
    --source)
        [ $# -ge 2 ] || usage_error "--source needs a folder"
        source=$(realpath "$2")
        shift 2
        ;;
    -*) usage_error "unknown argument: $1" ;;
    *)
        [ -z "$zip" ] || usage_error "one zip at a time"
        zip=$1
        shift
        ;;
    esac
done
[ -n "$zip" ] || usage_error "no zip given"
[ -f "$zip" ] || usage_error "no such file: $zip"
zip=$(realpath "$zip")
need_packages windows msvc release

work=$(mktemp -d)
# The exit trap of env.sh, and the rebuild's folder.
trap 'rm -rf "$work"; stop_windows' EXIT

# Prints a field of SOURCE.txt ("name: value").
field() {
    sed -n "s/^$1: //p" "$given/SOURCE.txt"
}

# The DLL's version resource as text: its UTF-16 strings with the zero bytes left out.
resource_text() {
    tr -d '\000' <"$1"
}

# Whether a PE file carries a signature: its certificate table (data directory 4) is not empty.
signed() {
    local pe
    pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
    [ "$(od -An -tu4 -j$((pe + 24 + 144 + 4)) -N4 "$1" | tr -d ' ')" != 0 ]
}

# The zip as given, unpacked: a release holds one folder, named for the release; the NuGet
# package holds its files at its top, its SOURCE.txt among them.
mkdir "$work/given"
(cd "$work/given" && cmake -E tar xf "$zip") || { echo "cannot unpack $zip" >&2; exit 1; }
name=$(basename "$zip")
top=("$work/given"/*)
if [ -f "$work/given/Morvanec2DLL.nuspec" ] && [ -f "$work/given/SOURCE.txt" ]; then
    given=$work/given
    version=$(field version)
    package=Morvanec2DLL.$version.nupkg
    dll=$given/runtimes/win-x64/native/Morvanec2DLLx64.dll
else
    [ ${#top[@]} -eq 1 ] && [ -f "${top[0]}/SOURCE.txt" ] ||
        { echo "$name holds no one folder with a SOURCE.txt: not a release this script can check" >&2; exit 1; }
    given=${top[0]}
    package=$(basename "$given")
    version=$(field version)
    dll=$given/bin/Morvanec2DLLx64.dll
fi
case $package in
Morvanec2DLLx64-selftest-*) dll= ;; # the self-test's zip holds no DLL
esac
commit=$(field commit)
epoch=$(field 'source date' | cut -d' ' -f1)
url=$(field source)
# Which release to rebuild, by the zip's own record, not by its file's name (a download may be
# renamed): the x64 zip ships the MSVC-ABI DLL when it holds a PDB, else the GNU one; the ARM64
# zip comes from the ARM64 build, which the x64 one does not need.
case $package in
"Morvanec2DLLx64-$version-win64")
    arm64=OFF msvc=OFF
    [ -f "$given/bin/Morvanec2DLLx64.pdb" ] && msvc=ON
    ;;
"Morvanec2DLLx64-$version-winarm64") arm64=ON msvc=OFF ;;
# The self-test's zips, which the release makes beside those (with no DLL of the MSVC ABI to build).
"Morvanec2DLLx64-selftest-$version-win64") arm64=OFF msvc=OFF ;;
"Morvanec2DLLx64-selftest-$version-winarm64") arm64=ON msvc=OFF ;;
"Morvanec2DLL.$version.nupkg")
    # Made by the x64 build from both zips, with the .NET SDK.
    arm64=OFF msvc=OFF
    [ -f "$given/runtimes/win-x64/native/Morvanec2DLLx64.pdb" ] && msvc=ON
    [ -d "$given/runtimes/win-arm64" ] && arm64=ON
    command -v dotnet >/dev/null || { echo "$name: no dotnet on PATH to pack it again with" >&2; exit 1; }
    ;;
*)
    echo "$name: its folder $package is not Morvanec2DLLx64-$version-win64 or -winarm64," \
        "as SOURCE.txt's version $version would have it" >&2
    exit 1
    ;;
esac
file_name=$package
[[ $package == *.nupkg ]] || file_name=$package.zip
label=$name
[ "$name" = "$file_name" ] || label="$name ($file_name)"
echo "$label: version $version, commit $commit, source date $epoch"
[ -z "$url" ] || echo "source: $url"
if [ -n "$dll" ]; then
    resource_commit=$(resource_text "$dll" | grep -ao 'Built from commit \(unknown\|[0-9a-f]\{40\}\(-modified\)\?\)' | cut -d' ' -f4)
    resource_version=$(resource_text "$dll" | grep -ao 'FileVersion[0-9.]*' | head -n 1)
fi
if [ -n "$dll" ] && { [ "$resource_commit" != "$commit" ] ||
    [ "${resource_version#FileVersion}" != "$version.${resource_version##*.}" ]; }; then
    echo "the DLL's version resource names commit '$resource_commit', ${resource_version:-no FileVersion}: not what SOURCE.txt says" >&2
    exit 1
fi

# The source: a checkout of the commit, or the given work tree's files.
if [ -n "$source" ]; then
    echo "rebuilding from the files of $source"
    mkdir "$work/source"
    # A tracked file deleted from the work tree is listed too: only those that are there.
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
        tar --null -T - -cf -) | tar -C "$work/source" -xf -
else
    case $commit in
    unknown | *-modified)
        echo "$name was built from a source that no commit holds ($commit): give it with --source" >&2
        exit 1
        ;;
    esac
    git -C "$ROOT" cat-file -e "$commit^{commit}" 2>/dev/null ||
        { echo "commit $commit is not in $ROOT: fetch it first${url:+, from $url}" >&2; exit 1; }
    echo "rebuilding commit $commit"
    git clone -q --no-checkout "$ROOT" "$work/source"
    git -C "$work/source" checkout -q "$commit"
fi

# The release as that source builds it, naming where the source can be had as the zip does. A zip
# needs no NuGet package packed beside it.
dotnet=()
[[ $package == *.nupkg ]] || dotnet=(-DDOTNET=DOTNET-NOTFOUND)
log=$work/build.log
# The toolchain file where that source keeps it (directly in cmake/, in older sources).
toolchain=$work/source/cmake/toolchains/mingw-w64-x86_64.cmake
[ -f "$toolchain" ] || toolchain=$work/source/cmake/mingw-w64-x86_64.cmake
if ! { cmake -S "$work/source" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DBUILD_TESTING=OFF -DMORVANEC_MSVC=$msvc -DMORVANEC_BUILD_ARM64=$arm64 -DMORVANEC_COMMIT="$commit" "${dotnet[@]}" \
    -DMORVANEC_SOURCE_URL="$url" &&
    env -u MORVANEC_SIGN_PFX -u MORVANEC_SIGN_PASSWORD_FILE SOURCE_DATE_EPOCH="$epoch" \
        cmake --build "$work/build" --target release; } >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "the rebuild failed" >&2
    exit 1
fi
rebuilt_zip=$work/build/$file_name
[ -f "$rebuilt_zip" ] || { echo "the rebuild made no $file_name" >&2; exit 1; }
mkdir "$work/rebuilt"
(cd "$work/rebuilt" && cmake -E tar xf "$rebuilt_zip")
rebuilt=$work/rebuilt/$package
[[ $package == *.nupkg ]] && rebuilt=$work/rebuilt

# Every file of either zip, compared.
differ=()
is_signed=
if [ -n "$dll" ] && signed "$dll"; then
    is_signed=1
fi
while IFS= read -r file; do
    a=$given/$file b=$rebuilt/$file
    if [ ! -e "$a" ]; then
        echo "MISSING  $file (the rebuild has it)"
        differ+=("$file")
    elif [ ! -e "$b" ]; then
        echo "EXTRA    $file (the rebuild has none)"
        differ+=("$file")
    elif [[ $file == */Morvanec2DLLx64.dll ]] && signed "$a"; then
        osslsigncode remove-signature -in "$a" -out "$work/unsigned.dll" >/dev/null
        if cmp -s "$work/unsigned.dll" "$b"; then
            echo "same     $file (signed; the same without its signature)"
        else
            echo "DIFFERS  $file (signed; differs even without its signature)"
            differ+=("$file")
        fi
    elif [ -n "$is_signed" ] && [ "$file" = bin/Morvanec2DLLx64.dll.sha256 ]; then
        if (cd "$given/bin" && sha256sum -c --status Morvanec2DLLx64.dll.sha256); then
            echo "same     $file (of the signed DLL: it matches)"
        else
            echo "DIFFERS  $file (does not match the signed DLL)"
            differ+=("$file")
        fi
    elif [ -n "$is_signed" ] && [ "$file" = bin/SIGNATURE.txt ]; then
        # A rebuild is unsigned: the signer that the file names must be the one the signature names.
        # verify fails on a certificate that chains to no trusted root here, but still names it.
        signer=$(sed -n 's/^Signer (certificate subject): //p' "$a")
        verified=$(osslsigncode verify -in "$dll" 2>&1 || true)
        if [ -n "$signer" ] && grep -qF "Subject: $signer" <<<"$verified"; then
            echo "same     $file (names the signature's signer: $signer)"
        else
            echo "DIFFERS  $file (does not name the signature's signer)"
            differ+=("$file")
        fi
    elif cmp -s "$a" "$b"; then
        echo "same     $file"
    else
        echo "DIFFERS  $file"
        differ+=("$file")
    fi
done < <( (cd "$given" && find . -type f; cd "$rebuilt" && find . -type f) | sed 's|^\./||' | LC_ALL=C sort -u)

if [ -z "$is_signed" ] && [ ${#differ[@]} -eq 0 ]; then
    if cmp -s "$zip" "$rebuilt_zip"; then
        echo "same     $label itself"
    else
        echo "DIFFERS  $label itself (its files are the same: their order, times or attributes differ)"
        differ+=("$name")
    fi
fi
if [ ${#differ[@]} -gt 0 ]; then
    echo "FAILED: $label is not what commit $commit builds: ${differ[*]}"
    exit 1
fi
echo "VERIFIED: $label is what commit $commit builds, file for file"
