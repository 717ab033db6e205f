#!/usr/bin/env bash
# The Debian package as an administrator gets it.
#
#   package_test.sh install BUILD_DIR WORK_DIR CPACK   build the .deb, check its control
#                       fields and contents, install it with dpkg into a throw-away root,
#                       and run the installed programs against each other over loopback
#   package_test.sh units BUILD_DIR WORK_DIR           systemd-analyze verify of the installed units
#   package_test.sh purge BUILD_DIR WORK_DIR           purge the package from the root
#
# The installed programs run with the system's Qt, as the package's Depends line
# promises; every package named there must be installed here. Exit 77: skipped
# (a tool this check needs is not installed).
set -euo pipefail

step="$1"
build="$2"
work="$3"
root="$work/root"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
skip() {
    echo "SKIP: $*"
    exit 77
}
need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
}

# The version of a package installed on this machine, empty when it is not.
host_version() {
    dpkg-query -W -f='${Status} ${Version}\n' "$1" 2>/dev/null |
        awk '$1 == "install" && $3 == "installed" { print $4 }'
}

# The package holding a file, by its own path or the path it links to; with a
# merged /usr, dpkg knows a file under only one of /lib and /usr/lib.
package_of() {
    local real candidate owner
    real="$(readlink -f "$1")"
    for candidate in "$1" "$real" "${1#/usr}" "/usr$1" "${real#/usr}" "/usr$real"; do
        owner="$(dpkg -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1 || true)"
        if [ -n "$owner" ]; then
            echo "$owner"
            return
        fi
    done
}

# Whether one entry of a Depends line ("name (>= 1.2)" or "name:any") is met here.
dependency_met() {
    local entry name op version have
    entry="$(echo "$1" | sed 's/^ *//; s/ *$//')"
    name="${entry%% *}"
    name="${name%%:*}"
    have="$(host_version "$name")"
    [ -n "$have" ] || return 1
    if [[ "$entry" =~ \((<<|<=|=|>=|>>)\ *([^\)]+)\) ]]; then
        op="${BASH_REMATCH[1]}"
        version="${BASH_REMATCH[2]}"
        case "$op" in
            "<<") op=lt ;; "<=") op=le ;; "=") op=eq ;; ">=") op=ge ;; ">>") op=gt ;;
        esac
        dpkg --compare-versions "$have" "$op" "$version" || return 1
    fi
    return 0
}

case "$step" in
install)
    cpack="$4"
    need dpkg dpkg-deb dpkg-query readelf
    arch="$(dpkg --print-architecture)"
    rm -rf "$work"
    mkdir -p "$work"

    # The package from the build as it stands (the programs are part of it).
    cmake --build "$build" --target zevoro zevoro-report zevoro_icons zevoro_manpages >/dev/null ||
        fail "the programs do not build"
    (cd "$build" && "$cpack" --config CPackConfig.cmake -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) ||
        { cat "$work/cpack.log" >&2; fail "cpack failed"; }
    debs=("$work"/deb/zevoro_*_"$arch".deb)
    if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then fail "no zevoro_*_$arch.deb in $work/deb"; fi
    deb="${debs[0]}"
    echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

    # Control fields.
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = zevoro ] || fail "Package is '$(field Package)'"
    [ "$(field Section)" = net ] || fail "Section is '$(field Section)'"
    [ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
    [ "$(field Maintainer)" = "ZEVoro developers <zevoro@example.org>" ] || fail "Maintainer is '$(field Maintainer)'"
    version="$(field Version)"
    "$build/bin/zevoro" --version | grep -q "^zevoro ${version%.*} " ||
        fail "package version $version does not match the program's: $("$build/bin/zevoro" --version)"
    description="$(dpkg-deb -f "$deb" Description)"
    [ "$(head -n1 <<<"$description")" = "network monitoring hub: collects status reports of client computers" ] ||
        fail "Description starts: $(head -n1 <<<"$description")"
    if tail -n +2 <<<"$description" | grep -qvE '^ [^ ]'; then
        fail "the long description is not one blank-indented paragraph per line: $description"
    fi
    depends="$(field Depends)"
    echo "Depends: $depends"
    depends_names="$(echo "$depends" | sed 's/[,|]/\n/g' | sed 's/^ *//; s/[ :(].*//' | sort -u)"
    names() { grep -qxF "$1" <<<"$depends_names"; }
    for qt in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6svg6; do
        names "$qt" || fail "Depends does not name $qt"
    done

    # Every dependency is met on this machine (the programs below run with it).
    IFS=',' read -ra groups <<<"$depends"
    for group in "${groups[@]}"; do
        met=0
        IFS='|' read -ra alternatives <<<"$group"
        for alternative in "${alternatives[@]}"; do
            if dependency_met "$alternative"; then met=1; break; fi
        done
        [ $met -eq 1 ] || fail "dependency not met on this machine: $group"
    done

    # Contents: what an administrator expects where Debian keeps it, owned by root.
    dpkg-deb -c "$deb" >"$work/contents"
    expected=(
        ./usr/bin/zevoro
        ./usr/bin/zevoro-report
        ./usr/share/applications/zevoro.desktop
        ./usr/share/metainfo/org.example.zevoro.hub.metainfo.xml
        ./usr/share/icons/hicolor/scalable/apps/zevoro.svg
        ./usr/share/man/man1/zevoro.1.gz
        ./usr/share/man/man1/zevoro-report.1.gz
        ./usr/lib/systemd/system/zevoro.service
        ./usr/lib/systemd/user/zevoro-report.service
        ./usr/share/doc/zevoro/copyright
        ./usr/share/doc/zevoro/examples/zevoro-report.conf
        ./usr/share/doc/zevoro/docs/configuration.md
        ./usr/share/doc/zevoro/docs/report-format.md
        ./usr/share/doc/zevoro/docs/service.md
    )
    for size in 16 22 24 32 48 64 128 256; do
        expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/zevoro.png")
    done
    for path in "${expected[@]}"; do
        awk '{ print $6 }' "$work/contents" | grep -qxF "$path" || fail "the package lacks $path"
    done
    outside="$(awk '{ print $6 }' "$work/contents" | grep -vE '^\./$|^\./usr(/|$)' || true)"
    [ -z "$outside" ] || fail "files outside /usr: $outside"
    notroot="$(awk '$2 != "root/root" { print $6 }' "$work/contents")"
    [ -z "$notroot" ] || fail "files not owned by root: $notroot"
    ! grep -qF "$build" "$work/contents" || fail "the package names the build folder"

    # A real installation with dpkg into an empty root. Its database knows
    # nothing of this machine's packages, so dependencies are forced there and
    # were checked against this machine above. The maintainer scripts run
    # outside the root and leave systemd alone when DPKG_ROOT is set.
    mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/triggers"
    : >"$root/var/lib/dpkg/status"
    : >"$root/var/lib/dpkg/available"
    dpkg --root="$root" --log=/dev/null --force-script-chrootless --force-depends -i "$deb" \
        >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -i into the root failed"; }
    status="$(dpkg --root="$root" -s zevoro | sed -n 's/^Status: //p')"
    [ "$status" = "install ok installed" ] || { cat "$work/dpkg.log" >&2; fail "dpkg status: $status"; }
    for path in "${expected[@]}"; do
        [ -e "$root/${path#./}" ] || fail "not installed: ${path#.}"
    done
    if [ ! -x "$root/usr/bin/zevoro" ] || [ ! -x "$root/usr/bin/zevoro-report" ]; then
        fail "the programs are not executable"
    fi
    grep -q "^ExecStart=/usr/bin/zevoro --headless --data-dir /var/lib/zevoro$" \
        "$root/usr/lib/systemd/system/zevoro.service" || fail "the system unit does not start /usr/bin/zevoro"
    grep -q "^ExecStart=/usr/bin/zevoro-report " "$root/usr/lib/systemd/user/zevoro-report.service" ||
        fail "the user unit does not start /usr/bin/zevoro-report"

    # Each library the programs load directly comes from a package the Depends line names.
    for program in zevoro zevoro-report; do
        for lib in $(readelf -d "$root/usr/bin/$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
            path="$(env -u LD_LIBRARY_PATH ldd "$root/usr/bin/$program" | awk -v l="$lib" '
                found { next }
                $2 == "=>" && $1 == l { print $3; found = 1 }
                $2 != "=>" { n = split($1, part, "/"); if (part[n] == l) { print $1; found = 1 } }')"
            if [ -z "$path" ] || [ "$path" = "not" ]; then fail "$program: $lib not found on this machine"; fi
            owner="$(package_of "$path")"
            [ -n "$owner" ] || fail "$program: no package holds $path"
            names "$owner" || fail "$program needs $lib from $owner, which Depends does not name"
        done
    done

    # The installed programs, with the system's Qt and nothing from the build.
    unset LD_LIBRARY_PATH QT_PLUGIN_PATH
    "$root/usr/bin/zevoro" --version | grep -qE '^zevoro [0-9]+\.[0-9]+ \(build [0-9]+\)$' ||
        fail "zevoro --version: $("$root/usr/bin/zevoro" --version 2>&1)"
    "$root/usr/bin/zevoro-report" --version | grep -qE '^zevoro-report [0-9]+\.[0-9]+$' ||
        fail "zevoro-report --version"
    empty="$work/empty-data"
    mkdir -p "$empty"
    out="$("$root/usr/bin/zevoro" --list-clients --data-dir "$empty")" || fail "zevoro --list-clients failed"
    [ -z "$out" ] || fail "--list-clients of an empty folder printed: $out"

    # A headless hub on a free port of its own choosing, and one report from
    # the installed client service over loopback.
    data="$work/hub-data"
    mkdir -p "$data"
    printf '[zevoro]\nVersion=011000\n[Configuration]\nInterface=127.0.0.1\nPort=0\nWarningtime=2\nTimeout=3\n' \
        >"$data/zevoro.ini"
    "$root/usr/bin/zevoro" --headless --data-dir "$data" 2>"$work/hub.err" &
    hub=$!
    trap 'kill $hub 2>/dev/null || true' EXIT
    port=""
    for _ in $(seq 1 100); do
        port="$(sed -n 's/.*receiving on UDP port \([0-9]*\).*/\1/p' "$work/hub.err")"
        [ -n "$port" ] && break
        kill -0 $hub 2>/dev/null || { cat "$work/hub.err" >&2; fail "the headless hub ended at start"; }
        sleep 0.1
    done
    if [ -z "$port" ] || [ "$port" = 0 ]; then
        cat "$work/hub.err" >&2
        fail "the headless hub did not start"
    fi
    "$root/usr/bin/zevoro-report" --once --hub "127.0.0.1:$port" --group PkgTest ||
        fail "zevoro-report --once failed"
    for _ in $(seq 1 100); do
        grep -q '^\[Client1\]' "$data/clients.ini" 2>/dev/null && break
        sleep 0.1
    done
    kill -TERM $hub
    wait $hub || fail "the headless hub did not end cleanly on SIGTERM (exit $?)"
    trap - EXIT
    grep -q "stopped: 1 datagrams received, 0 refused, 1 clients known" "$work/hub.err" ||
        { cat "$work/hub.err" >&2; fail "the hub's summary does not count the report"; }
    listed="$("$root/usr/bin/zevoro" --list-clients --data-dir "$data")" || fail "zevoro --list-clients failed"
    echo "$listed"
    [ "$(echo "$listed" | wc -l)" -eq 1 ] || fail "expected one stored client"
    echo "$listed" | grep -q '"Group":"pkgtest"' || fail "the stored client is not in group pkgtest"
    echo "$listed" | grep -q '"Name":"[^"]' || fail "the stored client has no name"
    echo "$listed" | grep -qE '"PhysicalTotal":[1-9]' || fail "the stored client has no memory figures"

    # The manual pages render without warnings.
    if command -v groff >/dev/null; then
        for page in zevoro zevoro-report; do
            warnings="$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -ww -man -z 2>&1)"
            [ -z "$warnings" ] || fail "$page.1: $warnings"
        done
    fi
    # The files the manual pages send the reader to are in the package.
    for page in zevoro zevoro-report; do
        for ref in $(zcat "$root/usr/share/man/man1/$page.1.gz" | sed 's/\\-/-/g' |
            grep -o '/usr/share/doc/zevoro/[A-Za-z0-9/._-]*[A-Za-z0-9]' | sort -u); do
            [ -e "$root$ref" ] || fail "$page.1 names $ref, which the package lacks"
        done
    done
    # The desktop files pass their validators where those are installed.
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$root/usr/share/applications/zevoro.desktop" || fail "zevoro.desktop is not valid"
    fi
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.zevoro.hub.metainfo.xml" >/dev/null ||
            fail "the metainfo file is not valid"
    fi
    echo "installed and ran from $root"
    ;;

units)
    need systemd-analyze
    [ -x "$root/usr/bin/zevoro" ] || fail "the package is not installed in $root"
    # The units as installed, with ExecStart pointing into the root so that
    # verify finds the program; man finds the pages of the root too.
    check="$work/units"
    rm -rf "$check"
    mkdir -p "$check"
    sed "s#^ExecStart=/usr/bin/#ExecStart=$root/usr/bin/#" "$root/usr/lib/systemd/system/zevoro.service" \
        >"$check/zevoro.service"
    sed "s#^ExecStart=/usr/bin/#ExecStart=$root/usr/bin/#" "$root/usr/lib/systemd/user/zevoro-report.service" \
        >"$check/zevoro-report.service"
    export MANPATH="$root/usr/share/man"
    export XDG_RUNTIME_DIR="$check/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    # verify exits 0 on unknown keys and bad values, so any word from it fails.
    out="$(systemd-analyze verify "$check/zevoro.service" 2>&1)" || fail "zevoro.service: $out"
    [ -z "$out" ] || fail "zevoro.service: $out"
    out="$(systemd-analyze --user verify "$check/zevoro-report.service" 2>&1)" || fail "zevoro-report.service: $out"
    [ -z "$out" ] || fail "zevoro-report.service: $out"
    # The sandbox keeps what it promises.
    for setting in "DynamicUser=yes" "User=zevoro" "StateDirectory=zevoro" "NoNewPrivileges=yes" \
        "ProtectSystem=strict" "ProtectHome=yes" "PrivateTmp=yes" "ReadWritePaths=/var/lib/zevoro"; do
        grep -qx "$setting" "$check/zevoro.service" || fail "zevoro.service lacks $setting"
    done
    grep -qx "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX AF_NETLINK" "$check/zevoro.service" ||
        fail "zevoro.service: address families"
    exposure="$(systemd-analyze security --offline=yes "$check/zevoro.service" 2>/dev/null |
        sed -n 's/.*Overall exposure level for zevoro.service: \([0-9.]*\).*/\1/p')"
    [ -n "$exposure" ] || fail "systemd-analyze security gave no exposure level"
    echo "zevoro.service exposure level: $exposure"
    awk -v e="$exposure" 'BEGIN { exit !(e <= 2.0) }' || fail "exposure level $exposure is above 2.0"
    echo "both units verified"
    ;;

purge)
    need dpkg
    [ -f "$root/var/lib/dpkg/status" ] || fail "no root in $work"
    dpkg --root="$root" --log=/dev/null --force-script-chrootless -P zevoro >"$work/purge.log" 2>&1 ||
        { cat "$work/purge.log" >&2; fail "dpkg -P failed"; }
    left="$(find "$root" -path "$root/var/lib/dpkg" -prune -o -type f -print)"
    [ -z "$left" ] || fail "files left after purge: $left"
    status="$(dpkg-query --root="$root" -W -f='${Status}' zevoro 2>/dev/null || true)"
    case "$status" in "" | "unknown ok not-installed" | "purge ok not-installed") ;; *) fail "status after purge: $status" ;; esac
    rm -rf "$work"
    echo "purged"
    ;;

*)
    echo "usage: $0 install|units|purge BUILD_DIR WORK_DIR [CPACK]" >&2
    exit 2
    ;;
esac
