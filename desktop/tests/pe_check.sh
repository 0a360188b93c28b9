#!/usr/bin/env bash
# Checks the i686 deliverables: 32-bit GUI programs that import only system
# DLLs, the installer carrying the uninstaller byte for byte as resource 100/2.
#   pe_check.sh DESKTOP_BUILD_DIR PERES
set -euo pipefail
out=$1
peres=$2
fail() { echo "pe_check: $*" >&2; exit 1; }

for exe in Tidyset.exe Uninstall.exe; do
  f=$out/i686/$exe
  [ -f "$f" ] || fail "$f is missing"
  file "$f" | grep -q 'PE32 executable (GUI) Intel 80386' || fail "$exe: $(file -b "$f")"
  dlls=$(i686-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
  echo "$exe imports: $dlls"
  for bad in LIBGCC LIBSTDC LIBWINPTHREAD; do
    case " $dlls" in *" $bad"*) fail "$exe needs a runtime DLL: $dlls" ;; esac
  done
  for dll in $dlls; do
    case $dll in
      KERNEL32.DLL | USER32.DLL | GDI32.DLL | ADVAPI32.DLL | SHELL32.DLL | MSVCRT.DLL) ;;
      *) fail "$exe imports $dll, which is not a system DLL" ;;
    esac
  done
done
tidyset_dlls=$(i686-w64-mingw32-objdump -p "$out/i686/Tidyset.exe" | sed -n 's/^\s*DLL Name: //p' | tr 'a-z' 'A-Z')
for dll in KERNEL32.DLL USER32.DLL GDI32.DLL ADVAPI32.DLL SHELL32.DLL; do
  grep -qx "$dll" <<<"$tidyset_dlls" || fail "Tidyset.exe does not import $dll"
done

for arch in i686 x86_64; do
  "$peres" "$out/$arch/Tidyset.exe" 100 2 | cmp -s - "$out/$arch/Uninstall.exe" ||
    fail "$arch Tidyset.exe does not carry its own Uninstall.exe as 100/2"
  name=$("$peres" "$out/$arch/Tidyset.exe" 103 2 | tr -d '\0')
  [ "$name" = Feltmoor ] || fail "$arch Tidyset.exe names the product \"$name\""
done
echo "pe_check: ok"
