#!/usr/bin/env bash
# Runs the cross-built Windows host under Wine and checks what its test engine recorded from
# inside the program. Run it inside one xvfb-run: usage wine_tests.sh <windows-host build folder>
set -uo pipefail
build=$(cd "$1" && pwd)

export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w

failures=0
scenario=""
log=""
recorded=""
status=0

fail() {
    echo "FAIL [$scenario] $*"
    failures=$((failures + 1))
}
# The checks read the log kept in memory: no process per check.
expect_line() {
    [[ $'\n'"$recorded"$'\n' == *$'\n'"$1"$'\n'* ]] || fail "no line: $1"
}
lines_starting() {
    local line matched=()
    while IFS= read -r line; do
        [[ $line == "$1"* ]] && matched+=("$line")
    done <<<"$recorded"
    local IFS='|'
    echo "${matched[*]}"
}
expect_no_line_starting() {
    local found
    found=$(lines_starting "$1")
    [ -z "$found" ] || fail "unexpected: $found"
}
expect_lines_starting() { # prefix, expected lines joined by "|"
    local actual
    actual=$(lines_starting "$1")
    [ "$actual" = "$2" ] || fail "lines '$1': got '$actual', want '$2'"
}
expect_in_order() { # lines that must all be recorded, in this order
    local rest=$'\n'"$recorded"$'\n' line
    for line in "$@"; do
        [[ $rest == *$'\n'"$line"$'\n'* ]] || {
            fail "not recorded in order: $line"
            return
        }
        rest=${rest#*$'\n'"$line"}
    done
}
expect_output() { # text that the program wrote where it was started
    grep -qF "$1" "$build/logs/$scenario.out" || fail "no output: $1"
}
expect_status() {
    [ "$status" -eq "$1" ] || fail "exit code $status, want $1"
}

# DPI and app theme (light 1, dark 0, or "-" for no value) for the next run.
set_display() {
    local reg=$build/display.reg theme
    [ "$2" = "-" ] && theme=- || theme=dword:$(printf '%08x' "$2")
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize]\n"AppsUseLightTheme"=%s\n' \
        "$1" "$theme" >"$reg"
    wine regedit /S "Z:$reg"
    wineserver -w # the DPI is read when the next session starts
}

run_logged() { # command...
    log=$build/logs/$scenario.log
    mkdir -p "$build/logs"
    rm -f "$log"
    touch "$log"
    # A program that never closes its window is a failure, not a hung test run.
    BREVLO_TEST_ENGINE_LOG="Z:$log" timeout 300 "$@" >"$build/logs/$scenario.out" 2>&1
    status=$?
    [ "$status" -ne 124 ] || wineserver -k
    recorded=$(<"$log")
}
run_host() { # program, arguments...
    run_logged wine "$@"
}
# From a console program on a terminal, as a user starts it from a console window.
run_host_on_console() { # Windows path of the program, arguments...
    local command
    printf -v command '%q ' wine "$build/console_parent.exe" "$@"
    run_logged script -qec "$command" /dev/null
}

# Before the engine makes the application object, the plug-in table readies the web engine.
expect_prepared_first() {
    expect_in_order "web engine prepared" "application object made"
}

scenario=command_line
wine "$build/command_line_test.exe" || fail "command_line_test failed"

# The spooler calls through Wine's spooler into the printing tests' CUPS scheduler (ctest gives
# CUPS_SERVER and BREVLO_CUPS_JOBS from its fixture); the job arrives byte for byte.
scenario=spooler
if [ -n "${CUPS_SERVER:-}" ] && [ -d "${BREVLO_CUPS_JOBS:-}" ]; then
    jobs_before=$(find "$BREVLO_CUPS_JOBS" -name 'job-*.prn' | wc -l)
    wine "$build/windows_spooler_test.exe" || fail "windows_spooler_test failed"
    for _ in $(seq 100); do
        [ "$(find "$BREVLO_CUPS_JOBS" -name 'job-*.prn' | wc -l)" -gt "$jobs_before" ] && break
        sleep 0.1
    done
    newest=$BREVLO_CUPS_JOBS/$(cd "$BREVLO_CUPS_JOBS" && ls job-*.prn | sort -t- -k2 -n | tail -1)
    printf '\033@brevlo wine receipt\n\000\377' | cmp -s - "$newest" || fail "the job's bytes differ: $newest"
else
    echo "SKIP [spooler] no CUPS scheduler (CUPS_SERVER, BREVLO_CUPS_JOBS)"
fi

# Without the application module the engine has no view: exit code 1, no plug-ins, no window.
scenario=missing_module
mkdir -p "$build/no-module"
cp "$build/brevlo.exe" "$build/no-module/"
run_host "$build/no-module/brevlo.exe"
expect_status 1
expect_prepared_first
expect_line "module missing"
expect_no_line_starting "plugin "
expect_no_line_starting "published "
expect_no_line_starting "window "
expect_line "engine stopped"
expect_line "host window class registered at exit 0"

# The system refuses the main window: exit code 1 before the engine starts; the window class
# goes with the window object.
scenario=window_refused
BREVLO_TEST_ENGINE_REFUSE_WINDOW=1 run_host "$build/brevlo.exe"
expect_status 1
expect_lines_starting "host window" "host window refused|host window class registered at exit 0"
expect_no_line_starting "application object"
expect_no_line_starting "plugin "

plugins="plugin brevlo.firestore|plugin brevlo.file_selection|plugin brevlo.firebase_auth"
plugins+="|plugin brevlo.firebase_core|plugin brevlo.file_storage|plugin brevlo.receipt_printer"
plugins+="|plugin brevlo.geolocation|plugin brevlo.local_authentication|plugin brevlo.permissions"
plugins+="|plugin brevlo.bluetooth_le|plugin brevlo.url_launcher|plugin brevlo.web_view"
# Each stand-in service names the registration entry that made it; the five plug-ins that no
# screen calls on publish nothing.
published="published brevlo.firestore by registerFirestorePlugin"
published+="|published brevlo.file_selection by registerFileSelectionPlugin"
published+="|published brevlo.firebase_auth by registerFirebaseAuthPlugin"
published+="|published brevlo.firebase_core by registerFirebaseCorePlugin"
published+="|published brevlo.receipt_printer by registerReceiptPrinterPlugin"
published+="|published brevlo.bluetooth_le by registerBluetoothLePlugin"
published+="|published brevlo.url_launcher by registerUrlLauncherPlugin"

# Started from a console, the host attaches to it and the engine's output appears there.
scenario=console
run_host_on_console "Z:${build//\//\\}\\brevlo.exe" "from a console"
expect_status 0
expect_line "console attached 1"
expect_output "test engine: output on the console"
expect_lines_starting "argument" "argument count 1|argument 0 [from a console]"
expect_lines_starting "published " "$published"

# name, DPI, app theme, window origin and size in device pixels, title-bar calls (at start and
# after the theme switch).
while read -r name dpi theme origin size titlebar; do
    scenario=$name
    set_display "$dpi" "$theme"
    [ "$theme" = "-" ] && switch="" || switch=1
    BREVLO_TEST_ENGINE_SWITCH_THEME=$switch run_host "$build/brevlo.exe" one "two words" \
        "ñandú 日本" ""
    expect_status 0
    expect_prepared_first
    expect_line "manifest dpi awareness PerMonitorV2"
    expect_line "console attached 0"
    expect_line "preferences folder com.brevlo/brevlo"
    expect_line "icon group 16@32 32@32 48@32 64@32 128@32 256@32"
    expect_line "class icon set 1"
    expect_line 'asset folder data\assets'
    expect_line 'data file data\icudtl.dat'
    expect_line 'module data\app.so'
    expect_line "entry name "
    expect_line "settings 0 0 0 0 0"
    expect_lines_starting "argument" "argument count 4|argument 0 [one]|argument 1 [two words]|argument 2 [ñandú 日本]|argument 3 []"
    expect_lines_starting "plugin " "$plugins"
    expect_lines_starting "published " "$published"
    expect_line "entry ran"
    expect_line "visible before first frame 0"
    expect_line "visible after first frame 1"
    expect_line "window shown title [brevlo] at $origin size $size"
    expect_line "view shown fills client 1"
    expect_line "focus on view 1"
    expect_line "fonts reloaded"
    expect_line "claimed message result 4242"
    expect_line "window after dpi change title [brevlo] at 100,120 size 1600x900"
    expect_line "view after dpi change fills client 1"
    expect_lines_starting "title-bar attribute" "$titlebar"
    expect_in_order "host window class registered 1" "engine stopped" \
        "host window class registered at exit 0"
done <<'CASES'
light_96dpi 96 1 10,10 1280x720 title-bar attribute 20 0|title-bar attribute 20 1
dark_144dpi 144 0 15,15 1920x1080 title-bar attribute 20 1|title-bar attribute 20 0
no_theme_120dpi 120 - 12,12 1600x900
CASES

wineserver -w
if [ "$failures" -ne 0 ]; then
    echo "$failures failures; logs in $build/logs"
    exit 1
fi
echo "Windows host under Wine: all checks passed"
