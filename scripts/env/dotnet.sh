# The .NET SDK, which packs the release's NuGet package and publishes the .NET sample hosts for
# the tests (tests/dotnet/hosts.cmake): the machine's own `dotnet`, never installed here. NuGet keeps
# what it fetches (the runtime packs of win-x64 and win-arm64, the framework packages) in its own
# global packages folder (~/.nuget/packages, or $NUGET_PACKAGES), between runs, under NuGet's own
# locks. Without `dotnet`, the build makes no NuGet package and the .NET tests are disabled: CTest
# lists them as not run. Sourced by scripts/env.sh.

# No first-run banner, no telemetry: a build prints what it did, and sends nothing.
export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1

# Says whether the .NET hosts can be built here.
have_dotnet() {
    if command -v dotnet >/dev/null; then
        return 0
    fi
    echo "no dotnet on PATH: no NuGet package, and the .NET tests will not run" >&2
    return 1
}
