#!/usr/bin/env bash
# End-to-end test of the desktop installer and uninstaller under wine64, with
# a stand-in application manager and a GUI driver.
#   wine_e2e.sh DESKTOP_BUILD_DIR PERES
#
# Safe for the machine it runs on (it may run as root): everything happens in a
# throwaway wine prefix whose links to the host (the Z: drive, the user's
# folders) are removed before anything runs, with HOME inside the same
# temporary folder; the programs are copied into drive_c and run from there.
set -euo pipefail

out=$(cd "$1" && pwd)
peres=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
bin=$out/x86_64

# One virtual display for the whole run.
if [ -z "${DESKTOP_E2E_DISPLAY:-}" ]; then
  export DESKTOP_E2E_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

start=$(date +%s)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/feltmoor-wine.XXXXXX")
export WINEPREFIX=$tmp/prefix
export HOME=$tmp/home
export XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share XDG_CACHE_HOME=$tmp/home/.cache
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
mkdir -p "$HOME" "$WINEPREFIX"

cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT

failures=0
pass() { echo "ok   $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
check() { # description, command...
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# Removes every link in the prefix that leads outside it.
sweep() {
  local link target
  while IFS= read -r -d '' link; do
    target=$(readlink -f -- "$link" || true)
    case $target in
      "$WINEPREFIX" | "$WINEPREFIX"/*) ;;
      *) rm -f -- "$link" ;;
    esac
  done < <(find "$WINEPREFIX" -type l -print0)
}

wineserver -p
wine wineboot -i >/dev/null 2>&1
sweep
[ ! -e "$WINEPREFIX/dosdevices/z:" ] || { echo "wine_e2e: the Z: drive is still there" >&2; exit 1; }
booted=$(date +%s)
echo "wineboot: $((booted - start)) s"

c=$WINEPREFIX/drive_c
cd "$c"
ms="$c/Program Files/Microsoft ActiveSync"
install="$ms/Feltmoor"
mkdir -p "$ms/Sentinel" "$c/tools" "$c/setup" "$c/frames"
echo keep >"$ms/Sentinel/keep.txt"
cp "$bin/CEAPPMGR.EXE" "$ms/CEAPPMGR.EXE"
cp "$bin/CEAPPMGR.EXE" "$c/tools/DOCREC.EXE"
cp "$bin/CEAPPMGR.EXE" "$c/Program.exe"
cp "$bin/wizdrv.exe" "$c/tools/wizdrv.exe"
cp "$bin/Tidyset.exe" "$c/setup/Tidyset.exe"
"$peres" --blank "$bin/Tidyset.exe" 103 2 "$c/setup/TidysetNoName.exe"
# Payloads 3 and 4 renumbered 7 and 8: the payload list ends after 2.
"$peres" --renumber "$bin/Tidyset.exe" 100 3 7 "$tmp/two.exe"
"$peres" --renumber "$tmp/two.exe" 100 4 8 "$c/setup/TidysetTwo.exe"

w() { wine "$@" 2>/dev/null | tr -d '\r'; local rc=${PIPESTATUS[0]}; sweep; return "$rc"; }
drv() { w 'C:\tools\wizdrv.exe' "$@"; }
reg_add() { w reg add "$@" /f >/dev/null; }
reg_del() { w reg delete "$@" /f >/dev/null 2>&1 || true; }
batches() { find "$c" -path "$c/windows" -prune -o -iname '*.bat' -print; }
hex() { printf '%s\0' "$1" | od -An -v -tx1 | tr -d ' \n'; }

apppaths='HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\CEAPPMGR.EXE'
uninstall='SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
entry="$uninstall\\Feltmoor"
manager='C:\Program Files\Microsoft ActiveSync\CEAPPMGR.EXE'
folder='C:\Program Files\Microsoft ActiveSync\Feltmoor'
setup='"C:\setup\Tidyset.exe"'
s1="ActiveSync not found on this computer. Setup cannot continue and will now exit."
s4="An error occured writing your Smartphone application to disk. Setup cannot continue and will exit."
s5="The setup files are missing information. Setup cannot continue and will exit."

reg_add 'HKCR\.doc' /ve /d FeltmoorTest.Document
reg_add 'HKCR\FeltmoorTest.Document\shell\open\command' /ve /d '"C:\tools\DOCREC.EXE" "%1"'

payloads_match() {
  local n name
  for n in 1 2 3 4; do
    name=$("$peres" "$bin/Tidyset.exe" 101 $n | tr -d '\0')
    "$peres" "$bin/Tidyset.exe" 100 $n | cmp -s - "$install/$name" || { echo "  $name differs"; return 1; }
  done
  cmp -s "$bin/Uninstall.exe" "$install/Uninstall.exe"
}
wait_file() { # path: waits up to 10 s for it to appear
  local i
  for i in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}
file_is() { wait_file "$1" && [ "$(cat "$1")" = "$2" ]; }
regval_is() { [ "$(drv regval "$1" "$2")" = "REG_SZ $(hex "$3")" ]; }

nothing_installed() {
  [ ! -e "$install" ] && ! drv regval "$entry" DisplayName >/dev/null && [ ! -e "$ms/CEAPPMGR.EXE.cmdline" ]
}

# --- Failures before the wizard and before anything is written -------------
check "no App Paths entry: string 1, caption Setup, exit 1" \
  drv run "$setup" wizard Feltmoor click 1 page licence click 1031 click 1 msgbox "$s1" Setup exit 1
check "no App Paths entry: nothing created" nothing_installed
reg_add "$apppaths" /ve /d 'CEAPPMGR.EXE'
check "App Paths value without a backslash: string 1" \
  drv run "$setup" wizard Feltmoor click 1 page licence click 1031 click 1 msgbox "$s1" Setup exit 1
reg_add "$apppaths" /ve /t REG_DWORD /d 1
check "App Paths value of another type: string 1" \
  drv run "$setup" wizard Feltmoor click 1 page licence click 1031 click 1 msgbox "$s1" Setup exit 1
check "empty product name: string 5 before the wizard, exit 1" \
  drv run '"C:\setup\TidysetNoName.exe"' msgbox "$s5" Setup exit 1
check "bad App Paths values and empty name: nothing created" nothing_installed

reg_add "$apppaths" /ve /d "$manager"

# --- The wizard -------------------------------------------------------------
check "Cancel on the welcome page exits 3" drv run "$setup" wizard Feltmoor page welcome click 2 exit 3
check "wizard: back, stray back, Next unaccepted, IDOK to the frame, Cancel exits 3" \
  drv run "$setup" wizard Feltmoor page welcome click 1 page licence click 1031 enabled 1 1 \
  click 1033 page welcome post 0x401 1 sleep 300 page welcome click 1 page licence \
  checked 1031 0 checked 1032 1 enabled 1 0 post 0x111 1 sleep 500 page licence click 2 exit 3
check "wizard runs that were cancelled wrote nothing" nothing_installed

# --- A payload that cannot be written ------------------------------------------
mkdir -p "$install/Feltmoor.cab"
check "unwritable payload: string 4 with the folder as caption, exit 1" \
  drv run "$setup" wizard Feltmoor click 1 page licence click 1031 click 1 msgbox "$s4" "$folder" exit 1
no_entry_no_manager() { ! drv regval "$entry" DisplayName >/dev/null && [ ! -e "$ms/CEAPPMGR.EXE.cmdline" ]; }
check "unwritable payload: no uninstall entry, no manager started" no_entry_no_manager
check "unwritable payload: the payloads before it stay" test -s "$install/Feltmoor.ini"
rm -rf "$install"

# --- No Uninstall key to write into: string 6, and the install goes on -------------
s6="Could not write uninstall information."
reg_del "HKLM\\$uninstall"
check "no Uninstall key: string 6, the manager still started" \
  drv run "$setup" wizard Feltmoor click 1 page licence click 1031 click 1 msgbox "$s6" Setup exit\>31
check "no Uninstall key: the manager's command line" file_is "$ms/CEAPPMGR.EXE.cmdline" "\"$manager\" \"$folder\\Feltmoor.ini\""
reg_add "HKLM\\$uninstall"
wait_file "$c/tools/DOCREC.EXE.cmdline" || true
rm -rf "$install" "$ms/CEAPPMGR.EXE.cmdline" "$c/tools/DOCREC.EXE.cmdline"

# --- The payload list ends at the first missing payload -----------------------------
two_written() { [ "$(ls "$install" | tr '\n' ' ')" = "Feltmoor.ini Uninstall.exe " ]; }
check "two payloads: the install goes on to start the manager" \
  drv run '"C:\setup\TidysetTwo.exe"' wizard Feltmoor click 1 page licence click 1031 click 1 exit\>31
check "two payloads: the manager's command line" file_is "$ms/CEAPPMGR.EXE.cmdline" "\"$manager\" \"$folder\\Feltmoor.ini\""
check "two payloads: the INI and the uninstaller written, nothing else" two_written
rm -rf "$install" "$ms/CEAPPMGR.EXE.cmdline" "$c/tools/DOCREC.EXE.cmdline"
reg_del "HKLM\\$entry"

# --- The happy path ---------------------------------------------------------------
check "install: Finish disabled until accepted, again after do-not-accept; exit code above 31" \
  drv run "$setup" wizard Feltmoor page welcome snap 'C:\frames\welcome.bmp' click 1 page licence enabled 1 0 \
  click 1031 enabled 1 1 click 1032 enabled 1 0 click 1031 enabled 1 1 snap 'C:\frames\licence.bmp' \
  click 1 exit\>31
check "install: four payloads under their names, byte for byte" payloads_match
check "install: DisplayName" regval_is "$entry" DisplayName Feltmoor
check "install: UninstallString, quoted" regval_is "$entry" UninstallString "\"$folder\\Uninstall.exe\" Feltmoor"
check "install: the manager's command line" file_is "$ms/CEAPPMGR.EXE.cmdline" "\"$manager\" \"$folder\\Feltmoor.ini\""
check "install: the help document opened" file_is "$c/tools/DOCREC.EXE.cmdline" "\"C:\\tools\\DOCREC.EXE\" \"$folder\\FeltmoorHelp.doc\""
check "install: C:\\Program.exe not started" test ! -e "$c/Program.exe.cmdline"

# A second run, the manager found through an expandable value, overwrites every payload.
for f in "$install"/*; do echo stale >"$f"; done
rm -f "$ms/CEAPPMGR.EXE.cmdline"
reg_add "$apppaths" /ve /t REG_EXPAND_SZ /d '%ProgramFiles%\Microsoft ActiveSync\CEAPPMGR.EXE'
check "second install (REG_EXPAND_SZ manager path)" \
  drv run "$setup" wizard Feltmoor click 1 page licence click 1031 click 1 exit\>31
check "second install: every payload overwritten" payloads_match
check "second install: the expanded manager path" file_is "$ms/CEAPPMGR.EXE.cmdline" "\"$manager\" \"$folder\\Feltmoor.ini\""

# --- The uninstaller's guard ---------------------------------------------------------
reg_add "HKLM\\$uninstall\\FeltmoorTestOther" /v DisplayName /d Other
before=$(drv regtree "$uninstall")
mkdir -p "$c/Elsewhere" "$c/Other/Feltmoor"
for d in "$c/Elsewhere" "$c/Other/Feltmoor" "$c"; do cp "$bin/Uninstall.exe" "$d/Uninstall.exe"; echo keep >"$d/keep.txt"; done
check "guard: a folder not named Feltmoor, exit 0" drv run '"C:\Elsewhere\Uninstall.exe" Feltmoor' exit 0
check "guard: a drive root, exit 0" drv run '"C:\Uninstall.exe" Feltmoor' exit 0
check "guard: a Feltmoor folder the entry does not name, exit 0" drv run '"C:\Other\Feltmoor\Uninstall.exe" Feltmoor' exit 0
sleep 2
guard_kept() {
  local d
  for d in "$c/Elsewhere" "$c/Other/Feltmoor" "$c"; do
    [ -e "$d/Uninstall.exe" ] && [ -e "$d/keep.txt" ] || return 1
  done
  [ "$(drv regtree "$uninstall")" = "$before" ] && [ -z "$(batches)" ]
}
check "guard: nothing deleted, no registry key changed, no batch written" guard_kept

# --- Uninstall through the registered command -------------------------------------------
reg_add "HKLM\\$entry\\Nested\\Deeper" /v Depth /d 2
reg_add "HKLM\\$entry\\Nested" /v Depth /d 1
reg_add "HKLM\\$entry\\Second" /v Depth /d 1
before=$(drv regtree "$uninstall")
command=$(drv regval "$entry" UninstallString | sed 's/^REG_SZ //; s/00$//; s/../\\x&/g')
command=$(printf '%b' "$command")
# The program file is held open for a while: the batch waits in the user's temp
# folder, trying again until it can delete the program.
check "uninstall: the registered command exits 0; while the program is held, its batch waits" \
  drv holdrun "$folder\Uninstall.exe" "$command"
gone() {
  local i
  for i in $(seq 300); do
    [ ! -e "$install" ] && [ -z "$(batches)" ] && return 0
    sleep 0.1
  done
  return 1
}
check "uninstall: the install folder goes and no batch file stays" gone
# The listing before, without the Feltmoor key's block and its subkeys' blocks.
expected=$(E="[$entry" awk '
  BEGIN { e = ENVIRON["E"] } /^\[/ { skip = index($0, e "]") == 1 || index($0, e "\\") == 1 } !skip' <<<"$before")
check "uninstall: the Feltmoor key and its subkeys gone, every other entry stays" \
  test "$(drv regtree "$uninstall")" = "$expected"
check "uninstall: the sentinel and the manager's folder stay" \
  test -e "$ms/Sentinel/keep.txt" -a -e "$ms/CEAPPMGR.EXE"
check "uninstall: C:\\Program.exe not started" test ! -e "$c/Program.exe.cmdline"

# The wizard's pages as they were on screen, for a person to look at.
if [ -n "${DESKTOP_E2E_FRAMES:-}" ]; then
  mkdir -p "$DESKTOP_E2E_FRAMES"
  for f in "$c"/frames/*.bmp; do
    convert "$f" "$DESKTOP_E2E_FRAMES/$(basename "${f%.bmp}").png" 2>/dev/null || cp "$f" "$DESKTOP_E2E_FRAMES/"
  done
fi

end=$(date +%s)
echo "wine_e2e: $((end - start)) s in all, $((end - booted)) s after wineboot; $failures failed"
[ "$failures" -eq 0 ]
